#pragma once
// The I2C master's sequence dialog: the list of commands, one button per command, DELETE, UP
// and DOWN, the loop count and the clock choice. All buttons act through one handler by
// their tag; each loop marker stands at most once in the list.

#include <QDialog>

#include <array>
#include <cstdint>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class TWLXSpinEdit;

class TI2C_Dlg : public QDialog {
public:
    explicit TI2C_Dlg(QWidget* parent = nullptr);

    static constexpr int kHelpContext = 18757;
    static constexpr int kDeleteTag = 11;
    static constexpr int kUpTag = 12;
    static constexpr int kDownTag = 13;

    std::vector<int32_t> Steps;

    void SetInternalClock(bool on);
    bool InternalClock() const;
    void SetLoops(int32_t loops);
    int32_t Loops() const;

    // Fills the list from the steps and selects the first line.
    void FormShow();
    // What the button of the tag does.
    void ButtonClick(int tag);
    int SelectedLine() const;

    QGroupBox* gbSequence = nullptr;
    QListWidget* lbSteps = nullptr;
    std::array<QPushButton*, 14> Buttons{}; // by tag
    QLabel* LoopsLabel = nullptr;
    TWLXSpinEdit* seLoops = nullptr;
    QCheckBox* cbInternalClock = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void FillList(int selected);
    void InsertStep(int32_t step, int line);
};
