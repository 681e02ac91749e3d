#pragma once
// The application of a benchmark that shows front-panel windows on the X window system: the
// program's component classes and panel elements registered and the board hooks installed, as
// the program has them. Header only, so that a benchmark source builds against an older
// commit's library too (docs/benchmarks.md).

#include "core/model/ClassRegistry.h"
#include "frontpanel/ElementRegistry.h"
#include "platform/Context.h"
#include "platform/Fonts.h"
#include "shell/Composition.h"
#include "shell/mainwindow/RegisterClasses.h"
#include "shell/mainwindow/RegisterElements.h"

#include <QApplication>

#include <cstdio>
#include <memory>

// Null when no X display answers (DISPLAY; Xvfb with a window manager will do), which it says
// on stdout: measuring on the offscreen platform would tell nothing of a window system.
inline std::unique_ptr<QApplication> PanelApplication(int& argc, char** argv, const char* name)
{
    qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    SetUpFonts(TFontScope::StandInsOnly);
    auto app = std::make_unique<QApplication>(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::printf("%s: no X display (DISPLAY=\"%s\"): nothing measured\n", name,
                    qgetenv("DISPLAY").constData());
        return nullptr;
    }
    ResetContext();
    RegisterComponentClasses(ClassRegistry());
    RegisterFrontPanelElements(ElementRegistry());
    InstallHooks();
    return app;
}
