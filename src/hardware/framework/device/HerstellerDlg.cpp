/*
 * Shows three editable web addresses for a device class with a browser view below them.
 * ShowManufacturerLinks fills the fields before the dialog is shown, because showing it already
 * opens the first link, and stores them after it has closed. Edits cannot be discarded: Escape
 * also ends the dialog with result 1, and the texts are written back if there is an ini.
 */
#include "hardware/framework/device/HerstellerDlg.h"

#include "hardware/framework/device/BtHardware.h"
#include "hardware/framework/device/IoInterface.h"
#include "platform/Context.h"
#include "platform/IniFile.h"
#include "platform/ModalDialogs.h"
#include "widgets/WebView.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

THerstellerDlg::THerstellerDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("HerstellerInfo"));
    resize(677, 516);
    GroupBox1 = new QGroupBox(
        Lang3Q("Internet aufrufen...", "Retrieve information from...", "Recherchez l´information de..."),
        this);
    auto* grid = new QGridLayout(GroupBox1);
    // The members are reached through their addresses so that one loop can create the three rows.
    // FirstLink and ShowManufacturerLinks use the fields without a null check and rely on this.
    QLineEdit** edits[] = {&LinkEdit1, &LinkEdit2, &LinkEdit3};
    QPushButton** buttons[] = {&ConnectBtn, &Button2, &Button3};
    for (int k = 0; k < 3; ++k) {
        QLineEdit* edit = new QLineEdit(GroupBox1);
        edit->setFrame(false);
        edit->setAutoFillBackground(true);
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
        edit->setPalette(p);
        QPushButton* button = new QPushButton(QStringLiteral("Link %1").arg(k + 1), GroupBox1);
        // Buttons in a QDialog are auto-default, so without this Enter in a field would press one
        // of them.
        button->setAutoDefault(false);
        grid->addWidget(edit, k, 0);
        grid->addWidget(button, k, 1);
        *edits[k] = edit;
        *buttons[k] = button;
        // Each button opens what its field holds, whatever that is.
        connect(button, &QPushButton::clicked, this, [this, edit] { WebBrowser1->Navigate(edit->text()); });
    }
    grid->setColumnStretch(0, 1);
    WebBrowser1 = new TWebView(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(WebBrowser1, 1);
}

QString THerstellerDlg::FirstLink() const
{
    for (const QLineEdit* edit : {LinkEdit1, LinkEdit2, LinkEdit3}) {
        if (!edit->text().isEmpty())
            return edit->text();
    }
    return QString();
}

void THerstellerDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Device names may hold a line break.
    QString caption = windowTitle();
    // The caller sets the title after construction, so the line break can only be taken out here
    // and not in the constructor.
    const int cr = caption.indexOf(QChar(13));
    if (cr >= 0) {
        caption[cr] = u' ';
        setWindowTitle(caption);
    }
    WebBrowser1->Navigate(FirstLink());
}

// QDialog leads both Escape and the window's close button here.
void THerstellerDlg::reject()
{
    SetModalResult(*this, 1);
    done(1);
}

void ShowManufacturerLinks(TIOInterface& device, TIniFile* links, QWidget* parent)
{
    THerstellerDlg dialog(parent);
    dialog.setWindowTitle(device.Name);
    // The class name is the section, so devices of the same class share their links.
    const QString section = QString::fromLatin1(device.ClassName());
    static const char* const kKeys[] = {"Link1", "Link2", "Link3"};
    QLineEdit* const edits[] = {dialog.LinkEdit1, dialog.LinkEdit2, dialog.LinkEdit3};
    if (links) {
        for (int k = 0; k < 3; ++k)
            edits[k]->setText(links->ReadString(section, QString::fromLatin1(kKeys[k]), QString()));
    }
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    ShowModal(dialog);
    if (links) {
        // Empty fields are stored too, so a link that was cleared stays cleared the next time.
        for (int k = 0; k < 3; ++k)
            links->WriteString(section, QString::fromLatin1(kKeys[k]), edits[k]->text());
        links->UpdateFile();  // a failure while writing is ignored: the links stay in memory
    }
}

void ShowManufacturerLinksOf(TIOBauteil& component, TIniFile* links, QWidget* parent)
{
    // The device is checked as well, because a hardware component can exist before it has one.
    auto* hardware = dynamic_cast<TBTHardware*>(&component);
    if (hardware && hardware->Interface)
        ShowManufacturerLinks(*hardware->Interface, links, parent);
}
