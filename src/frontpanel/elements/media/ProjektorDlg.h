#pragma once
// The picture list dialog of the slide projector: the list of picture files with a preview of
// the selected one, buttons that add, delete and move pictures, the element's hint and its
// run-time editing.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TPictureView;

class TProjektor_Dlg : public QDialog {
public:
    explicit TProjektor_Dlg(QWidget* parent = nullptr);
    ~TProjektor_Dlg() override;

    QStringList Pictures;   // the list being edited, full file names

    QTableWidget* Grid = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    QPushButton* UpBtn = nullptr;
    QPushButton* DownBtn = nullptr;
    TPictureView* Image1 = nullptr;
    QLineEdit* HintEdit = nullptr;
    QCheckBox* cb_Editierbar = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Fills the grid from the list and updates the buttons.
    void ShowList();
    // The selected picture, from 0; -1 when none.
    int Selected() const;
    void Select(int index);
    // Appends a picture file, selects and previews it (what "Add" does after its file dialog).
    void AddPicture(const QString& file);
    void DeleteSelected();
    void MoveSelected(int delta);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void UpdateButtons();
    void Preview(int index);
    void ShowPreview();
    void AddClick();
    bool m_filling = false;
    QString m_previewed;  // the file of the preview
};
