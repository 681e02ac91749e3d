#pragma once
// The COM numbers and the serial devices they stand for: a row per COM number with its
// device, and a choice of the system's serial devices (a device node may also be typed, e.g. a
// pseudo terminal) to give the chosen number. OK writes the changed numbers to the COM table.

#include <QDialog>
#include <QMap>

class QComboBox;
class QPushButton;
class QTreeWidget;

class TComPorts_Dlg : public QDialog {
public:
    static constexpr int kComCount = 99;

    explicit TComPorts_Dlg(QWidget* parent = nullptr);

    QTreeWidget* PortList = nullptr;   // "COM n" | device
    QComboBox* DeviceBox = nullptr;    // the system's devices; editable
    QPushButton* AssignBtn = nullptr;  // gives the chosen row the device of DeviceBox
    QPushButton* DefaultBtn = nullptr; // gives the chosen row its default device back
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The device of COM n as the dialog shows it now.
    QString DeviceOf(int n) const;
    // COM n stands for `node` (empty: its default) once OK is pressed.
    void Assign(int n, const QString& node);
    // Writes the changed numbers; false (the user told) when the table cannot be written.
    bool WriteChanges();

protected:
    void done(int result) override;
    // F1 and the title bar's help button: the page of the COM ports.
    bool event(QEvent* event) override;

private:
    void ShowRow(int n);
    QMap<int, QString> m_changed;  // COM number -> new device ("" = default)
};

// Shows the dialog modally.
void EditComPorts(QWidget* parent = nullptr);
