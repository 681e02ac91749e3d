#pragma once
// The settings form of the character LCD: port address, display type, the 256 screens with
// their inserts and a live preview, the option to clear the display at stop, and a fold-out
// pin editor. It edits working copies of the screens; the device takes them back after OK.

#include "hardware/framework/device/PinEdit.h"
#include "hardware/framework/device/RuntimeOptionForm.h"
#include "hardware/lcd/LcdScreen.h"

#include <QDialog>
#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TLCDDlg;
class TWLXSpinEdit;

// The display as the working type shows it, with the selected screen's sample values.
class TLcdPreview : public QWidget {
public:
    explicit TLcdPreview(TLCDDlg& owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TLCDDlg& m_owner;
};

class TLCDDlg : public QDialog, public TRuntimeOptionForm {
public:
    explicit TLCDDlg(QWidget* parent = nullptr);
    ~TLCDDlg() override;

    static constexpr int kHelpContext = 18835;

    std::vector<TLCDScreen> Screens; // the working copies, 256

    // What the device exchanges with the form.
    void SetPorts(TPortList* ports);
    void SetAddress(uint16_t address);
    uint16_t Address() const;
    void SetLcdType(int32_t type);
    int32_t LcdType() const { return m_type; }
    void SetScreen(int32_t screen);
    int32_t Screen() const;
    void SetClearOnStop(bool on);
    bool ClearOnStop() const;
    QCheckBox* RuntimeOptionBox() override { return cb_RuntimeEdit; }

    // The steps of the form, as its controls call them.
    void FormShow();
    void Refresh();
    void AddBtnClick();
    void DelBtnClick();
    void FormatBtnClick();
    void OptionsBtnClick();
    bool PinPanelShown() const { return m_pinPanelShown; }

    TLCDScreen* CurrentScreen();
    TInsert* SelectedInsert();
    // The preview's size for the working type.
    QSize PreviewSize() const;

    QGroupBox* FeldTitel = nullptr;
    QRadioButton* LPT1Btn = nullptr;
    QRadioButton* LPT2Btn = nullptr;
    QRadioButton* AndereBtn = nullptr;
    QRadioButton* NoneBtn = nullptr;
    QLineEdit* PortEdit = nullptr;
    QComboBox* TypeCombo = nullptr;
    QGroupBox* gb_Screen = nullptr;
    QComboBox* cbScreen = nullptr;
    QGroupBox* gbDisplay = nullptr;
    TLcdPreview* Preview = nullptr;
    QGroupBox* gbProgramm = nullptr;
    QListWidget* lbInsertType = nullptr;
    QListWidget* lbProgramm = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    QLabel* ZeileLabel = nullptr;
    TWLXSpinEdit* seZeile = nullptr;
    QLabel* SpalteLabel = nullptr;
    TWLXSpinEdit* seSpalte = nullptr;
    QLabel* ParamLabel = nullptr;
    QLineEdit* TextEdit = nullptr;
    QComboBox* cbKanal = nullptr;
    QPushButton* FormatBtn = nullptr;
    QCheckBox* cb_clearOnStop = nullptr;
    QCheckBox* cb_RuntimeEdit = nullptr;
    QPushButton* OptionsBtn = nullptr;
    QPushButton* Button2 = nullptr; // cancel
    QPushButton* OKBtn = nullptr;
    QWidget* PinPanel = nullptr;
    TPinEdit* PinEdit = nullptr;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void accept() override;

private:
    void TranslateCaptions();
    void AddressChosen();
    void ShowSelectedInsert();
    void SetPinPanel(bool shown);

    int32_t m_type = 0;
    bool m_pinPanelShown = false;
    bool m_showing = false; // a shown insert fills the controls: their handlers keep still
};
