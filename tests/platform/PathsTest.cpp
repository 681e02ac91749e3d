#include "common/StrangersLink.h"
#include "platform/Context.h"
#include "platform/NameInFolder.h"
#include "platform/Paths.h"
#include "platform/ProgramFolder.h"
#include "platform/SystemFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetContext();
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + u'/';
        for (const char* name : {"settings/quorin.ini", "Data/log.TXT", "Mixed/Sub/file.TXT",
                                 "same/ABC", "same/abc"})
            Touch(name);
    }

    void Touch(const QString& name) const
    {
        QDir().mkpath(QFileInfo(root + name).absolutePath());
        QFile f(root + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir;
    QString root;
};

TEST_F(PathsTest, MatchesEachExistingComponentWithoutRegardToCase)
{
    struct Case {
        const char* stored;
        const char* expected; // under root
    };
    const Case cases[] = {
        {"Settings\\QUORIN.INI", "settings/quorin.ini"},
        {"SETTINGS\\Speed.ini", "settings/Speed.ini"},       // a new file in an existing folder
        {"mixed\\SUB\\File.txt", "Mixed/Sub/file.TXT"},
        {"Missing\\Sub\\x.INI", "Missing/Sub/x.INI"},         // nothing below is matched
        {"settings\\quorin.ini\\deeper", "settings/quorin.ini/deeper"},
        {"Settings\\", "settings/"},                           // a folder keeps its separator
        {"data\\\\LOG.txt", "Data/log.TXT"},                   // doubled separators fold
        {"same\\abc", "same/abc"},                             // the exact name first
        {"same\\ABC", "same/ABC"},
        {"./Data/../settings/QUORIN.ini", "./Data/../settings/quorin.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(ResolvePath(c.stored, dir.path()), root + c.expected);
        EXPECT_EQ(ResolvePath(c.stored, root), root + c.expected);
    }
    // Of several matches one that exists is taken.
    const QString some = ResolvePath("same\\Abc", root);
    EXPECT_TRUE(some == root + "same/ABC" || some == root + "same/abc") << some.toStdString();
}

TEST_F(PathsTest, AbsoluteNamesIgnoreTheBaseAndLoseTheirDrive)
{
    QString windows = dir.path();
    windows.replace(u'/', u'\\');
    EXPECT_EQ(ResolvePath("C:" + windows + "\\SETTINGS\\Quorin.ini", "/elsewhere"),
              root + "settings/quorin.ini");
    EXPECT_EQ(ResolvePath(root + "DATA/Log.txt", "/elsewhere"), root + "Data/log.TXT");
    EXPECT_EQ(ResolvePath("d:\\Projekte\\a.prj"), "/Projekte/a.prj");
}

TEST_F(PathsTest, RelativeNamesWithoutBaseStayRelativeToTheCurrentFolder)
{
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString resolved = ResolvePath("SETTINGS\\quorin.INI");
    QDir::setCurrent(saved);
    EXPECT_EQ(resolved, "settings/quorin.ini");
}

TEST_F(PathsTest, ProgramPathIsUnderTheProgramFolder)
{
    Ctx().ProgramFolder = root;
    EXPECT_EQ(ProgramPath("Settings\\QUORIN.INI"), root + "settings/quorin.ini");
    EXPECT_EQ(ProgramPath("SPRACHE.INI"), root + "SPRACHE.INI");
}

TEST_F(PathsTest, EnsureFolderForCreatesTheFolderOrSaysWhyNot)
{
    QString error;
    EXPECT_TRUE(EnsureFolderFor(root + "a/b/c/file.ini", &error));
    EXPECT_TRUE(QFileInfo(root + "a/b/c").isDir());
    EXPECT_TRUE(EnsureFolderFor(root + "a/b/c/file.ini", &error)); // already there

    Ctx().CurrentLanguage = 1;
    EXPECT_FALSE(EnsureFolderFor(root + "settings/quorin.ini/x/file.ini", &error));
    EXPECT_EQ(error, "The folder \"" + root + "settings/quorin.ini/x\" cannot be created.");
    // A name that names a folder is no file to make a folder for, whether the folder is there.
    for (const char* name : {"pic/", "a/b/c/"}) {
        EXPECT_FALSE(EnsureFolderFor(root + name, &error));
        EXPECT_EQ(error.toStdString(), ("\"" + root + name + "\" names a folder, not a file").toStdString());
    }
}

// Missing folders are made one by one in the folder walked to, so a link on the way leads the
// making only where nobody but this user and root could have put it.
TEST_F(PathsTest, EnsureFolderForMakesFoldersOnlyWhereNoOtherUsersLinkLeads)
{
    TStrangersLink link;
    if (!link.Made())
        GTEST_SKIP() << "giving a link to another user needs root";
    const auto linkTo = [&](const QString& name) {
        return ::symlink(QFile::encodeName(link.Mine()).constData(),
                         QFile::encodeName(link.Path(name)).constData());
    };
    ASSERT_EQ(linkTo(QStringLiteral("own")), 0);      // in one's own folder
    ASSERT_EQ(linkTo(QStringLiteral("tmp/own")), 0);  // one's own in the sticky folder
    struct Case {
        const char* file;
        bool made;
        const char* folder; // under the fixture's folder: there afterwards exactly when made
    };
    const Case cases[] = {
        {"tmp/theirs/neu/Bilder/a.jpg", false, "mine/neu"},
        {"tmp/theirs/a.jpg", false, nullptr}, // nothing to make, and still not followed
        {"own/zwei/a.jpg", true, "mine/zwei"},
        {"tmp/own/drei/a.jpg", true, "mine/drei"},
        {"tmp/a/b/c/a.jpg", true, "tmp/a/b/c"},
    };
    Ctx().CurrentLanguage = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QString error;
        EXPECT_EQ(EnsureFolderFor(link.Path(c.file), &error), c.made) << error.toStdString();
        if (c.folder) {
            EXPECT_EQ(QFileInfo(link.Path(c.folder)).isDir(), c.made);
        }
        if (!c.made) {
            const QString named =
                link.Path(QStringLiteral("tmp/theirs")) + QStringLiteral("\" is a symbolic link of ");
            EXPECT_TRUE(error.contains(named)) << error.toStdString();
        }
    }
    // Nor is the program's settings folder made through it.
    SetSystemFolderRoot(link.Through(QStringLiteral("einstellungen")));
    const auto restore = qScopeGuard([] { SetSystemFolderRoot(QString()); });
    SystemFolder();
    EXPECT_FALSE(QFileInfo::exists(link.Path(QStringLiteral("mine/einstellungen"))));
}

TEST_F(PathsTest, ProgramFolderIsTheExecutablesFolderWhenWritable)
{
    EXPECT_EQ(DetermineProgramFolder(dir.path()), root);
    EXPECT_EQ(DetermineProgramFolder(root), root);

    // A folder the program cannot write to (here: one that cannot exist) falls back to the
    // per-user data folder.
    QTemporaryDir home;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString folder = DetermineProgramFolder(root + "settings/quorin.ini");
    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
    EXPECT_TRUE(folder.startsWith(home.path() + u'/')) << folder.toStdString();
    EXPECT_TRUE(folder.endsWith(u'/'));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

} // namespace

// A stored name goes into a folder by its last part, whichever separator it uses; a name the
// system would cut (NUL) or that holds another control character, and one that names no file,
// gives no path.
TEST(NameInFolderTest, TakesTheLastPartAndRefusesWhatIsNoName)
{
    const QString nul(QChar(0));
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Ton.wav"), QStringLiteral("/t/Ton.wav")},
        {QStringLiteral("C:\\Messung\\Bild.BMP"), QStringLiteral("/t/Bild.BMP")},
        {QStringLiteral("/home/u/a.txt"), QStringLiteral("/t/a.txt")},
        {QStringLiteral("Data\\sub/x y.txt"), QStringLiteral("/t/x y.txt")},
        {QStringLiteral("..\\..\\.profile"), QStringLiteral("/t/.profile")},
        {QStringLiteral("qt.conf") + nul + u'x', QString()},
        {QStringLiteral("comp.mod") + nul, QString()},
        {QStringLiteral("dir") + nul + QStringLiteral("/a.txt"), QString()},
        {QStringLiteral("a\tb.txt"), QString()},
        {QStringLiteral("a\x7f.txt"), QString()},
        {QStringLiteral("a\u0085.txt"), QString()},
        {QStringLiteral("folder/"), QString()},
        {QStringLiteral("a/.."), QString()},
        {QStringLiteral("."), QString()},
        {QString(), QString()},
    };
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(PathInFolder(QStringLiteral("/t"), stored), expected) << qPrintable(stored);
    EXPECT_EQ(PathInFolder(QStringLiteral("/t/"), QStringLiteral("a.txt")), QStringLiteral("/t/a.txt"));
}
