// Fixture of the code-gate check: nothing here loads code or starts a program. Comments may
// name dlopen, QProcess and execv, and so may strings; members of those names are others.
#include <QDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcessEnvironment>

int Accepted(QDialog& dialog, QObject* object)
{
    const char* text = "dlopen QLibrary QProcess::startDetached fork() system(\"x\")";
    const char* raw = R"x(execv("/bin/sh") and "QPluginLoader")x";
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale locale = QLocale::system();
    const QStringList env = QProcessEnvironment::systemEnvironment().toStringList();
    const int million = 1'000'000;
    const char quote = '"';
    object->fork();
    dialog.system();
    return dialog.exec() + million + quote + int(text[0]) + int(raw[0]);
}
