// Fixture of the code-gate check: nothing here loads code or starts a program. Comments may
// name dlopen, QProcess and execv, and so may strings; members of those names are others, and
// reading the environment sets nothing.
#include <QDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcessEnvironment>

#include <cstdlib>

int Accepted(QDialog& dialog)
{
    const char* text = "dlopen QLibrary QProcess::startDetached fork() system(\"x\") LD_PRELOAD";
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale locale = QLocale::system();
    const QStringList env = QProcessEnvironment::systemEnvironment().toStringList();
    const char* home = std::getenv("HOME");
    return dialog.exec() + int(text[0]) + int(translations.size()) + int(env.size()) +
           int(locale.language()) + (home ? 1 : 0);
}
