// The help pages shipped with the program: both languages have the same pages, every link
// between pages and to a place in a page leads somewhere, every picture a page shows is there
// and read as a picture, every entry of the topic table names a page, a window's F1 finds the
// window's page, and a component's topic without a page of its own finds its palette group's
// page.

#include "core/model/ClassRegistry.h"
#include "core/model/DeviceDescription.h"
#include "platform/Context.h"
#include "platform/Help.h"
#include "platform/IniFile.h"
#include "platform/Picture.h"
#include "shell/Composition.h"
#include "shell/mainwindow/RegisterClasses.h"
#include "shell/tools/ConfigTree.h"
#include "shell/tools/InfoDlg.h"
#include "shell/tools/PartsList.h"
#include "comm/opc/OpcClientDlg.h"
#include "core/board/Platine.h"
#include "core/model/Iobt.h"
#include "frontpanel/elements/controls/Schalter.h"
#include "frontpanel/elements/controls/SchalterDlg.h"
#include "frontpanel/elements/media/ProjektorDlg.h"
#include "frontpanel/elements/time/TimeSwitch.h"
#include "hardware/framework/device/HardwareDlg.h"
#include "hardware/i2c/I2cDlg.h"
#include "hardware/lcd/LcdDlg.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/ComPortsDlg.h"
#include "ui/CompileWindow.h"
#include "ui/NumberFormatDlg.h"
#include "ui/PanelDlg.h"
#include "ui/SettingsDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>
#include <QWhatsThis>

#include <functional>

namespace {

QDir HelpFolder()
{
    return QDir(QStringLiteral(TAVRINOL_HELP_SOURCE_DIR));
}

QStringList Pages(const QString& language)
{
    return QDir(HelpFolder().filePath(language))
        .entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
}

QString Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(HelpPages, BothLanguagesHoldTheSamePagesAndEveryLinkAndPictureLeadsSomewhere)
{
    const QStringList german = Pages(QStringLiteral("de"));
    ASSERT_FALSE(german.isEmpty());
    EXPECT_EQ(german, Pages(QStringLiteral("en")));
    for (const char* page : {"index.html", "mainwindow.html", "palette.html", "hardware.html",
                             "group-panel.html", "group-logic.html", "group-analog.html",
                             "group-misc.html", "group-hardware.html"})
        EXPECT_TRUE(german.contains(QString::fromLatin1(page))) << page;

    const QRegularExpression link(QStringLiteral("href=\"([^\"#]*)(?:#([^\"]*))?\""));
    const QRegularExpression picture(QStringLiteral("<img [^>]*src=\"([^\"]*)\""));
    for (const char* language : {"de", "en"}) {
        const QDir folder(HelpFolder().filePath(QString::fromLatin1(language)));
        for (const QString& page : german) {
            const QString text = Read(folder.filePath(page));
            EXPECT_TRUE(text.contains(QStringLiteral("<html lang=\"%1\">").arg(QLatin1String(language))))
                << language << "/" << page.toStdString();
            for (auto m = link.globalMatch(text); m.hasNext();) {
                const auto hit = m.next();
                const QString target = hit.captured(1).isEmpty() ? page : hit.captured(1);
                ASSERT_TRUE(QFileInfo::exists(folder.filePath(target)))
                    << language << "/" << page.toStdString() << " -> " << target.toStdString();
                if (!hit.captured(2).isEmpty()) {
                    EXPECT_TRUE(Read(folder.filePath(target))
                                    .contains(QStringLiteral("id=\"%1\"").arg(hit.captured(2))))
                        << language << "/" << page.toStdString() << " -> " << hit.captured(0).toStdString();
                }
            }
            // The pictures a page shows lie in its folder, which is copied beside the program,
            // in a format the program's pictures take.
            for (auto m = picture.globalMatch(text); m.hasNext();) {
                const QString target = m.next().captured(1);
                EXPECT_FALSE(ReadPictureFile(folder.filePath(target)).isNull())
                    << language << "/" << page.toStdString() << " -> " << target.toStdString();
            }
        }
    }
}

TEST(HelpPages, TheTopicTableNamesPagesThatExist)
{
    const TIniFile topics(HelpFolder().filePath(QStringLiteral("topics.ini")));
    const QStringList keys = topics.ReadSection(QStringLiteral("Topics"));
    ASSERT_GT(keys.size(), 20);
    for (const QString& key : keys) {
        bool number = false;
        key.toInt(&number);
        EXPECT_TRUE(number) << key.toStdString();
        const QString page = topics.ReadString(QStringLiteral("Topics"), key, QString()) + ".html";
        for (const char* language : {"de", "en"})
            EXPECT_TRUE(QFileInfo::exists(HelpFolder().filePath(QString::fromLatin1(language) + u'/' + page)))
                << key.toStdString() << " -> " << language << "/" << page.toStdString();
    }
}

// Shows the window, presses F1 where the keyboard is in it, as the user does, and hides it.
void PressF1In(QWidget& window)
{
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &window, Qt::Key_F1);
    window.hide();
}

