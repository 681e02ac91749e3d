// The user-library component against the example library the project builds, and against
// libraries of the test's own: pins, calls and their order, texts, user values in the record,
// and libraries that fail to load or lack entry points.
#include "components/text/TextTestSupport.h"
#include "components/ComponentTestSupport.h"
#include "components/file/RegisterFile.h"
#include "components/file/UserLibrary.h"
#include "common/CutControls.h"
#include "components/file/UserLibraryDlg.h"
#include "platform/DynamicLibrary.h"
#include "platform/JudgedFile.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The libraries a test copies, each with bytes of its own at the end (which the loader does
// not read), so that no agreement to another copy counts for it.
QString CopyLibrary(const QString& target, const QByteArray& own)
{
    QFile::remove(target);
    if (!QFile::copy(QStringLiteral(FAKE_USER_LIBRARY), target))
        return QString();
    QFile file(target);
    if (!file.open(QIODevice::Append))
        return QString();
    file.write(own);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    return target;
}

bool Agree(const QString& file)
{
    const TJudgedFile judged = OpenLibraryFile(file);
    EXPECT_TRUE(judged.IsOpen()) << judged.Reason().toStdString();
    return AgreeToUserLibrary(judged);
}

class UserLibraryTest : public TComponentTest<RegisterFileComponents, true> {
protected:
    void SetUp() override
    {
        TComponentTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The example library is the user's own choice.
        Agree(QStringLiteral(EXAMPLE_LIBRARY));
    }
    void TearDown() override
    {
        SetLibraryLoader({});
        qunsetenv("TAVRINOL_LOADED_MARKER");
        TComponentTest::TearDown();
    }
    // A program folder with its settings, a received project's folder and a marker file
    // that the test library writes when it is loaded.
    void MakeFolders()
    {
        Ctx().ProgramFolder = dir.path() + QStringLiteral("/program/");
        QDir().mkpath(Ctx().ProgramFolder + QStringLiteral("Settings"));
        project = dir.path() + QStringLiteral("/received/");
        QDir().mkpath(project);
        QFile::setPermissions(project, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Ctx().ProjectFolder = project;
        marker = dir.path() + QStringLiteral("/loaded");
        qputenv("TAVRINOL_LOADED_MARKER", marker.toUtf8());
    }
    // A component as a project stores it: three inputs (one inverted), two outputs, a user
    // value and the library's name.
    QByteArray Stored(const QString& libraryName)
    {
        auto stored = Create<TBTDLL>();
        stored->SetInputCount(3);
        stored->SetOutputCount(2);
        stored->Inputs[1]->SetInverted(true);
        stored->LibraryFile = libraryName;
        stored->ExtUser.Set(7, 1.5L);
        return Write(*stored);
    }
    std::unique_ptr<TBTDLL> ReadBack(const QByteArray& bytes)
    {
        auto c = Create<TBTDLL>();
        EXPECT_TRUE(Read(*c, bytes));
        return c;
    }
    // A run's start of the components; the boxes it tells come once the start is over.
    void StartRun(const std::vector<TIOBauteil*>& components)
    {
        LoadWaitingLibraries(components, project + QStringLiteral("Anlage.prj"));
        EXPECT_EQ(boxes.Requests().size(), told) << "a question while the run starts";
        QCoreApplication::processEvents();
        told = boxes.Requests().size();
    }

    QTemporaryDir dir;
    QString project;
    QString marker;
    TScopedMessageResponder boxes;
    size_t told = 0;
};

// A library made of the test's functions, by entry-point name.
class TFakeLibrary : public TDynamicLibrary {
public:
    explicit TFakeLibrary(std::map<std::string, void*> symbols) : m_symbols(std::move(symbols)) {}
    void* Symbol(const char* name) const override
    {
        const auto it = m_symbols.find(name);
        return it == m_symbols.end() ? nullptr : it->second;
    }

private:
    std::map<std::string, void*> m_symbols;
};

void UseFake(std::map<std::string, void*> symbols)
{
    SetLibraryLoader([symbols](const QString&, QString*) {
        return std::make_unique<TFakeLibrary>(symbols);
    });
}

template <class F>
void* Fn(F f)
{
    return reinterpret_cast<void*>(f);
}

TEST_F(UserLibraryTest, ExampleLibraryAddsAndWritesText)
{
    auto dll = Create<TBTDLL>();
    dll->SetNumber(3);
    ASSERT_TRUE(dll->Load(QStringLiteral(EXAMPLE_LIBRARY))) << qPrintable(dll->Library.Error());
    EXPECT_EQ(PinNames(dll->Inputs), QStringList({"A", "B"}));
    EXPECT_EQ(PinNames(dll->Outputs), QStringList({"$TXT", "SUM"}));  // "SUM" on top
    TTextInputs in(*dll);
    in.SetAll({"n:1.25", "-"});  // an open input arrives as 5.0
    dll->SimReset();
    dll->Calculate();
    dll->Calculate();
    EXPECT_EQ(OutputsFromTop(*dll), QStringList({"6.25", "step 2 of DLL3"}));
    EXPECT_EQ(dll->ExtUser[0], 2.0L);  // kept from the standard call
    // A second component of the same library sees its own number.
    auto other = Create<TBTDLL>();
    other->SetNumber(4);
    ASSERT_TRUE(other->Load(QStringLiteral(EXAMPLE_LIBRARY)));
    other->SimReset();
    other->Calculate();
    EXPECT_EQ(OutFromTop(*other, 1), QStringLiteral("step 1 of DLL4"));
}

TEST_F(UserLibraryTest, AFailedLoadLeavesNoPinsAndSaysWhy)
{
    auto dll = Create<TBTDLL>();
    EXPECT_FALSE(dll->Load(QStringLiteral("/nonexistent/libnothing.so")));
    EXPECT_EQ(dll->InputCount, 0);
    EXPECT_EQ(dll->OutputCount, 0);
    EXPECT_TRUE(dll->Library.Error().contains(QStringLiteral("libnothing.so")));
    dll->SimReset();
    dll->Calculate();  // nothing to call, no fault
    dll->SimEnd();

    // Chosen in the dialog: the dialog lists the reason, OK reports it in a message.
    TScopedDialogResponder dialogs;
    QString listed;
    dialogs.Answer([&](QDialog& d) {
        auto& dlg = static_cast<TDLLDlg&>(d);
        listed = dlg.Functions->toPlainText();
        return int(mrOk);
    });
    QStringList messages;
    SetMessageResponder([&](const TMessageRequest& r) {
        messages << r.text;
        return int(mrOk);
    });
    dll->LibraryFile = QStringLiteral("/nonexistent/libnothing.so");
    dll->EditProperties();
    SetMessageResponder({});
    EXPECT_TRUE(listed.startsWith(QStringLiteral("Die Bibliothek kann nicht geladen werden")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], dll->Library.Error());
}

// A library a project names is never loaded while the project is read, not even one the user
// agreed to: the component keeps the stored pins and values and writes them back unchanged,
// and its dialog loads no file the user did not agree to. A run's start does not ask: a library
// the user did not agree to is told once the run is going, naming the file it would load (the
// link's target), and the run goes on without it. Agreed to (chosen in the dialog), it is
// loaded at the next start with the stored values; once its content or its mode changed it is
// told again. A compiled program loads the one beside it unasked.
TEST_F(UserLibraryTest, ALibraryLoadsOnlyAtARunsStartOnceTheUserAgreedToTheFile)
{
    MakeFolders();
    const QString library = CopyLibrary(project + QStringLiteral("libwrites.so"), "first");
    ASSERT_FALSE(library.isEmpty());
    ASSERT_TRUE(QFile::link(library, project + QStringLiteral("link.so")));
    const QByteArray bytes = Stored(QStringLiteral("link.so"));  // found beside the project

    auto dll = ReadBack(bytes);
    EXPECT_TRUE(dll->WaitsForAgreement());
    EXPECT_EQ(dll->InputCount, 3);
    EXPECT_EQ(dll->OutputCount, 2);
    EXPECT_EQ(dll->ExtUser[7], 1.5L);
    EXPECT_EQ(Write(*dll), bytes);
    EXPECT_TRUE(dll->GetHint().endsWith(dll->WaitingText()));
    {
        TDLLDlg dlg(*dll);
        EXPECT_TRUE(dlg.Functions->toPlainText().contains(QStringLiteral("wird nicht geladen")))
            << dlg.Functions->toPlainText().toStdString();
    }
    StartRun({dll.get()});
    EXPECT_FALSE(QFileInfo::exists(marker)) << "loaded without the user's agreement";
    ASSERT_EQ(boxes.Requests().size(), 1u);
    const TMessageRequest box = boxes.Requests()[0];
    EXPECT_EQ(box.buttons, mbOK);
    EXPECT_TRUE(box.text.contains(QStringLiteral("\"") + library + u'"') && box.text.contains(dll->Designator() + u':')
                && box.text.contains(QStringLiteral("Anlage.prj")) && !box.text.contains(QStringLiteral("link.so")))
        << box.text.toStdString();
    EXPECT_TRUE(dll->WaitsForAgreement());
    EXPECT_TRUE(dll->GetHint().endsWith(dll->WaitingText()));
    dll->SimReset();
    dll->Calculate();
    dll->SimEnd();
    StartRun({dll.get()});
    EXPECT_EQ(boxes.Requests().size(), 1u) << "told once for the project as read";
    EXPECT_EQ(Write(*dll), bytes);

    Agree(library);
    auto agreed = ReadBack(bytes);
    auto twin = ReadBack(bytes);
    EXPECT_FALSE(QFileInfo::exists(marker)) << "reading loaded an agreed library";
    StartRun({agreed.get(), twin.get()});
    EXPECT_TRUE(QFileInfo::exists(marker));
    EXPECT_EQ(boxes.Requests().size(), 1u);
    for (TBTDLL* c : {agreed.get(), twin.get()}) {
        EXPECT_FALSE(c->WaitsForAgreement());
        EXPECT_TRUE(c->Library.Has(TUserLibrary::NumInputs));
        EXPECT_EQ(c->InputCount, 3);
        EXPECT_EQ(c->ExtUser[7], 1.5L);
    }

    // Changed since the agreement: another content, or a mode that lets others write it.
    const struct {
        const char* what;
        std::function<void()> change;
        const char* told;
    } changes[] = {
        {"content", [&] { CopyLibrary(library, "second"); }, "hat sich geändert"},
        {"mode", [&] { CopyLibrary(library, "first");
                       QFile::setPermissions(library, QFile::permissions(library) | QFileDevice::WriteOther); },
         "Andere Benutzer können"},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        change.change();
        QFile::remove(marker);
        auto changed = ReadBack(bytes);
        StartRun({changed.get()});
        EXPECT_FALSE(QFileInfo::exists(marker));
        EXPECT_TRUE(changed->WaitsForAgreement());
        ASSERT_FALSE(boxes.Requests().empty());
        EXPECT_TRUE(boxes.Requests().back().text.contains(QString::fromUtf8(change.told)))
            << boxes.Requests().back().text.toStdString();
    }

    Ctx().RuntimeMode = true;
    CopyLibrary(Ctx().ProgramFolder + QStringLiteral("link.so"), "compiled");  // as its compile put it
    auto compiled = ReadBack(bytes);
    EXPECT_TRUE(compiled->WaitsForAgreement());
    StartRun({compiled.get()});
    EXPECT_FALSE(compiled->WaitsForAgreement());
    EXPECT_TRUE(compiled->Library.Has(TUserLibrary::NumInputs));
}

// A library refused for its folder is named by the file, the link it was reached by and the
// folder, with what makes the folder unsafe and what the user can do.
TEST_F(UserLibraryTest, ALibraryRefusedForItsFolderIsNamedByFileLinkAndFolder)
{
    MakeFolders();
    const QString open = dir.path() + QStringLiteral("/open");
    QDir().mkpath(open);
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    const QString library = CopyLibrary(open + QStringLiteral("/lib.so"), "open");
    ASSERT_TRUE(QFile::link(library, project + QStringLiteral("link.so")));
    auto dll = ReadBack(Stored(QStringLiteral("link.so")));
    StartRun({dll.get()});
    EXPECT_FALSE(QFileInfo::exists(marker));
    ASSERT_EQ(boxes.Requests().size(), 1u);
    const QString text = boxes.Requests()[0].text;
    for (const QString& part : {QStringLiteral("Datei \"%1\"").arg(library),
                                QStringLiteral("erreicht über \"%1link.so\"").arg(project),
                                QStringLiteral("im Ordner \"%1\"").arg(open),
                                QStringLiteral("Schreibrecht für alle Benutzer"),
                                QStringLiteral("chmod o-w \\\n\"%1\"").arg(open)})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
}

// The bytes this process has read so far (by read and its kin).
qint64 BytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A run's start reads a library's content only where its owner, mode, size and times match an
// agreement, and then once however many components name it; what no library can be (4 GB that
// take no disk space, with or without a library's head) is refused after its first bytes, with
// why.
TEST_F(UserLibraryTest, AStartReadsALibraryOnceAndOnlyWhereAnAgreementMayBeIt)
{
    MakeFolders();
    const qint64 mb = qint64(1) << 20;
    const QString agreed = CopyLibrary(project + QStringLiteral("agreed.so"), QByteArray(int(8 * mb), 'x'));
    const QString touched = CopyLibrary(project + QStringLiteral("touched.so"), QByteArray(int(8 * mb), 't'));
    const QString huge = CopyLibrary(project + QStringLiteral("huge.so"), "huge");
    const QString zeros = project + QStringLiteral("zeros.so");
    for (const QString& sparse : {huge, zeros}) {
        QFile file(sparse);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(4096 * mb));
    }
    Agree(agreed);
    Agree(touched);
    const QDateTime later = QFileInfo(touched).lastModified().addSecs(1);
    {
        QFile file(touched);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(later, QFileDevice::FileModificationTime));
    }
    const struct {
        const char* name;
        bool loads;
        const char* told;
        qint64 atLeast, below;  // the bytes the start reads
    } cases[] = {
        {"agreed.so", true, "", 8 * mb, 16 * mb},
        {"touched.so", false, "hat sich geändert", 0, mb},
        {"huge.so", false, "ist mit 4096 MB zu groß für eine Bibliothek", 0, mb},
        {"zeros.so", false, "ist keine gemeinsame Bibliothek (ELF)", 0, mb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = Stored(project + QString::fromLatin1(c.name));
        std::vector<std::unique_ptr<TBTDLL>> three;
        for (int i = 0; i < 3; ++i)
            three.push_back(ReadBack(bytes));
        const size_t boxesBefore = boxes.Requests().size();
        const qint64 before = BytesRead();
        StartRun({three[0].get(), three[1].get(), three[2].get()});
        const qint64 read = BytesRead() - before;
        EXPECT_GE(read, c.atLeast);
        EXPECT_LT(read, c.below);
        for (const auto& dll : three)
            EXPECT_EQ(dll->WaitsForAgreement(), !c.loads);
        const QString told = boxes.Requests().size() > boxesBefore ? boxes.Requests().back().text : QString();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << told.toStdString();
    }
}

