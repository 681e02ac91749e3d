// Project files: header, save/open round trip with elements and a macro, damaged files, failed
// and cancelled saves, the save question, the backup and the history.

#include "common/FullDisk.h"
#include "core/board/BoardClasses.h"
#include "shell/Composition.h"
#include "components/file/UserLibrary.h"
#include "components/media/Browser.h"
#include "core/board/BoardHooks.h"
#include "core/circuit/BtPin.h"
#include "core/circuit/Makro.h"
#include "core/board/Platine.h"
#include "shell/mainwindow/ProjectFiles.h"
#include "shell/mainwindow/RegisterElements.h"
#include "core/model/ClassRegistry.h"
#include "core/model/FrontPanelHooks.h"
#include "core/model/GrundBT.h"
#include "frontpanel/Design.h"
#include "frontpanel/ElementRegistry.h"
#include "frontpanel/FP_Element.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/WindowParts.h"
#include "frontpanel/elements/decor/Decor.h"
#include "frontpanel/elements/media/BrowserControl.h"
#include "frontpanel/elements/media/WebBrowser.h"
#include "frontpanel/web/WebLink.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "platform/PictureStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTabBar>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <functional>
#include <memory>

namespace {

bool g_failWrite = false;

class TPfGate : public TGrundBT {
public:
    TV_CLASS_NAME(TPfGate)
    TPfGate()
    {
        SetInputCount(2);
        SetOutputCount(1);
        SetPrefix(QStringLiteral("G"));
    }
    void WriteData(TWriter& writer) override
    {
        if (g_failWrite)
            throw EFilerError(EFilerError::WriteError, QStringLiteral("disk full"));
        TGrundBT::WriteData(writer);
    }
};

class TPfLampElement : public TFP_Element {
public:
    FP_CLASS_NAME(TPfLampElement)
    explicit TPfLampElement(QWidget* owner = nullptr) : TFP_Element(owner) { resize(30, 30); }
};

class TPfLamp : public TGrundBT {
public:
    TV_CLASS_NAME(TPfLamp)
    TPfLamp()
    {
        SetInputCount(1);
        SetPrefix(QStringLiteral("L"));
        SetElementClass(QStringLiteral("TPfLampElement"));
    }
};

QByteArray ReadAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

template <class T>
std::vector<T*> Of(const TPlatine& board)
{
    std::vector<T*> out;
    for (const auto& item : board.CircuitItems())
        if (auto* t = dynamic_cast<T*>(item.get()))
            out.push_back(t);
    return out;
}

template <class T>
T* Place(TPlatine& board, int x)
{
    auto item = NewObject<T>();
    item->X = x;
    item->Y = 200;
    item->LayoutPins();
    return static_cast<T*>(board.AddComponent(std::move(item)));
}

class ProjectFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetContext();
        ResetFrontPanelState();
        ResetBoardHooks();
        g_failWrite = false;
        RegisterCoreBaseClasses(ClassRegistry());
        RegisterBoardClasses(ClassRegistry());
        ClassRegistry().RegisterClass<TPfGate>();
        ClassRegistry().RegisterClass<TPfLamp>();
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("prog/Settings"));
        Ctx().ProgramFolder = dir.filePath(QStringLiteral("prog")) + u'/';
        InstallHooks();
        RegisterFrontPanelElements(ElementRegistry());  // as the program's start does
        window = std::make_unique<TFrontplatte>();
        ElementRegistry().RegisterElement<TPfLampElement>();
        board = std::make_unique<TPlatine>();
        files.MainBoard = board.get();
        files.FrontPanel = window.get();
        files.BindBoard(*board);
        files.AskSaveFileName = [this](const QString&) { return saveAsAnswer; };
    }
    void TearDown() override
    {
        board.reset();
        window.reset();
        g_failWrite = false;
        ResetBoardHooks();
        ResetFrontPanelState();
        ResetContext();
    }

    // Two gates, a lamp with its element at (50, 60), a macro with its group holding a macro
    // pin and a gate.
    void BuildProject()
    {
        Place<TPfGate>(*board, 100);
        Place<TPfGate>(*board, 400);
        TPfLamp* lamp = Place<TPfLamp>(*board, 700);
        auto* element = window->RootDesign()->AddElement(QStringLiteral("TPfLampElement"));
        element->ElementName = QStringLiteral("L1");
        element->Component = lamp;
        lamp->SetLink(element);
        element->move(50, 60);
        TMakro* macro = Place<TMakro>(*board, 1000);
        macro->SetMacroName(QStringLiteral("Zähler"));
        const TMacroGroup group = FrontPanelHooks().MakeGroup(window->RootDesign());
        macro->Design = group.Group;
        macro->ParentDesign = group.Holder;
        TPlatine* inner = board->CreateInnerBoard(*macro);
        Place<TBTPin>(*inner, 100)->SetPinName(QStringLiteral("EN"));
        Place<TPfGate>(*inner, 400);
        macro->TakePinsFromBoard(*inner);
    }
    QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    std::unique_ptr<TFrontplatte> window;
    std::unique_ptr<TPlatine> board;
    TProjectFiles files;
    TScopedMessageResponder messages;
    QString saveAsAnswer;
};

