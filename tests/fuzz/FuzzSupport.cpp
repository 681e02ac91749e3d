/*
 * Gives fuzz targets a process-wide headless environment, a scratch file for the current input,
 * and a registry of readers. FuzzSetUp must run before WriteFuzzInput, which builds its path from
 * the program folder set there. Readers enter the registry as they are constructed, and the two
 * queries walk it in that order.
 */
#include "FuzzSupport.h"

#include "platform/Context.h"
#include "platform/Fonts.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

TScopedMessageResponder& FuzzSetUp()
{
    static TScopedMessageResponder* boxes = nullptr;
    // Set last, so a non-null pointer means the whole setup has run.
    if (boxes)
        return *boxes;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so both must outlive it.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    SetUpFonts(TFontScope::StandInsOnly);
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    // Removed when the process ends, so that test runs leave no folders in the temporary one.
    static QTemporaryDir* folder = new QTemporaryDir();
    std::atexit([] { folder->remove(); });
    Ctx().ProgramFolder = folder->path() + u'/';
    boxes = new TScopedMessageResponder();
    SetDialogResponder([](QDialog&) { return int(mrCancel); });
    return *boxes;
}

QString WriteFuzzInput(const uint8_t* data, size_t size, const char* suffix)
{
    // Inputs with the same suffix share one file, each replacing the one before.
    const QString name = Ctx().ProgramFolder + QStringLiteral("input") + QString::fromLatin1(suffix);
    QFile file(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    return name;
}

namespace {

std::vector<const TFuzzReader*>& Readers()
{
    // Built on first use, so file-scope readers in other source files can register during static
    // initialization, whatever the order.
    static std::vector<const TFuzzReader*> readers;
    return readers;
}

} // namespace

TFuzzReader::TFuzzReader(const char* name) : m_name(name)
{
    Readers().push_back(this);
}

std::vector<std::string> DeclaredFuzzReaders()
{
    std::vector<std::string> names;
    for (const TFuzzReader* reader : Readers())
        names.emplace_back(reader->m_name);
    return names;
}

std::vector<std::string> UnreachedFuzzReaders()
{
    std::vector<std::string> names;
    for (const TFuzzReader* reader : Readers())
        if (!reader->m_reached)
            names.emplace_back(reader->m_name);
    return names;
}