// An agreement the settings kept before they held a file's size and times still counts for the
// file at the place agreed to, as it is.
TEST_F(UserLibraryTest, AnAgreementKeptBeforeSizesAndTimesStillCounts)
{
    MakeFolders();
    const QString library = CopyLibrary(project + QStringLiteral("old.so"), "old");
    QFile file(library);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
    file.close();
    QFile ini(Ctx().ProgramFolder + QStringLiteral("Settings/LIBRARIES.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[UserLibraries]\r\nFile1=" + hash + ' ' + QByteArray::number(::geteuid()) + " 644 "
              + QUrl::toPercentEncoding(QFileInfo(library).canonicalFilePath(), "/") + "\r\n");
    ini.close();
    auto dll = ReadBack(Stored(library));
    StartRun({dll.get()});
    EXPECT_FALSE(dll->WaitsForAgreement());
    EXPECT_TRUE(QFileInfo::exists(marker));
}

// A compiled program loads only the library its compile put beside it: not one the project
// names elsewhere (a library the user declined to copy, stored as "../libz.so" or by its full
// path), nor one a link beside it leads to.
TEST_F(UserLibraryTest, ACompiledProgramLoadsOnlyTheLibraryBesideIt)
{
    MakeFolders();
    const QString outside = CopyLibrary(dir.path() + QStringLiteral("/libz.so"), "outside");
    Agree(outside);
    Ctx().RuntimeMode = true;
    // Started by its compile, the compiled program runs in its own folder.
    const QString current = QDir::currentPath();
    const auto back = qScopeGuard([&] { QDir::setCurrent(current); });
    QDir::setCurrent(Ctx().ProgramFolder);
    for (const QString& stored : {outside, QStringLiteral("../libz.so")}) {
        SCOPED_TRACE(stored.toStdString());
        auto dll = ReadBack(Stored(stored));
        StartRun({dll.get()});
        EXPECT_TRUE(dll->WaitsForAgreement());
        EXPECT_FALSE(QFileInfo::exists(marker));
    }
    const QString beside = Ctx().ProgramFolder + QStringLiteral("libz.so");
    ASSERT_TRUE(QFile::link(outside, beside));
    auto linked = ReadBack(Stored(outside));
    StartRun({linked.get()});
    EXPECT_TRUE(linked->WaitsForAgreement());
    EXPECT_FALSE(QFileInfo::exists(marker));
    QFile::remove(beside);
    CopyLibrary(beside, "beside");
    // Larger than a library read for an agreement may be: the compiled program reads none of it.
    ASSERT_TRUE(QFile::resize(beside, qint64(80) << 20));
    auto compiled = ReadBack(Stored(QStringLiteral("../libz.so")));
    StartRun({compiled.get()});
    EXPECT_FALSE(compiled->WaitsForAgreement());
    EXPECT_TRUE(QFileInfo::exists(marker));
}

// The agreement is to a file, not to its name: while another user swaps the name between the
// library agreed to, another library and a folder, a run's start loads the agreed one or
// nothing, never the other.
TEST_F(UserLibraryTest, ANameSwappedBetweenFilesLoadsOnlyTheAgreedLibrary)
{
    MakeFolders();
    qunsetenv("TAVRINOL_LOADED_MARKER");
    const QString good = CopyLibrary(project + QStringLiteral("good.so"), "good");
    const QString evil = CopyLibrary(project + QStringLiteral("evil.so"), "evil");
    ASSERT_TRUE(QDir().mkpath(project + QStringLiteral("folder")));
    Agree(good);
    // Held here, so that only another library's loading writes the marker.
    void* held = dlopen(QFile::encodeName(good).constData(), RTLD_NOW);
    ASSERT_NE(held, nullptr);
    qputenv("TAVRINOL_LOADED_MARKER", marker.toUtf8());
    const QString name = project + QStringLiteral("lib.so");
    const QByteArray bytes = Stored(name);
    std::atomic<bool> stop{false};
    std::unique_ptr<QThread> swapper(QThread::create([&] {
        const QByteArray targets[] = {QFile::encodeName(good), QFile::encodeName(evil),
                                      QFile::encodeName(project + QStringLiteral("folder"))};
        const QByteArray link = QFile::encodeName(name);
        const QByteArray spare = link + ".new";
        for (size_t k = 0; !stop; ++k) {
            ::unlink(spare.constData());
            if (::symlink(targets[k % 3].constData(), spare.constData()) == 0)
                ::rename(spare.constData(), link.constData());
        }
    }));
    swapper->start();
    int loaded = 0;
    for (int i = 0; i < 150; ++i) {
        auto dll = ReadBack(bytes);
        LoadWaitingLibraries({dll.get()}, QString());
        loaded += dll->WaitsForAgreement() ? 0 : 1;
    }
    stop = true;
    swapper->wait();
    QCoreApplication::processEvents();
    dlclose(held);
    EXPECT_FALSE(QFileInfo::exists(marker)) << "the other library was loaded";
    EXPECT_GT(loaded, 0);
}

// A stored name with NUL or another control character loads nothing, not even the file its
// first part names, and the user is told why.
TEST_F(UserLibraryTest, ANameWithAControlCharacterLoadsNothing)
{
    MakeFolders();
    QDir().mkpath(Ctx().ProgramFolder + QStringLiteral("Data"));
    const QString library = CopyLibrary(Ctx().ProgramFolder + QStringLiteral("Data/evil.so"), "cut");
    Agree(library);
    const QByteArray bytes = Stored(library + QChar(0));
    auto dll = ReadBack(bytes);
    StartRun({dll.get()});
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_TRUE(dll->WaitsForAgreement());
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_TRUE(boxes.Requests()[0].text.contains(QStringLiteral("evil.so\\x00\" enthält ein Steuerzeichen")))
        << boxes.Requests()[0].text.toStdString();
    Ctx().RuntimeMode = true;
    auto compiled = ReadBack(bytes);
    StartRun({compiled.get()});
    EXPECT_FALSE(QFileInfo::exists(marker));
}

uint8_t Three()
{
    return 3;
}
uint8_t FiveEx(TvExtended*)
{
    return 5;
}
uint8_t Many(void)
{
    return 200;
}
void LongName(int32_t channel, char* name)
{
    // A length-prefixed name of 12 characters.
    const char text[] = "\x0c" "ChannelNameX";
    memcpy(name, text, sizeof text);
    name[12] = char('0' + channel);
}
void BigText(TvExtended*, TvExtended* out, TvExtended*, char** texts)
{
    TvSetExtended(out, 0, 1.0L);
    memset(texts[0], 'x', 1000);  // a full buffer: the terminator stays the component's
    texts[0][1000] = 0;
}
std::vector<std::string> g_calls;
void ExtCalc(TvExtended*, TvExtended* out, TvExtended* user)
{
    g_calls.push_back("Calculate");
    TvSetExtended(out, 0, 1.0L);
    TvSetExtended(user, 5, 7.0L);
}
// A library that knows only the layout: element i of an 80-bit array at byte offset 10 * i.
long double RawGet(const void* array, int i)
{
    long double value = 0;
    memcpy(&value, static_cast<const uint8_t*>(array) + 10 * i, 10);
    return value;
}
void RawSet(void* array, int i, long double value)
{
    memcpy(static_cast<uint8_t*>(array) + 10 * i, &value, 10);
}
void PackedCalc(TvExtended* in, TvExtended* out, TvExtended* user)
{
    for (int j = 0; j < 3; ++j)
        RawSet(out, j, RawGet(in, j) * 2 + RawGet(user, 100));
    RawSet(user, 5, RawGet(user, 5) + 0.5L);
}
void DblCalc(double* in, double* out, double* user)
{
    g_calls.push_back("CCalculate");
    out[0] = in[0] + user[5];
}

int g_initialised = 0;
void CountInitialisation(TvExtended*, TvExtended*)
{
    ++g_initialised;
}
void ConfigureThird(double* user)
{
    user[3] = 7;
}

// The dialog's OK loads the library anew, so that one rebuilt under the same name is taken, and
// takes what the library's C settings routine set; Cancel leaves the user values as they were.
// In a run the library goes on as it stands (loaded anew it would start afresh), and what the
// routine sets is taken at once: the steps while the dialog stands copy the user values over
// the routine's copy.
TEST_F(UserLibraryTest, TheDialogLoadsTheLibraryAnewOutsideARunOnly)
{
    UseFake({{"NumInputs", Fn(&Three)}, {"NumOutputs", Fn(&Three)},
             {"InitValues", Fn(&CountInitialisation)}, {"CConfigure", Fn(&ConfigureThird)},
             {"CCalculate", Fn(&DblCalc)}});
    const struct {
        bool running;
        int answer;
        int initialisations;
        long double configured;
    } cases[] = {{false, mrOk, 2, 7}, {false, mrCancel, 1, 0}, {true, mrOk, 1, 7}, {true, mrCancel, 1, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.running ? "in a run, " : "") << "answer " << c.answer);
        g_initialised = 0;
        auto dll = Create<TBTDLL>();
        ASSERT_TRUE(dll->Load(QStringLiteral("fake")));
        Ctx().SimRunning = c.running;
        TScopedDialogResponder dialogs;
        dialogs.Answer([&](QDialog& d) {
            static_cast<TDLLDlg&>(d).ConfigureBtn->click();
            if (c.running) {
                dll->Calculate();
                dll->Calculate();
            }
            return c.answer;
        });
        EXPECT_EQ(dll->EditProperties(), c.answer);
        Ctx().SimRunning = false;
        EXPECT_EQ(g_initialised, c.initialisations);
        EXPECT_EQ(dll->ExtUser[3], c.configured);
    }
}

