// Program entry of Tavrinol: the application, the program folder, the main window and the
// front-panel window; the main window's first show reads the command line.
#include "shell/mainwindow/MainWindow.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/web/WebLink.h"
#include "platform/CodeGate.h"
#include "platform/Context.h"
#include "platform/EndSignals.h"
#include "platform/Fonts.h"
#include "platform/MediaProcess.h"
#include "platform/PictureStore.h"
#include "platform/ProgramFolder.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    SetUpFonts(TFontScope::Installed);
    // Qt's configuration and plugins come from Qt's own folders, never from the program's (a
    // compiled program's folder holds a project's data files): the program carries its
    // "qt.conf" (src/app/qt.conf.in), and plugins are looked for in Qt's plugin folder alone,
    // once more after the application object is made, which adds the program's folder.
    KeepQtPluginsInQtsFolder();
    QApplication app(argc, argv);
    KeepQtPluginsInQtsFolder();
    InitProgramFolder();

    // The main window first, then the shared windows; all live until the program ends.
    auto form = std::make_unique<TForm1>();
    auto frontPanel = std::make_unique<TFrontplatte>();
    // In the editor the front panel stays above the main window; a compiled program shows
    // only the front panel.
    if (!Ctx().RuntimeMode)
        frontPanel->SetToolWindowOf(form.get());

    // Closing the main window ends the program, also while the front panel is open, and
    // also when it comes before the event loop runs (an end asked while the first show
    // started a run).
    bool closed = false;
    form->SetOnClosed([&closed] {
        closed = true;
        QCoreApplication::exit(0);
    });
    // SIGTERM, SIGINT and SIGHUP end the program without a question and without writing the project
    // (a run is stopped, the circuit goes to the backup); a second one ends it at once (one
    // that comes before the first was taken up ends it in the signal handler).
    OnEndSignal([&form](int requests) {
        if (requests == 1)
            form->EndOnSignal();
        else
            QCoreApplication::exit(0);
    });
    // The editor shows its main window; a compiled program shows only its front panel.
    form->ShowAtStart();
    const int code = closed ? 0 : app.exec();
    OnEndSignal(nullptr);
    form.reset();
    frontPanel.reset();
    // The web-server program started for the published front panel ends with the program.
    EndLaunchedWebServers();
    // So does the media process.
    TMediaProcess::EndRunning();
    // A picture still being decoded after the end's wait would run on into what the end tears
    // down (the application, the program's statics): the process then ends as it stands.
    if (!EndPictureDecodes()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