TEST_F(ProjectFilesTest, SaveThenOpenRestoresCircuitElementsAndMacro)
{
    BuildProject();
    const QString name = File("anlage.prj");
    ASSERT_TRUE(files.SaveProject(name));
    EXPECT_EQ(files.ProjectFileName, name);
    EXPECT_EQ(files.History[0], name);
    EXPECT_EQ(ReadAll(name).left(5), QByteArray("\x02\x00\x00\x2c\x00", 5));

    files.NewProject();
    EXPECT_TRUE(board->CircuitItems().empty());
    EXPECT_TRUE(window->RootDesign()->Elements.empty());
    EXPECT_TRUE(files.ProjectFileName.isEmpty());

    ASSERT_TRUE(files.OpenProject(name));
    EXPECT_TRUE(messages.Requests().empty());
    EXPECT_EQ(files.ProjectFileName, name);
    EXPECT_EQ(Of<TPfGate>(*board).size(), 2u);
    const auto lamps = Of<TPfLamp>(*board);
    ASSERT_EQ(lamps.size(), 1u);
    ASSERT_NE(lamps[0]->Link, nullptr);
    EXPECT_EQ(lamps[0]->Link->Component, lamps[0]);
    EXPECT_EQ(lamps[0]->Link->ElementName, QStringLiteral("L1"));
    EXPECT_EQ(lamps[0]->Link->OwnerDesign, window->RootDesign());
    EXPECT_EQ(lamps[0]->Link->pos(), QPoint(50, 60));
    EXPECT_EQ(window->RootDesign()->Elements.size(), 2u);  // the lamp's element, the macro's group
    for (TPfGate* gate : Of<TPfGate>(*board))
        EXPECT_EQ(gate->Link, nullptr);  // stored false: no element
    const auto macros = Of<TMakro>(*board);
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0]->MacroName(), QStringLiteral("Zähler"));
    ASSERT_NE(macros[0]->InnerBoard(), nullptr);
    EXPECT_EQ(Of<TPfGate>(*macros[0]->InnerBoard()).size(), 1u);
    EXPECT_EQ(Of<TBTPin>(*macros[0]->InnerBoard()).size(), 1u);

    // A project read back writes what it read (the window's place may have moved when it
    // was shown, so the second generation is compared).
    const QString second = File("second.prj");
    const QString third = File("third.prj");
    ASSERT_TRUE(files.SaveProject(second));
    messages.Answer(mrNo);
    ASSERT_TRUE(files.OpenProject(second));
    ASSERT_TRUE(files.SaveProject(third));
    EXPECT_EQ(ReadAll(third), ReadAll(second));
    EXPECT_EQ(ReadAll(third).size(), ReadAll(name).size());
}

TEST_F(ProjectFilesTest, HeaderVersionIsByteThreeAlone)
{
    BuildProject();
    const QString name = File("v.prj");
    ASSERT_TRUE(files.SaveProject(name));
    QByteArray bytes = ReadAll(name);
    bytes[4] = 1;  // version word 44 + 256
    WriteAll(name, bytes);
    files.NewProject();
    ASSERT_TRUE(files.OpenProject(name));
    EXPECT_EQ(files.FileVersion, 44);
    EXPECT_EQ(Of<TPfGate>(*board).size(), 2u);
}