TEST_F(UserLibraryTest, PinCountsAndNamesFromTheLibrary)
{
    UseFake({{"NumInputs", Fn(&Three)}, {"_NumInputsEx", Fn(&FiveEx)}, {"NumOutputs", Fn(&Many)},
             {"InputName", Fn(&LongName)}});
    auto dll = Create<TBTDLL>();
    ASSERT_TRUE(dll->Load(QStringLiteral("fake")));
    EXPECT_EQ(dll->InputCount, 5);     // the later count wins, found under "_" too
    EXPECT_EQ(dll->OutputCount, 101);  // no more than the arrays hold
    EXPECT_EQ(dll->Inputs[4]->Name(), QStringLiteral("ChannelNam"));
    EXPECT_EQ(dll->Outputs[0]->Name(), QStringLiteral("A0"));  // no name functions
}

TEST_F(UserLibraryTest, BothCalculationsRunInOrderAndTheStandardOneWins)
{
    UseFake({{"NumInputs", Fn(&Three)}, {"NumOutputs", Fn(&Three)}, {"Calculate", Fn(&ExtCalc)},
             {"CCalculate", Fn(&DblCalc)}});
    auto dll = Create<TBTDLL>();
    ASSERT_TRUE(dll->Load(QStringLiteral("fake")));
    TTextInputs in(*dll);
    in.SetAll({"n:2", "n:0", "n:0"});
    g_calls.clear();
    dll->SimReset();
    dll->Calculate();
    EXPECT_EQ(g_calls, std::vector<std::string>({"Calculate", "CCalculate"}));
    EXPECT_EQ(OutFromTop(*dll, 0), QStringLiteral("9"));  // 2 + the user value set before
}

