#include "frontpanel/elements/media/BrowserControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <unistd.h>

namespace {

struct TBrowserModule {
    TBrowserControlFactory factory;   // set by tests
    TCreateBrowserControl entry = nullptr;
    bool tried = false;
    QString error;
};

// The module's file beside the program, as the loader names it.
QString ModuleFile()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("lib%1.so").arg(QLatin1String(kBrowserModule)));
}

TBrowserModule& Module()
{
    static TBrowserModule module;
    return module;
}

// Loads the module beside the program once; the library stays loaded for the process.
TCreateBrowserControl Entry()
{
    TBrowserModule& m = Module();
    if (!m.tried) {
        m.tried = true;
        PrepareBrowserEngine(geteuid());
        QLibrary library(ModuleFile());
        m.entry = reinterpret_cast<TCreateBrowserControl>(library.resolve(kBrowserModuleEntry));
        if (!m.entry) {
            m.error = library.errorString();
            qWarning("Web browser module not loaded: %s", qPrintable(m.error));
        }
    }
    return m.entry;
}

} // namespace

void PrepareBrowserEngine(unsigned effectiveUser)
{
    if (effectiveUser == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

bool BrowserControlsAvailable()
{
    return Module().factory || Entry();
}

TBrowserControl* CreateBrowserControl(QWidget* parent)
{
    TBrowserModule& m = Module();
    if (m.factory)
        return m.factory(parent);
    const TCreateBrowserControl entry = Entry();
    return entry ? entry(parent) : nullptr;
}

void SetBrowserControlFactory(TBrowserControlFactory factory)
{
    Module().factory = std::move(factory);
}

QString BrowserModuleError()
{
    return Module().error;
}