TEST_F(ProjectFilesTest, DamagedFileIsReportedAndThePreviousProjectStays)
{
    BuildProject();
    const QString good = File("good.prj");
    ASSERT_TRUE(files.SaveProject(good));
    const QByteArray bytes = ReadAll(good);

    struct Case {
        const char* what;
        QByteArray content;
        bool bodyRead;  // the header passes and the body fails
    } cases[] = {
        {"cut in the middle of the circuit", bytes.left(bytes.size() / 2), true},
        {"cut after the header", bytes.left(5), true},
        {"not a project file", QByteArray("PK\x03\x04 hello", 10), false},
        {"newer version", QByteArray("\x02\x00\x00\x2d\x00", 5) + bytes.mid(5), false},
        {"too short", QByteArray("\x02\x00", 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString bad = File("bad.prj");
        WriteAll(bad, c.content);
        TPfGate* gateBefore = Of<TPfGate>(*board).front();
        messages.Clear();
        EXPECT_FALSE(files.OpenProject(bad));
        // Saved and unchanged (also once restored): no save question, only the error.
        ASSERT_EQ(messages.Requests().size(), 1u);
        EXPECT_EQ(messages.Requests()[0].type, mtError);
        EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("bad.prj")));
        EXPECT_EQ(files.ProjectFileName, good);
        EXPECT_EQ(files.History[0], good);
        EXPECT_EQ(Of<TPfGate>(*board).size(), 2u);
        EXPECT_EQ(Of<TMakro>(*board).size(), 1u);
        ASSERT_EQ(Of<TPfLamp>(*board).size(), 1u);
        EXPECT_NE(Of<TPfLamp>(*board)[0]->Link, nullptr);
        EXPECT_EQ(window->RootDesign()->Elements.size(), 2u);  // the lamp's element, the macro's group
        if (!c.bodyRead) {  // a bad header discards nothing at all
            EXPECT_EQ(Of<TPfGate>(*board).front(), gateBefore);
        }
    }
    // The restored project saves to the same bytes as before.
    const QString again = File("again.prj");
    ASSERT_TRUE(files.SaveProject(again));
    EXPECT_EQ(ReadAll(again), bytes);
}

// A picture the project names and does not show is told once when it opens. An open that fails
// puts that project back and tells nothing of it again; the project opened anew tells it again.
TEST_F(ProjectFilesTest, AFailedOpenTellsNothingAgainOfTheProjectPutBack)
{
    BuildProject();
    auto* logo = static_cast<TLogo*>(window->RootDesign()->AddElement(QStringLiteral("TLogo")));
    logo->BildDatei = File("fehlt.bmp");
    const QString good = File("good.prj");
    ASSERT_TRUE(files.SaveProject(good));
    const QString bad = File("bad.prj");
    WriteAll(bad, ReadAll(good).chopped(3));  // cut in the window's record, after the elements
    // The boxes that told of the picture, once the opening is over.
    const auto toldOfPicture = [this] {
        PictureStore().WaitForDecodes();
        QCoreApplication::processEvents();
        int boxes = 0;
        for (const TMessageRequest& box : messages.Requests())
            boxes += box.type == mtWarning && box.text.contains(QLatin1String("fehlt.bmp"));
        messages.Clear();
        return boxes;
    };

    ASSERT_TRUE(files.OpenProject(good));
    EXPECT_EQ(toldOfPicture(), 1);
    EXPECT_FALSE(files.OpenProject(bad));
    EXPECT_EQ(files.ProjectFileName, good);
    EXPECT_EQ(toldOfPicture(), 0);
    ASSERT_TRUE(files.OpenProject(good));
    EXPECT_EQ(toldOfPicture(), 1);
}

// The project put back after a failed open is read in its own folder: a data file of the same
// name beside the damaged file is not taken for its own.
TEST_F(ProjectFilesTest, AFailedOpenPutsTheProjectBackWithItsOwnDataFiles)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("b")));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(File("a/logo.bmp"), "BMP"));
    ASSERT_TRUE(picture.save(File("b/logo.bmp"), "BMP"));
    BuildProject();
    auto* logo = static_cast<TLogo*>(window->RootDesign()->AddElement(QStringLiteral("TLogo")));
    logo->BildDatei = File("a/logo.bmp");
    const QString good = File("a/good.prj");
    ASSERT_TRUE(files.SaveProject(good));
    const QString bad = File("b/bad.prj");
    WriteAll(bad, ReadAll(good).chopped(3));

    ASSERT_TRUE(files.OpenProject(good));
    const QByteArray saved = ReadAll(good);
    EXPECT_FALSE(files.OpenProject(bad));
    EXPECT_EQ(files.ProjectFileName, good);
    ASSERT_FALSE(window->RootDesign()->Elements.empty());
    const auto* restored = dynamic_cast<const TLogo*>(window->RootDesign()->Elements.back());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(QFileInfo(restored->BildDatei).absoluteFilePath(), File("a/logo.bmp"));
    EXPECT_EQ(Ctx().ProjectFolder, QFileInfo(good).absolutePath());
    ASSERT_TRUE(files.SaveProject(good));
    EXPECT_EQ(ReadAll(good), saved);
}