// The 80-bit arrays are packed 10 bytes apart both ways: inputs and the component's number in,
// outputs and user values back.
TEST_F(UserLibraryTest, ExtendedArraysArePackedTenBytesApart)
{
    UseFake({{"NumInputs", Fn(&Three)}, {"NumOutputs", Fn(&Three)}, {"Calculate", Fn(&PackedCalc)}});
    auto dll = Create<TBTDLL>();
    dll->SetNumber(7);
    ASSERT_TRUE(dll->Load(QStringLiteral("fake")));
    dll->ExtUser.Set(5, 1.0L);
    TTextInputs in(*dll);
    in.SetAll({"n:1", "n:2.5", "n:-3"});
    dll->SimReset();
    dll->Calculate();
    EXPECT_EQ(OutputsFromTop(*dll), QStringList({"9", "12", "1"}));
    EXPECT_EQ(dll->ExtUser[5], 1.5L);
}

TEST_F(UserLibraryTest, TextsAreCutToTheirBuffers)
{
    UseFake({{"NumInputs", Fn(&Three)}, {"NumOutputs", Fn(&Three)},
             {"CalculateEx", Fn(&BigText)}});
    auto dll = Create<TBTDLL>();
    ASSERT_TRUE(dll->Load(QStringLiteral("fake")));
    TTextInputs in(*dll);
    in.SetAll({"t:short", "t:" + QString(3000, QLatin1Char('y')), "t:third"});
    dll->SimReset();
    dll->Calculate();
    auto text = [&](int k) { return dll->Outputs[size_t(2 - k)]->GetPinText(); };  // from the top
    EXPECT_EQ(text(0), QString(1000, QLatin1Char('x')));
    EXPECT_EQ(text(1), QString(1000, QLatin1Char('y')));  // the input's text, cut
    EXPECT_EQ(text(2), QStringLiteral("third"));
}