// Answers the modal dialog that show() opens by pressing F1 in it.
void PressF1InTheDialogOf(const std::function<void()>& show)
{
    TScopedDialogResponder dialogs;
    dialogs.Answer([](QDialog& d) {
        PressF1In(d);
        return int(mrCancel);
    });
    show();
    EXPECT_EQ(dialogs.Count(), 1);
}

// Answers the modal dialog that show() opens by opening another one from it (a file dialog
// unless told) and pressing F1 in that.
void PressF1InADialogOpenedFrom(const std::function<void()>& show,
                                const std::function<void()>& inner = [] {
                                    QFileDialog d;
                                    ShowModal(d);
                                })
{
    TScopedDialogResponder dialogs;
    dialogs.Answer([&](QDialog&) {
        inner();
        return int(mrCancel);
    });
    dialogs.Answer([](QDialog& d) {
        PressF1In(d);
        return int(mrCancel);
    });
    show();
    EXPECT_EQ(dialogs.Count(), 2);
}

void EditItem(const char* className)
{
    ClassRegistry().CreateBoardItem(QString::fromLatin1(className))->EditProperties();
}

// F1 in every window and dialog with a help topic opens a page of the shipped help (never the
// note that there is none), in every language (French reads the English pages).
TEST(HelpPages, F1InEveryWindowWithATopicOpensItsPage)
{
    ResetContext();
    RegisterComponentClasses(ClassRegistry());
    SetHelpTopicFallback([](int context) { return HelpGroupPage(context); });
    RouteHelpKeyToWindows();
    QDir source = HelpFolder();
    source.cdUp();
    Ctx().ProgramFolder = source.path() + u'/';
    QStringList opened;
    SetUrlOpenerForTesting([&](const QUrl& url) {
        const QFileInfo file(url.toLocalFile());
        opened << file.dir().dirName() + u'/' + file.completeBaseName();
        return true;
    });
    TScopedMessageResponder messages;
    const auto restore = qScopeGuard([] {
        SetUrlOpenerForTesting({});
        SetHelpTopicFallback({});
    });

    struct TCase {
        const char* window;
        std::function<void()> pressF1;
        const char* page;
    };
    const TCase cases[] = {
        {"parts list", [] { TSList w; PressF1In(w); }, "partslist"},
        {"configuration", [] { TObjektliste w; PressF1In(w); }, "configuration"},
        {"hardware", [] { PressF1InTheDialogOf([] { TPlatine board; EditHardwareConnections(board); }); },
         "hardware"},
        {"compiler", [] { TCompiler w; PressF1In(w); }, "compile"},
        {"user DLL", [] { PressF1InTheDialogOf([] { EditItem("TBTDLL"); }); }, "userlibrary"},
        {"memory", [] { PressF1InTheDialogOf([] { EditItem("TBTRAM"); }); }, "group-logic"},
        {"correction table", [] { PressF1InTheDialogOf([] { EditItem("TBTKorrekturtabelle"); }); },
         "group-analog"},
        {"number format", [] { TFormatDlg w; PressF1In(w); }, "displays"},
        {"element frame", [] { TPanelDlg w; PressF1In(w); }, "frontpanel"},
        {"front panel properties",
         [] { PressF1InTheDialogOf([] { ShowModal(Default_Dlg(QStringLiteral("Frontplatte"), 5400)); }); },
         "frontpanel"},
        {"component settings",
         [] { PressF1InTheDialogOf([] { ShowModal(Default_Dlg(QStringLiteral("RS"), 18300)); }); },
         "group-logic"},
        {"LCD", [] { TLCDDlg w; PressF1In(w); }, "lcd"},
        {"I2C", [] { TI2C_Dlg w; PressF1In(w); }, "i2c"},
        {"OPC", [] { TOPCclientDlg w; PressF1In(w); }, "opc"},
        {"slide projector", [] { TProjektor_Dlg w; PressF1In(w); }, "media"},
        {"switch", [] { TSchalter s; TSchalterDlg w(s); PressF1In(w); }, "switch"},
        // The shared settings dialog was shown last for a component.
        {"hotkeys of a switch",
         [] {
             Default_Dlg(QStringLiteral("RS"), 18300);
             TSchalter s;
             TSchalterDlg w(s);
             PressF1InADialogOpenedFrom([&] { w.Run(); }, [&] { w.HotBtn->click(); });
         },
         "hotkeys"},
        {"time switch", [] { TWochenSchaltuhr clock; PressF1InTheDialogOf([&] { clock.EditProperties(); }); },
         "group-panel"},
        {"COM ports", [] { PressF1InTheDialogOf([] { EditComPorts(); }); }, "comports"},
        // A dialog without a page of its own answers with the page of the dialog it was opened
        // from, or with the contents when a menu opened it.
        {"file dialog of the hardware dialog",
         [] { PressF1InADialogOpenedFrom([] { TPlatine board; EditHardwareConnections(board); }); },
         "hardware"},
        {"file dialog of a settings dialog",
         [] { PressF1InADialogOpenedFrom([] { ShowModal(Default_Dlg(QStringLiteral("RS"), 18300)); }); },
         "group-logic"},
        {"a device dialog without a topic in the hardware dialog",
         [] {
             PressF1InADialogOpenedFrom([] { TPlatine board; EditHardwareConnections(board); },
                                        [] { ShowModal(Default_Dlg(QStringLiteral("COM 1"), 0)); });
         },
         "hardware"},
        {"about", [] { PressF1InTheDialogOf([] { TInfoDlg d; ShowModal(d); }); }, "index"},
    };
    for (const uint8_t language : {0, 1, 2}) {
        Ctx().CurrentLanguage = language;
        const std::string folder = language == 0 ? "de/" : "en/";
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.window) + " " + std::to_string(language));
            opened.clear();
            c.pressF1();
            EXPECT_EQ(opened.join(u' ').toStdString(), folder + c.page);
            EXPECT_TRUE(messages.Requests().empty()) << messages.Requests().front().text.toStdString();
            messages.Clear();
        }
    }
}