TEST_F(ProjectFilesTest, FailedSaveKeepsTheOldFileAndTheName)
{
    BuildProject();
    const QString name = File("keep.prj");
    ASSERT_TRUE(files.SaveProject(name));
    const QByteArray before = ReadAll(name);
    Place<TPfGate>(*board, 1300);

    struct Case {
        const char* what;
        QString target;
        bool failWrite;
    } cases[] = {
        {"error while the circuit is written", name, true},
        {"folder does not exist", File("missing/other.prj"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_failWrite = c.failWrite;
        messages.Clear();
        EXPECT_FALSE(files.SaveProject(c.target));
        g_failWrite = false;
        ASSERT_EQ(messages.Requests().size(), 1u);
        EXPECT_EQ(messages.Requests()[0].type, mtError);
        EXPECT_EQ(files.ProjectFileName, name);
        EXPECT_EQ(ReadAll(name), before);
        EXPECT_FALSE(QFile::exists(File("missing/other.prj")));
        EXPECT_EQ(files.History[1], QString());
    }
    // No temporary file is left beside the project.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.prj")});
}

TEST_F(ProjectFilesTest, AFullDiskKeepsProjectAndBackup)
{
    TFullDisk disk;
    if (!disk.Mount())
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    BuildProject();
    Ctx().ProgramFolder = disk.Path(QString()) + u'/';
    const QString name = disk.Path(QStringLiteral("anlage.prj"));
    const QString backup = files.BackupFileName();
    ASSERT_TRUE(files.SaveProject(name));
    ASSERT_TRUE(files.SaveBackup());
    const QByteArray project = ReadAll(name);
    ASSERT_FALSE(project.isEmpty());
    disk.Fill();

    // Enough new content not to fit into what the old files leave.
    for (int x = 1300; x < 1300 + 40 * 300; x += 300)
        Place<TPfGate>(*board, x);
    messages.Clear();
    EXPECT_FALSE(files.SaveProject(name));
    EXPECT_EQ(messages.Requests().size(), 1u);
    messages.Clear();
    EXPECT_FALSE(files.SaveBackup());
    EXPECT_EQ(messages.Requests().size(), 1u);

    EXPECT_EQ(ReadAll(name), project);
    EXPECT_EQ(ReadAll(backup), project);
}

TEST_F(ProjectFilesTest, FilesThatCannotBeReadWholeAreRefusedAndNothingChanges)
{
    BuildProject();
    const QString good = File("good.prj");
    ASSERT_TRUE(files.SaveProject(good));
    Of<TPfGate>(*board).front()->X += 20;  // changed since: each open asks first
    ASSERT_EQ(::mkfifo(QFile::encodeName(File("pipe.prj")).constData(), 0600), 0);
    QFile huge(File("huge.prj"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(TProjectFiles::kMaxFileSize + 1));
    huge.close();
    struct Case {
        QString name;
        const char* why;
    } const cases[] = {
        {QStringLiteral("/dev/zero"), "keine gewöhnliche Datei"},
        {File("pipe.prj"), "keine gewöhnliche Datei"},
        {File("huge.prj"), "zu groß"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        messages.Clear();
        messages.Answer(mrNo); // the save question
        EXPECT_FALSE(files.OpenProject(c.name));
        ASSERT_EQ(messages.Requests().size(), 2u);
        EXPECT_TRUE(messages.Requests()[1].text.contains(QString::fromUtf8(c.why)))
            << messages.Requests()[1].text.toStdString();
        EXPECT_EQ(files.ProjectFileName, good);
        EXPECT_EQ(Of<TPfGate>(*board).size(), 2u);
    }
}

TEST_F(ProjectFilesTest, MacroFilesAreKnownByTheirSuffixInAnyCase)
{
    BuildProject();
    TMakro* macro = Of<TMakro>(*board).front();
    files.CurrentBoard = macro->InnerBoard();
    QStringList macroFiles;
    files.OnMacroFileSaved = [&](const QString& name) { macroFiles.append(name); };
    ASSERT_TRUE(files.SaveProject(File("teil.mak")));
    const QByteArray macroBytes = ReadAll(File("teil.mak"));
    struct Case {
        const char* name;
        bool macro;
    } const cases[] = {{"upper.MAK", true}, {"mixed.Mak", true}, {"whole.prj", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        macroFiles.clear();
        ASSERT_TRUE(files.SaveProject(File(c.name)));
        EXPECT_EQ(macroFiles.size(), c.macro ? 1 : 0);
        EXPECT_EQ(ReadAll(File(c.name)) == macroBytes, c.macro);
    }
}

TEST_F(ProjectFilesTest, ThePageShownBeforeASaveIsShownAfterIt)
{
    BuildProject();
    auto* group = static_cast<TDesign*>(window->RootDesign()->AddElement(QStringLiteral("TDesign")));
    group->ElementName = QStringLiteral("M1");
    window->ActivateDesign(group);
    ASSERT_EQ(window->ActiveDesign(), group);
    ASSERT_TRUE(files.SaveProject(File("seite.prj")));
    EXPECT_EQ(window->ActiveDesign(), group);
    ASSERT_TRUE(files.SaveBackup());
    EXPECT_EQ(window->ActiveDesign(), group);
}

TEST_F(ProjectFilesTest, BackupOfAnEmptyBoardKeepsTheLastGoodBackup)
{
    BuildProject();
    ASSERT_TRUE(files.SaveBackup());
    const QByteArray good = ReadAll(files.BackupFileName());
    files.NewProject();
    messages.Clear();
    EXPECT_TRUE(files.SaveBackup());
    EXPECT_TRUE(messages.Requests().empty());
    EXPECT_EQ(ReadAll(files.BackupFileName()), good);
}

// The backup's name lies beside the program, where nobody chose it: a link planted there is
// refused and its target keeps its bytes; the user is told.
TEST_F(ProjectFilesTest, BackupIsNeverWrittenThroughALink)
{
    BuildProject();
    const QString victim = File("victim.txt");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    ASSERT_TRUE(QFile::link(victim, files.BackupFileName()));
    messages.Clear();
    EXPECT_FALSE(files.SaveBackup());
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("symbolische Verknüpfung")))
        << messages.Requests()[0].text.toStdString();
    EXPECT_EQ(ReadAll(victim), "keep me");
    EXPECT_TRUE(QFileInfo(files.BackupFileName()).isSymLink());
}

TEST_F(ProjectFilesTest, SaveQuestionCountsACancelledOrFailedSaveAsCancel)
{
    struct Case {
        const char* what;
        int answer;
        QString saveAs;  // the Save-as dialog's answer (empty: cancelled)
        bool expected;
    } cases[] = {
        {"yes, dialog cancelled", mrYes, QString(), false},
        {"yes, save fails", mrYes, QStringLiteral("missing/x.prj"), false},
        {"yes, saved", mrYes, QStringLiteral("saved.prj"), true},
        {"no", mrNo, QString(), true},
        {"cancel", mrCancel, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.SetProjectName(QString());
        board->SelectAll(true);
        board->DeleteSelection();
        Place<TPfGate>(*board, 100);
        saveAsAnswer = c.saveAs.isEmpty() ? QString() : File(c.saveAs.toLatin1().constData());
        messages.Clear();
        messages.Answer(c.answer);
        EXPECT_EQ(files.NewCommand(), c.expected);
        EXPECT_EQ(messages.Requests()[0].caption, QStringLiteral("Tavrinol"));
        EXPECT_EQ(messages.Requests()[0].text,
                  QString::fromUtf8("Möchten Sie die aktuelle Schaltung speichern?"));
        // The circuit is discarded only when the answer allows it.
        EXPECT_EQ(board->CircuitItems().empty(), c.expected);
    }
    // An empty board asks nothing.
    board->SelectAll(true);
    board->DeleteSelection();
    messages.Clear();
    EXPECT_TRUE(files.AskSaveChanges());
    EXPECT_TRUE(messages.Requests().empty());
}

// The save question comes only while the project differs from what was last saved or opened:
// not right after a save or an open, again after a change, and a backup is no save.
TEST_F(ProjectFilesTest, SaveQuestionOnlyWhileTheProjectDiffersFromItsFile)
{
    BuildProject();
    auto asks = [this] {
        messages.Clear();
        messages.Answer(mrNo);
        EXPECT_TRUE(files.AskSaveChanges());
        return !messages.Requests().empty();
    };
    EXPECT_TRUE(asks()) << "a project never saved";
    ASSERT_TRUE(files.SaveProject(File("a.prj")));
    EXPECT_FALSE(asks()) << "right after the save";
    window->RootDesign()->Elements.front()->move(90, 60);
    EXPECT_TRUE(asks()) << "an element moved";
    ASSERT_TRUE(files.SaveProject(File("a.prj")));
    EXPECT_FALSE(asks()) << "saved again";
    Place<TPfGate>(*board, 1300);
    ASSERT_TRUE(files.SaveBackup());
    EXPECT_TRUE(asks()) << "a component placed; the backup is no save";
    messages.Clear();
    messages.Answer(mrNo);
    ASSERT_TRUE(files.OpenProject(File("a.prj")));
    EXPECT_FALSE(asks()) << "right after the open";
    EXPECT_FALSE(files.Modified());
    Of<TPfGate>(*board).front()->X += 20;
    EXPECT_TRUE(files.Modified()) << "a component moved";
}

// A save goes only into the file opened or last saved, as it was left: another file moved under its
// name, the file written since by someone else, or none where it stood, is the person's to choose
// (the file's editors ask "changed since reading it"). No: nothing is written and nothing told as
// a failure; yes: the project is saved there. A save right after the open asks nothing.
TEST_F(ProjectFilesTest, ASaveGoesOnlyIntoTheFileOpenedOrAsks)
{
    BuildProject();
    const QString name = File("anlage.prj");
    const QString other = File("other.prj");
    Ctx().CurrentLanguage = 1;
    struct TCase {
        const char* what;
        std::function<void()> meanwhile;
        const char* told;
    };
    for (const TCase& c : {TCase{"another file moved there",
                                 [&] {
                                     WriteAll(other, "other");
                                     ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(name).constData()), 0);
                                 },
                                 "is no longer the file as it was opened or saved here"},
                           TCase{"written since", [&] { QFile f(name); ASSERT_TRUE(f.open(QIODevice::Append)); f.write("x"); },
                                 "is no longer the file as it was opened or saved here"},
                           TCase{"removed", [&] { ASSERT_TRUE(QFile::remove(name)); }, "(moved or removed)"}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(files.SaveProject(name));
        const QByteArray saved = ReadAll(name);
        ASSERT_TRUE(files.OpenProject(name));
        messages.Clear();
        ASSERT_TRUE(files.Save());
        EXPECT_TRUE(messages.Requests().empty()) << "asked right after the open";
        c.meanwhile();
        const QByteArray there = ReadAll(name);
        messages.Clear();
        messages.Answer(mrNo);
        EXPECT_FALSE(files.Save());
        ASSERT_EQ(messages.Requests().size(), 1u) << "not asked, or a failure told beside";
        EXPECT_TRUE(messages.Requests()[0].text.contains(QLatin1String(c.told))) << messages.Requests()[0].text.toStdString();
        EXPECT_EQ(ReadAll(name), there);
        messages.Clear();
        messages.Answer(mrYes);
        EXPECT_TRUE(files.Save());
        EXPECT_EQ(messages.Requests().size(), 1u);
        EXPECT_EQ(ReadAll(name), saved);
    }
    Ctx().CurrentLanguage = 0;
}

// An open tells of a save of the file that did not end (killed while it wrote the file in place):
// the file may hold parts of two contents, and what that save was writing stands whole beside it.
// The person opens that content (the project then differs from its file, whose next save writes it
// whole and takes the kept content away), the file as it stands, or nothing.
TEST_F(ProjectFilesTest, AnOpenTellsOfASaveThatDidNotEnd)
{
    BuildProject();
    const QString name = File("anlage.prj");
    ASSERT_TRUE(files.SaveProject(name));
    const QByteArray before = ReadAll(name);
    Place<TPfGate>(*board, 1300);
    ASSERT_TRUE(files.SaveProject(File("newer.prj")));
    const QByteArray newer = ReadAll(File("newer.prj"));
    const QString kept = File(".anlage.prj.tavrinol-new");
    for (const int answer : {mrCancel, mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        WriteAll(kept, newer);
        messages.Clear();
        messages.Answer(answer);
        EXPECT_EQ(files.OpenProject(name), answer != mrCancel);
        ASSERT_EQ(messages.Requests().size(), 1u);
        const TMessageRequest& told = messages.Requests()[0];
        EXPECT_TRUE(told.text.contains(QDir::toNativeSeparators(kept))) << told.text.toStdString();
        EXPECT_EQ(told.buttons, mbYesNoCancel);
        EXPECT_EQ(files.ProjectFileName, answer == mrCancel ? File("newer.prj") : name);
        if (answer == mrCancel)
            continue;
        EXPECT_EQ(Of<TPfGate>(*board).size(), answer == mrYes ? 3u : 2u);
        EXPECT_EQ(files.Modified(), answer == mrYes);
    }
    ASSERT_TRUE(files.Save());
    EXPECT_FALSE(QFile::exists(kept)) << "the content kept beside the file whole again";
    messages.Clear();
    ASSERT_TRUE(files.OpenProject(name));
    EXPECT_TRUE(messages.Requests().empty());
    EXPECT_EQ(Of<TPfGate>(*board).size(), 3u);
    EXPECT_NE(ReadAll(name), before);
}

TEST_F(ProjectFilesTest, BackupKeepsNameAndHistory)
{
    BuildProject();
    const QString name = File("projekt.prj");
    ASSERT_TRUE(files.SaveProject(name));
    ASSERT_TRUE(files.SaveBackup());
    EXPECT_EQ(files.ProjectFileName, name);
    EXPECT_EQ(files.History[0], name);
    EXPECT_EQ(files.History[1], QString());
    EXPECT_EQ(ReadAll(Ctx().ProgramFolder + QStringLiteral("Backup.prj")), ReadAll(name));

    // A program folder that cannot be written: reported, nothing else changes.
    Ctx().ProgramFolder = File("gone") + u'/';
    messages.Clear();
    EXPECT_FALSE(files.SaveBackup());
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(files.ProjectFileName, name);
    EXPECT_EQ(files.History[0], name);
}

TEST_F(ProjectFilesTest, HistoryKeepsFourProjectsWithoutDuplicates)
{
    files.HistoryIniFile = File("hist.ini");
    const char* names[] = {"a.prj", "b.prj", "A.PRJ", "c.mak", "c.prj", "d.prj", "e.prj"};
    for (const char* n : names)
        files.AddToHistory(QString::fromLatin1(n));
    EXPECT_EQ(files.History[0], QStringLiteral("e.prj"));
    EXPECT_EQ(files.History[1], QStringLiteral("d.prj"));
    EXPECT_EQ(files.History[2], QStringLiteral("c.prj"));
    EXPECT_EQ(files.History[3], QStringLiteral("b.prj"));
    TProjectFiles other;
    other.HistoryIniFile = files.HistoryIniFile;
    other.ReadHistory();
    EXPECT_EQ(other.History, files.History);
}

// Two instances of the program share the list of last projects: a project opened in one stays
// in the list when the other opens one afterwards.
TEST_F(ProjectFilesTest, TheHistoryOfTwoInstancesMergesAsAList)
{
    TProjectFiles first;
    TProjectFiles second;
    first.HistoryIniFile = second.HistoryIniFile = File("hist.ini");
    first.AddToHistory(QStringLiteral("a.prj"));
    second.ReadHistory(); // both started with the same list
    first.AddToHistory(QStringLiteral("x.prj"));
    second.AddToHistory(QStringLiteral("y.prj"));
    second.AddToHistory(QStringLiteral("A.PRJ")); // in the list: the order stays
    const std::array<QString, 4> both = {QStringLiteral("y.prj"), QStringLiteral("x.prj"),
                                         QStringLiteral("a.prj"), QString()};
    EXPECT_EQ(second.History, both);
    first.ReadHistory();
    EXPECT_EQ(first.History, both);
}

TEST_F(ProjectFilesTest, RemovingAComponentDeletesItsElement)
{
    BuildProject();
    TPfLamp* lamp = Of<TPfLamp>(*board).front();
    ASSERT_EQ(window->RootDesign()->Elements.size(), 2u);
    board->RemoveObject(lamp);
    ASSERT_EQ(window->RootDesign()->Elements.size(), 1u);  // the macro's group stays
    EXPECT_EQ(window->RootDesign()->Elements.front(), Of<TMakro>(*board).front()->Design);
}

}  // namespace

// An element whose page the file holds no tab for is not given hundreds of new tabs while the
// file is read: it lands on the file's last tab.
TEST_F(ProjectFilesTest, APageTheFileHoldsNoTabForGoesToTheLastTab)
{
    BuildProject();
    PageTabs(*window)->addTab(QStringLiteral("2"));
    PageTabs(*window)->addTab(QStringLiteral("3"));
    TFP_Element* lamp = window->RootDesign()->Elements.front();
    lamp->SetFrontplattenNR(1997);
    const QString name = File("anlage.prj");
    ASSERT_TRUE(files.SaveProject(name));
    files.NewProject();
    ASSERT_TRUE(files.OpenProject(name));
    EXPECT_EQ(PageTabs(*window)->count(), 3);
    ASSERT_FALSE(window->RootDesign()->Elements.empty());
    for (const TFP_Element* e : window->RootDesign()->Elements)
        EXPECT_LT(e->FrontplattenNR, 3) << qPrintable(e->ElementName);
}

TEST_F(ProjectFilesTest, ANewProjectHasTheFirstPageTabAlone)
{
    BuildProject();
    PageTabs(*window)->addTab(QStringLiteral("2"));
    PageTabs(*window)->addTab(QStringLiteral("3"));
    files.NewProject();
    ASSERT_EQ(PageTabs(*window)->count(), 1);
    EXPECT_EQ(PageTabs(*window)->tabText(0), QStringLiteral("Frontplatte 1"));
}

// A view that only records where it is sent.
class TPfRecordingView : public TBrowserControl {
public:
    TPfRecordingView(QWidget* parent, QStringList& log) : m_widget(new QWidget(parent)), m_log(log) {}
    ~TPfRecordingView() override { delete m_widget; }
    QWidget* Widget() override { return m_widget; }
    void Navigate(const QString& address) override { m_log << address; }
    void Refresh() override { m_log << QStringLiteral("refresh"); }
    void GoForward() override {}
    void GoBack() override {}
    bool Busy() const override { return false; }
    QString LocationURL() const override { return QString(); }
    QString LocationName() const override { return QString(); }
    void SetSilent(bool) override {}

private:
    QWidget* m_widget;
    QStringList& m_log;
};

// A project from elsewhere that publishes always and names a script beside it as the web
// server, a user library beside it whose loading writes a file, and a browser element at a
// loopback address: opening it starts, loads and fetches nothing of it (the web link starts
// only the program's own server), and saving it gives the same bytes back.
TEST_F(ProjectFilesTest, OpeningAReceivedProjectStartsLoadsAndFetchesNothing)
{
    ClassRegistry().RegisterClass<TBTDLL>();
    ClassRegistry().RegisterClass<TBTBrowser>();
    const QString folder = File("received") + u'/';
    QDir().mkpath(folder);
    const QString ran = File("ran");
    const QString script = folder + QStringLiteral("srvx.sh");
    WriteAll(script, QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(ran).toUtf8());
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_USER_LIBRARY), folder + QStringLiteral("libwrites.so")));
    const QString loaded = File("loaded");
    qputenv("TAVRINOL_LOADED_MARKER", loaded.toUtf8());
    const QString own = Ctx().ProgramFolder + QStringLiteral("tvwebserver");
    WriteAll(own, QByteArray());
    QStringList navigations;
    SetBrowserControlFactory([&](QWidget* parent) { return new TPfRecordingView(parent, navigations); });
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
        port = probe.serverPort();
    }
    WebLinkConfig().Port = port;
    WebLinkConfig().FirstRetryMs = 10;
    WebLinkConfig().DataFolder = File("web") + u'/';
    QStringList launches;
    WebLinkConfig().Launch = [&](const QString& program, const QStringList&) {
        launches << program;
        return false;
    };

    auto* dll = Place<TBTDLL>(*board, 100);
    dll->SetInputCount(3);
    dll->SetOutputCount(2);
    dll->LibraryFile = QStringLiteral("libwrites.so");
    auto* browser = Place<TBTBrowser>(*board, 400);
    auto* element = static_cast<TFP_Browser*>(window->RootDesign()->AddElement(QStringLiteral("TFP_Browser")));
    element->ElementName = QStringLiteral("www1");
    element->Component = browser;
    browser->SetLink(element);
    element->HomeURL = element->CurrentURL = QStringLiteral("http://127.0.0.1:%1/logger").arg(port);
    window->SetWebServerPath(QStringLiteral("./srvx.sh"));
    window->SetPublishModeFlag(2);
    const QString name = folder + QStringLiteral("anlage.prj");
    ASSERT_TRUE(files.SaveProject(name));
    const QByteArray bytes = ReadAll(name);
    files.NewProject();
    navigations.clear();

    ASSERT_TRUE(files.OpenProject(name));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launches.isEmpty(); }, 30000));
    EXPECT_EQ(launches, QStringList{own});
    EXPECT_FALSE(QFileInfo::exists(ran));
    EXPECT_FALSE(QFileInfo::exists(loaded));
    // At most the program's own start page, while the element is made before it is read.
    for (const QString& address : navigations)
        EXPECT_TRUE(address.startsWith(QLatin1String("data:"))) << address.toStdString();
    ASSERT_EQ(Of<TBTDLL>(*board).size(), 1u);
    EXPECT_TRUE(Of<TBTDLL>(*board)[0]->WaitsForAgreement());
    EXPECT_EQ(Of<TBTDLL>(*board)[0]->InputCount, 3);
    ASSERT_TRUE(files.SaveProject(name));
    EXPECT_EQ(ReadAll(name), bytes);

    window->StopWebServer();
    ResetWebLinkConfig();
    SetBrowserControlFactory(nullptr);
    qunsetenv("TAVRINOL_LOADED_MARKER");
}