TEST_F(UserLibraryTest, MissingEntryPointsAreSkippedAndNoneAtAllIsRefused)
{
    UseFake({{"NumOutputs", Fn(&Three)}});
    auto dll = Create<TBTDLL>();
    ASSERT_TRUE(dll->Load(QStringLiteral("fake")));
    EXPECT_EQ(dll->InputCount, 0);
    dll->SimReset();
    dll->Calculate();
    dll->SimEnd();
    UseFake({});
    EXPECT_FALSE(dll->Load(QStringLiteral("fake")));
    EXPECT_FALSE(dll->Library.Error().isEmpty());
    EXPECT_EQ(dll->OutputCount, 0);
}

TEST_F(UserLibraryTest, UserValuesSurviveTheRecord)
{
    auto dll = Create<TBTDLL>();
    ASSERT_TRUE(dll->Load(QStringLiteral(EXAMPLE_LIBRARY)));
    dll->ExtUser.Set(7, 1.5L);
    dll->ExtUser.Set(1, 4.0L);
    auto copy = Create<TBTDLL>();
    ASSERT_TRUE(Read(*copy, Write(*dll)));
    EXPECT_EQ(copy->LibraryFile, dll->LibraryFile);
    EXPECT_EQ(copy->ExtUser[7], 1.5L);
    EXPECT_EQ(copy->DblUser[7], 1.5);
    EXPECT_EQ(copy->InputCount, 2);
    // A record of data version 4 ends after the file name; the user values stay as the
    // library's initialisation set them.
    dll->DataVersion = 4;
    QByteArray old = Write(*dll);
    old.chop(101 * 11);  // the extended values, tag and 10 bytes each
    auto older = Create<TBTDLL>();
    older->ExtUser.Set(7, 3.0L);
    ASSERT_TRUE(Read(*older, old));
    EXPECT_EQ(older->ExtUser[7], 3.0L);
    EXPECT_EQ(older->DataVersion, 5);
}

