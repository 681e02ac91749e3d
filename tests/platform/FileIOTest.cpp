#include "platform/Context.h"
#include "platform/FileIO.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// A file that cannot be opened is told by the system's cause in the program's language (the
// system's locale may speak another), also where Qt opens it.
TEST(FileIOTest, AFileThatCannotBeOpenedIsToldInTheProgramsLanguage)
{
    ResetContext();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("none/file.txt"));
    for (const auto& [language, said] :
         {std::pair{0, QStringLiteral("Datei oder Ordner nicht vorhanden")},
          std::pair{2, QStringLiteral("Fichier ou dossier inexistant")}}) {
        SCOPED_TRACE(language);
        Ctx().CurrentLanguage = uint8_t(language);
        QString error;
        EXPECT_FALSE(AppendToFile(missing, "line\n", &error));
        EXPECT_EQ(error.toStdString(), said.toStdString());
        EXPECT_FALSE(CopyWholeFile(missing, dir.filePath(QStringLiteral("copy")), &error));
        EXPECT_EQ(error.toStdString(), (missing + QStringLiteral(": ") + said).toStdString());
    }
    Ctx().CurrentLanguage = 0;
}

} // namespace