// The title bar's help button is told to every window of the program: only the dialog the user
// works in answers, not the configuration window that was shown and is hidden now.
TEST(HelpPages, TheTitleBarsHelpButtonOpensThePageOfItsOwnDialog)
{
    ResetContext();
    RouteHelpKeyToWindows();
    QDir source = HelpFolder();
    source.cdUp();
    Ctx().ProgramFolder = source.path() + u'/';
    Ctx().CurrentLanguage = 0;
    QStringList opened;
    SetUrlOpenerForTesting([&](const QUrl& url) {
        opened << QFileInfo(url.toLocalFile()).completeBaseName();
        return true;
    });
    const auto restore = qScopeGuard([] { SetUrlOpenerForTesting({}); });
    TObjektliste configuration;
    configuration.show();
    configuration.hide();
    TScopedDialogResponder dialogs;
    dialogs.Answer([](QDialog& d) {
        d.show();
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        QWhatsThis::enterWhatsThisMode(); // as the window system tells of the button
        d.hide();
        return int(mrCancel);
    });
    EditComPorts();
    EXPECT_EQ(opened.join(u' ').toStdString(), "comports");
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
}

TEST(HelpPages, AComponentsTopicFallsBackToItsGroupsPage)
{
    ResetContext();
    RegisterComponentClasses(ClassRegistry());
    EXPECT_EQ(HelpGroupPage(18300), QStringLiteral("group-logic"));   // RS flip-flop
    EXPECT_EQ(HelpGroupPage(18440), QStringLiteral("group-analog"));  // fixed value
    EXPECT_EQ(HelpGroupPage(18005), QStringLiteral("group-panel"));   // LED
    EXPECT_EQ(HelpGroupPage(1), QString()) << "no component has that topic";
}

// Every Modbus device (and so its palette entry's "?") leads to the Modbus page.
TEST(HelpPages, ModbusDevicesLeadToTheModbusPage)
{
    ResetContext();
    RegisterComponentClasses(ClassRegistry());
    const TIniFile topics(HelpFolder().filePath(QStringLiteral("topics.ini")));
    int devices = 0;
    for (const TDeviceDescription* device : ClassRegistry().Devices()) {
        if (!QString::fromLatin1(device->Name).startsWith(QLatin1String("TModbus")))
            continue;
        ++devices;
        EXPECT_EQ(topics.ReadString(QStringLiteral("Topics"), QString::number(device->HelpContext), QString()),
                  QStringLiteral("modbus"))
            << device->Name;
    }
    EXPECT_GE(devices, 16) << "eight functions over TCP and over RTU";
}

} // namespace