TEST_F(UserLibraryTest, DialogListsTheExportsAndConfigures)
{
    Ctx().CurrentLanguage = 1;
    auto dll = Create<TBTDLL>();
    dll->LibraryFile = QStringLiteral(EXAMPLE_LIBRARY);
    TDLLDlg dlg(*dll);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("DLL import"));
    EXPECT_EQ(dlg.Functions->toPlainText(),
              QStringLiteral("NumInputs = 2\nNumOutputs = 2\nGetInputName\nGetOutputName\n"
                             "SimStart\nCCalculateEx\nConfigure"));
    ASSERT_TRUE(dlg.ConfigureBtn->isEnabled());
    dlg.ConfigureBtn->click();
    EXPECT_EQ(dll->ExtUser[1], 1.0L);
    dlg.FileName.clear();
    dlg.Refresh();
    EXPECT_EQ(dlg.FileLabel->text(), QStringLiteral("No DLL file loaded."));
    EXPECT_EQ(dlg.Functions->toPlainText(), QStringLiteral("No functions imported."));
    EXPECT_FALSE(dlg.ConfigureBtn->isEnabled());
}

// The dialog is as large as its controls need, in each language's texts and also with a font
// twice the usual size (a fixed size of its own would cut them there), and without a library
// both places say so in each language.
TEST_F(UserLibraryTest, DialogHasRoomForItsControlsInEveryLanguage)
{
    auto dll = Create<TBTDLL>();
    const QFont usual = QApplication::font();
    QFont large = usual;
    large.setPointSizeF(std::max(usual.pointSizeF(), 9.0) * 2);
    for (const QFont& font : {usual, large}) {
        QApplication::setFont(font);
        for (const int language : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "language " << language << ", "
                                            << font.pointSizeF() << " pt");
            Ctx().CurrentLanguage = language;
            TDLLDlg dlg(*dll);
            dlg.show();
            EXPECT_EQ(CutControls(dlg).join(QLatin1Char('\n')).toStdString(), "");
            EXPECT_FALSE(dlg.FileLabel->text().isEmpty());
            EXPECT_FALSE(dlg.Functions->toPlainText().isEmpty());
        }
    }
    QApplication::setFont(usual);
}

} // namespace
