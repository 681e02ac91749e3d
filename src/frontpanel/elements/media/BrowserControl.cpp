#include "frontpanel/elements/media/BrowserControl.h"

#include "frontpanel/web/WebPublishing.h"
#include "platform/CodeGate.h"
#include "platform/DynamicLibrary.h"
#include "platform/JudgedFile.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>
#include <unistd.h>

namespace {

struct TBrowserModule {
    TBrowserControlFactory factory;   // set by tests
    std::unique_ptr<TDynamicLibrary> library;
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

// Loads the module beside the program once, as a file of the program's own judged as it is
// opened; the library stays loaded for the process.
TCreateBrowserControl Entry()
{
    TBrowserModule& m = Module();
    if (!m.tried) {
        m.tried = true;
        PrepareBrowserEngine(geteuid());
        m.library = LoadLibraryFile(TJudgedFile::Open(ModuleFile(), TJudgeRule::Installed),
                                    &m.error, TLibraryLife::Process);
        if (m.library)
            m.entry = reinterpret_cast<TCreateBrowserControl>(m.library->Symbol(kBrowserModuleEntry));
        if (m.library && !m.entry)
            m.error = QStringLiteral("%1: no %2").arg(ModuleFile(), QLatin1String(kBrowserModuleEntry));
        if (!m.entry)
            qWarning("Web browser module not loaded: %s", qPrintable(m.error));
    }
    return m.entry;
}

} // namespace

void PrepareBrowserEngine(unsigned effectiveUser)
{
    if (effectiveUser == 0)
        SetEnvironmentVariable(TEnvironmentVariable::NoWebEngineSandbox, "1");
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
    return entry ? entry(parent, &ReadLocalPage, &AddressToAskAgain) : nullptr;
}

void SetBrowserControlFactory(TBrowserControlFactory factory)
{
    Module().factory = std::move(factory);
}

QString BrowserModuleError()
{
    return Module().error;
}
