#pragma once
// A main window made in a private program folder: settings files are written there before the
// window is made; the executable's name decides editor or compiled-program mode.

#include "core/board/BoardHooks.h"
#include "core/board/Platine.h"
#include "shell/mainwindow/MainWindow.h"
#include "frontpanel/FP_Element.h"
#include "platform/Context.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// Components come to a board as placing pastes them: `build` fills a scratch board, whose whole
// circuit is copied and pasted onto `board` as a circuit stream of format version 44.
inline void PasteAsPlaced(TPlatine& board, const std::function<void(TPlatine&)>& build)
{
    TPlatine scratch;
    QBuffer stream;
    scratch.SetClipboardStream(&stream);
    build(scratch);
    scratch.SelectAll(true);
    scratch.CopySelection();
    board.PasteFromStream(stream, 44);
}

// Gives the window's command of that item name (the form's) as a click on its menu item does:
// the menu's states are brought up to date as the menu opens, and a disabled item gives nothing.
inline void Give(TForm1& form, const char* item)
{
    QAction* action = form.ActionByName(QString::fromLatin1(item));
    ASSERT_NE(action, nullptr) << "no item " << item;
    form.UpdateMenuStates();
    action->trigger();
}

// A control of the window found by its form name, as the window names its children.
template <class T>
T* Control(const TForm1& form, const char* name)
{
    T* control = dynamic_cast<T*>(form.findChild<QObject*>(QString::fromLatin1(name)));
    EXPECT_NE(control, nullptr) << "no control " << name;
    return control;
}

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetContext();
        ResetFrontPanelState();
        ASSERT_TRUE(dir.isValid());
        Ctx().ProgramFolder = dir.path() + u'/';
    }
    void TearDown() override
    {
        form.reset();
        ShowComponentHints = false;  // the first show sets it from the settings
        ResetBoardHooks();
        ResetFrontPanelState();
        ResetContext();
    }
    // Writes a text file under the program folder (folders made as needed).
    void WriteFile(const QString& relative, const QByteArray& text)
    {
        const QString path = dir.path() + u'/' + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    TForm1& Make(const QStringList& args = {},
                 const QString& exe = QStringLiteral("/usr/local/bin/tavrinol40"))
    {
        form = std::make_unique<TForm1>(TStartupOptions{exe, args});
        return *form;
    }

    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;
};

// Waits at most `ms` for the program that `run` started to open `project`: opened, it is the
// first of the last projects in the program's settings file `settings`. Whether it was opened.
inline bool WaitUntilOpened(QProcess& run, const QString& settings, const QString& project, int ms)
{
    const auto opened = [&] {
        return TIniFile(settings).ReadString(QStringLiteral("History"), QStringLiteral("D1"), QString()) == project;
    };
    QElapsedTimer waited;
    waited.start();
    while (!opened() && run.state() == QProcess::Running && waited.elapsed() < ms)
        run.waitForFinished(50);
    return opened();
}
