/*
 * Lets the user map COM numbers to serial devices and holds the edits back until OK. Assign only
 * records a change in m_changed and redraws the row; DeviceOf looks there first and asks
 * ComDeviceNode otherwise, so the list and the device box show pending values. OK reaches
 * WriteChanges through done, which closes the dialog only if that succeeds; cancelling skips the
 * writing.
 */
#include "ui/ComPortsDlg.h"

#include "core/model/Translator.h"
#include "platform/Context.h"
#include "platform/Help.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/SerialLine.h"
#include "widgets/PlainText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TComPorts_Dlg::TComPorts_Dlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ComPorts_Dlg"));
    setWindowTitle(Translate(QStringLiteral("COM-Schnittstellen")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, !Ctx().RuntimeMode);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TPlainLabel(Translate(QStringLiteral("Welches Gerät steht für welche COM-Nummer?")), this));

    PortList = new QTreeWidget(this);
    PortList->setObjectName(QStringLiteral("PortList"));
    PortList->setRootIsDecorated(false);
    PortList->setColumnCount(2);
    PortList->setHeaderLabels({QStringLiteral("COM"), Translate(QStringLiteral("Gerät"))});
    // Rows are added in number order, so COM n sits at index n - 1; ShowRow relies on that, and
    // sorting the list would break it. The row must already be in the list when ShowRow looks it
    // up.
    for (int n = 1; n <= kComCount; ++n) {
        auto* row = new QTreeWidgetItem(PortList);
        row->setText(0, QStringLiteral("COM %1").arg(n));
        row->setData(0, Qt::UserRole, n);
        ShowRow(n);
    }
    PortList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The handler for a changed row is not connected yet, so this selection leaves the device box
    // alone; the constructor fills it for COM 1 at its end.
    PortList->setCurrentItem(PortList->topLevelItem(0));
    layout->addWidget(PortList, 1);

    auto* choice = new QHBoxLayout;
    choice->addWidget(new TPlainLabel(Translate(QStringLiteral("Gerät")) + u':', this));
    DeviceBox = new QComboBox(this);
    DeviceBox->setObjectName(QStringLiteral("DeviceBox"));
    DeviceBox->setEditable(true);
    DeviceBox->addItems(SystemSerialDevices());
    DeviceBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    DeviceBox->setMinimumContentsLength(24);
    choice->addWidget(DeviceBox, 1);
    const auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    AssignBtn = button(Translate(QStringLiteral("Zuordnen")), "AssignBtn");
    DefaultBtn = button(Translate(QStringLiteral("Standard")), "DefaultBtn");
    choice->addWidget(AssignBtn);
    choice->addWidget(DefaultBtn);
    layout->addLayout(choice);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = button(QStringLiteral("OK"), "OKBtn");
    CancelBtn = button(Translate(QStringLiteral("Abbrechen")), "CancelBtn");
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    // Gives 0 when no row is current. COM numbers start at 1, so the handlers can use 0 as
    // "nothing to do".
    const auto chosen = [this] {
        const QTreeWidgetItem* row = PortList->currentItem();
        return row ? row->data(0, Qt::UserRole).toInt() : 0;
    };
    connect(PortList, &QTreeWidget::currentItemChanged, this, [this, chosen] {
        if (const int n = chosen())
            DeviceBox->setEditText(DeviceOf(n));
    });
    connect(AssignBtn, &QPushButton::clicked, this, [this, chosen] {
        if (const int n = chosen())
            Assign(n, DeviceBox->currentText());
    });
    connect(DefaultBtn, &QPushButton::clicked, this, [this, chosen] {
        if (const int n = chosen()) {
            Assign(n, QString());
            // Read back after Assign, so the box shows the default node and not the empty text
            // that stands for it.
            DeviceBox->setEditText(DeviceOf(n));
        }
    });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    DeviceBox->setEditText(DeviceOf(1));
    resize(520, 420);
}

QString TComPorts_Dlg::DeviceOf(int n) const
{
    const auto it = m_changed.constFind(n);
    if (it == m_changed.cend())
        return ComDeviceNode(n);
    // An empty entry is a pending return to the default, shown as a node counted from zero: COM 1
    // is /dev/ttyS0, COM 3 is /dev/ttyS2.
    return it->isEmpty() ? QStringLiteral("/dev/ttyS") + QString::number(n - 1) : *it;
}

void TComPorts_Dlg::Assign(int n, const QString& node)
{
    if (n < 1 || n > kComCount)
        return;
    // A later choice for the same number replaces the earlier one. Trimming makes a text of blanks
    // count as empty, which means the default.
    m_changed.insert(n, node.trimmed());
    ShowRow(n);
}

void TComPorts_Dlg::ShowRow(int n)
{
    if (QTreeWidgetItem* row = PortList->topLevelItem(n - 1))
        row->setText(1, DeviceOf(n) + PresenceMark(DeviceOf(n)));
}

bool TComPorts_Dlg::WriteChanges()
{
    // The map runs in ascending COM order and stops at the first failure. With changes for 3, 5
    // and 7 and a failure at 5, number 3 has been passed on and 7 has not been tried.
    for (auto it = m_changed.cbegin(); it != m_changed.cend(); ++it) {
        QString error;
        if (!SetComDeviceNode(it.key(), it.value(), &error)) {
            MessageDlg(Translate(QStringLiteral("Die COM-Zuordnung konnte nicht gespeichert werden:"))
                           + u'\n' + error,
                       mtError, mbOK);
            return false;
        }
    }
    // Reached only when every number went through. After a failure all entries stay, so the next
    // OK passes them all again.
    m_changed.clear();
    return true;
}

void TComPorts_Dlg::done(int result)
{
    // Returning without the base call keeps the dialog open with its pending changes, so the user
    // can try again or cancel.
    if (result == QDialog::Accepted && !WriteChanges())
        return;
    QDialog::done(result);
}

bool TComPorts_Dlg::event(QEvent* event)
{
    // Follows the same condition as the title bar's help button in the constructor; in runtime
    // mode a help request goes to QDialog.
    if (!Ctx().RuntimeMode && IsHelpRequest(event)) {
        OpenHelpPage(QStringLiteral("comports"));
        return true;
    }
    return QDialog::event(event);
}

void EditComPorts(QWidget* parent)
{
    TComPorts_Dlg dialog(parent);
    // The result is not needed, as done has already written the changes by the time the dialog
    // closes with OK.
    ShowModal(dialog);
}
