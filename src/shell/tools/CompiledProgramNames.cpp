#include "shell/tools/CompiledProgramNames.h"

#include "core/board/StateFile.h"
#include "frontpanel/elements/media/BrowserControl.h"
#include "platform/Paths.h"
#include "shell/tools/CompiledFolder.h"

#include <QRegularExpression>

QString BrowserModuleName()
{
    return QStringLiteral("lib%1.so").arg(QLatin1String(kBrowserModule));
}

QStringList CompileOwnNames(const QString& programName)
{
    return {programName,
            QStringLiteral("comp.mod"),
            QStringLiteral("Sprache.ini"),
            QStringLiteral("Settings"),
            QStringLiteral("Data"),
            QStringLiteral("HARDWARE.INI"),
            QStringLiteral("tvwebserver"),
            QStringLiteral("tvmedia"),
            ComponentStateFileName(QStringLiteral("comp.mod")).section(u'/', -1),
            BrowserModuleName(),
            QString::fromLatin1(kCompiledFolderMark)};
}

bool ReadBesideProgram(const QString& name, bool userLibrary)
{
    // Qt would read "qt6.conf" or "qt.conf" beside the program at its start, and look for
    // plugins in the program's folder: in a folder of each plugin type, and in "plugins" where
    // such a file puts the prefix there. The program reads neither (its Qt configuration is
    // built in and its plugins come from Qt's own folder, src/app/main.cpp); the names stay
    // taken all the same.
    static const QStringList qt = [] {
        QStringList names;
        for (const char* name :
             {"qt.conf", "qt6.conf", "plugins", "platforms", "platformthemes",
              "platforminputcontexts", "imageformats", "iconengines", "styles", "generic",
              "xcbglintegrations", "egldeviceintegrations", "wayland-decoration-client",
              "wayland-graphics-integration-client", "wayland-shell-integration", "tls",
              "networkinformation", "multimedia", "position", "printsupport", "sqldrivers",
              "accessible", "accessiblebridge", "qmltooling", "designer"})
            names << FileNameKey(QString::fromLatin1(name));
        return names;
    }();
    const QString key = FileNameKey(name);
    if (qt.contains(key))
        return true;
    // Shared libraries as the loader names them: "libc.so.6"; a user library's "libuser.so"
    // is loaded by the compiled program itself.
    static const QRegularExpression versioned(QStringLiteral("^lib.*\\.so\\..*$"));
    static const QRegularExpression plain(QStringLiteral("^lib.*\\.so$"));
    return versioned.match(key).hasMatch() || (!userLibrary && plain.match(key).hasMatch());
}
