// Measurement recorder and sampler files byte for byte, what a failed write leaves behind,
// and the byte and line file components.
#include "components/text/TextTestSupport.h"
#include "common/FullDisk.h"
#include "common/StrangersLink.h"
#include "components/ComponentTestSupport.h"
#include "components/file/FileComponents.h"
#include "components/file/MeasurementRecorder.h"
#include "components/file/RegisterFile.h"
#include "components/file/Sampler.h"
#include "platform/FileIO.h"
#include "platform/JudgedFile.h"
#include "platform/Locale.h"
#include "platform/LocaleFormats.h"
#include "platform/MessageBox.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include <cerrno>
#include <memory>
#include <tuple>
#include <vector>

namespace {

QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs in a program folder of its own, on a fake clock.
class FileComponentsTest : public TTimedComponentTest<RegisterFileComponents, true> {
protected:
    void SetUp() override
    {
        TTimedComponentTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        Ctx().ProgramFolder = dir.path() + QLatin1Char('/');
        QDir(dir.path()).mkpath(QStringLiteral("Data"));
    }
    QString Data(const QString& name) const { return dir.path() + QStringLiteral("/Data/") + name; }

    QTemporaryDir dir;
};

// Channel values and a falling "|Add".
void Record(TIOBauteil& rec, TTextInputs& in, const QStringList& channels)
{
    const int n = int(channels.size());
    in.SetAll(channels);
    in.Set(n, QStringLiteral("n:5"));
    rec.Calculate();
    in.Set(n, QStringLiteral("n:0"));
    rec.Calculate();
}

TEST_F(FileComponentsTest, RecorderWritesItsLinesByteForByte)
{
    SetDecimalSeparatorForTesting(u'.');
    const auto separator = qScopeGuard([] { SetDecimalSeparatorForTesting(QChar()); });
    const TScopedLocaleFormats german(QStringLiteral("de_DE"));
    auto rec = Create<TBTMesswertRecorder>();
    rec->SetInputCount(4);
    rec->Formats[1].Options = TFormatOptions{TFormatOption::Unformatted};
    rec->RecordDate = true;
    TTextInputs in(*rec);
    in.Set(3, QStringLiteral("-"));  // "/RST" open
    rec->SimReset();
    EXPECT_EQ(Contents(Data(QStringLiteral("Datei.TXT"))), QByteArray());
    Record(*rec, in, {"n:1.5", "t:a;b"});
    clock.clock.AdvanceSeconds(61.0);
    Record(*rec, in, {"n:-12.345", "t:Grüße"});
    // A rising edge and a steady "|Add" write nothing.
    in.Set(2, QStringLiteral("n:5"));
    rec->Calculate();
    rec->Calculate();
    const QByteArray date = "01.01.2026"; // the short date format of the locale in use
    const QByteArray expected = " 0001.50;a;b;00:00:00;" + date + "\r\n"
                                + "-0012.35;Gr\xFC\xDF" "e;00:01:01;" + date + "\r\n";
    EXPECT_EQ(Contents(Data(QStringLiteral("Datei.TXT"))), expected);
}

TEST_F(FileComponentsTest, RecorderNumbersItsFilesAndStaysInTheDataFolder)
{
    auto rec = Create<TBTMesswertRecorder>();
    rec->Overwrite = false;
    rec->FilePrefix = QStringLiteral("../../Run");
    const QString stem = Data(QStringLiteral(".._.._Run"));
    Put(stem + QStringLiteral("1.TXT"), "one");
    Put(stem + QStringLiteral("2.TXT"), "two");
    rec->SimReset();
    EXPECT_EQ(rec->FileName, stem + QStringLiteral("3.TXT"));
    TTextInputs in(*rec);
    in.SetAll({"n:1", "n:5", "n:5"});
    rec->Calculate();
    in.Set(2, QStringLiteral("n:0"));  // falling "/RST" moves on
    rec->Calculate();
    EXPECT_EQ(rec->FileName, stem + QStringLiteral("4.TXT"));
    EXPECT_EQ(Contents(stem + QStringLiteral("1.TXT")), QByteArray("one"));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/../Run.TXT")));
}

TEST_F(FileComponentsTest, RecorderKeepsWholeLinesWhenTheDiskIsFull)
{
    TFullDisk disk;
    if (!disk.Mount(64))
        GTEST_SKIP() << "no tmpfs";
    Ctx().ProgramFolder = disk.Path(QString()) + QLatin1Char('/');
    auto rec = Create<TBTMesswertRecorder>();
    rec->RecordTime = false;
    rec->Formats[0].Options = TFormatOptions{TFormatOption::Unformatted};
    TTextInputs in(*rec);
    in.Set(2, QStringLiteral("-"));
    rec->SimReset();
    Record(*rec, in, {"n:1"});
    const QByteArray before = Contents(rec->FileName);
    disk.Fill();
    TScopedMessageResponder messages;
    for (int k = 0; k < 50; ++k)
        Record(*rec, in, {"t:" + QString(200, QLatin1Char('x'))});
    const QByteArray after = Contents(rec->FileName);
    EXPECT_TRUE(after.startsWith(before));
    EXPECT_EQ((after.size() - before.size()) % 202, 0);  // whole lines only
    EXPECT_LT(after.size(), before.size() + 50 * 202);
    // Told once, after the step, naming the file; told again in the next run.
    EXPECT_TRUE(messages.Requests().empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("Datei.TXT")));
    EXPECT_EQ(messages.Requests()[0].type, mtWarning);
    rec->SimReset();  // empties the file, which frees its room
    disk.Fill();
    Record(*rec, in, {"t:" + QString(200, QLatin1Char('x'))});
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.Requests().size(), 2u);
}

// Within a run a file is written only into the file the run's first write of it made: one moved
// under its name meanwhile (a member's in a group's folder) gets none of the recorder's lines, nor
// is one made where the file went; the person is told once, after the step, naming the file and
// whose the one there is. Another recorder of the run writing the same file is no other file. The
// next run starts its file anew.
TEST_F(FileComponentsTest, RecorderWritesOnlyIntoTheFileItsRunMade)
{
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "the file removed" : "another file moved there");
        std::vector<std::unique_ptr<TBTMesswertRecorder>> recorders;
        std::vector<std::unique_ptr<TTextInputs>> inputs;
        for (int k = 0; k < 2; ++k) {
            recorders.push_back(Create<TBTMesswertRecorder>());
            recorders.back()->RecordTime = false;
            recorders.back()->Formats[0].Options = TFormatOptions{TFormatOption::Unformatted};
            inputs.push_back(std::make_unique<TTextInputs>(*recorders.back()));
            inputs.back()->Set(2, QStringLiteral("-"));
        }
        for (auto& rec : recorders)
            rec->SimReset();
        Record(*recorders[0], *inputs[0], {"t:a"});
        Record(*recorders[1], *inputs[1], {"t:b"});
        const QString file = recorders[0]->FileName;
        ASSERT_EQ(Contents(file), QByteArray("a\r\nb\r\n"));
        if (removed) {
            ASSERT_TRUE(QFile::remove(file));
        } else {
            Put(Data(QStringLiteral("other.TXT")), "other's\n");
            ASSERT_EQ(::rename(QFile::encodeName(Data(QStringLiteral("other.TXT"))).constData(), QFile::encodeName(file).constData()), 0);
        }
        TScopedMessageResponder messages;
        Ctx().CurrentLanguage = 1;
        Record(*recorders[0], *inputs[0], {"t:c"});
        Record(*recorders[0], *inputs[0], {"t:d"});
        EXPECT_EQ(Contents(file), removed ? QByteArray("<missing>") : QByteArray("other's\n"));
        QCoreApplication::processEvents();
        ASSERT_EQ(messages.Requests().size(), 1u);
        const QString told = messages.Requests()[0].text;
        EXPECT_TRUE(told.contains(QDir::toNativeSeparators(file))) << told.toStdString();
        EXPECT_TRUE(told.contains(removed ? QStringLiteral("moved or removed") : QStringLiteral("belongs to ") + UserName(::geteuid())))
            << told.toStdString();
        Ctx().CurrentLanguage = 0;
        recorders[0]->SimReset();
        Record(*recorders[0], *inputs[0], {"t:e"});
        EXPECT_EQ(Contents(file), QByteArray("e\r\n"));
    }
}

// A line that fits the disk only in part is cut back, and the message gives the system's
// reason, not an unknown error.
TEST_F(FileComponentsTest, RecorderTellsWhyALineWasLost)
{
    TFullDisk disk;
    if (!disk.Mount(64))
        GTEST_SKIP() << "no tmpfs";
    Ctx().ProgramFolder = disk.Path(QString()) + QLatin1Char('/');
    auto rec = Create<TBTMesswertRecorder>();
    rec->RecordTime = false;
    rec->Formats[0].Options = TFormatOptions{TFormatOption::Unformatted};
    TTextInputs in(*rec);
    in.Set(2, QStringLiteral("-"));
    rec->SimReset();
    disk.Fill();
    QFile probe(disk.Path(QStringLiteral("probe")));
    ASSERT_TRUE(probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    ASSERT_LT(probe.write("x", 1), 1);
    probe.close();
    // The system's reason, in the program's language.
    const QString reason = SystemErrorText(ENOSPC);
    // One page free: a line of two pages is written in part before the disk is full.
    const QString filler = disk.Path(QStringLiteral(".filler"));
    QFile::resize(filler, QFileInfo(filler).size() - 4096);
    TScopedMessageResponder messages;
    Record(*rec, in, {"t:" + QString(8000, QLatin1Char('x'))});
    EXPECT_EQ(Contents(rec->FileName), QByteArray());
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(u'(' + reason + u')'))
        << messages.Requests()[0].text.toStdString();
}

// A byte writer on a full disk keeps every byte that fit, loses the rest and says so once.
TEST_F(FileComponentsTest, ByteWriterOnAFullDiskKeepsWhatFitAndTellsOnce)
{
    TFullDisk disk;
    if (!disk.Mount(64))
        GTEST_SKIP() << "no tmpfs";
    auto w = Create<TBTFileWrite>();
    w->FileName = disk.Path(QStringLiteral("out.bin"));
    TTextInputs in(*w);
    in.Set(9, QStringLiteral("-"));
    w->SimReset();
    TScopedMessageResponder messages;
    int written = 0;
    for (; written < 6000; ++written) {  // past the file's first page
        for (int bit = 0; bit < 8; ++bit)
            in.Set(bit, QStringLiteral("n:%1").arg((written >> bit & 1) * 5));
        in.Set(8, QStringLiteral("n:5"));
        w->Calculate();
        in.Set(8, QStringLiteral("n:0"));
        w->Calculate();
        if (written == 100)
            disk.Fill();
    }
    const QByteArray kept = Contents(w->FileName);
    ASSERT_GE(kept.size(), 101);
    for (int k = 0; k < kept.size(); ++k)
        ASSERT_EQ(uint8_t(kept[k]), uint8_t(k)) << k;
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("out.bin")));
}

// Four steps of "RUN" high with the sample period between them, then "RUN" low.
void RecordFrames(TBTSampler& s, TTextInputs& in, TFakeClock& clock, int frames)
{
    in.SetAll({"n:5", "n:5", "n:0.5", "n:-2"});
    for (int k = 0; k < frames; ++k) {
        in.Set(2, QStringLiteral("n:%1").arg(0.5 + k));
        s.Calculate();
        clock.AdvanceMs(s.PeriodMs);
    }
    in.Set(0, QStringLiteral("n:0"));
    s.Calculate();
}

TEST_F(FileComponentsTest, SamplerRecordsFramesAndPlaysThemBack)
{
    auto s = Create<TBTSampler>();
    s->SetInputCount(4);
    s->SetOutputCount(4);
    s->PeriodMs = 100;
    s->RecordToFile = true;
    s->SampleFile = Data(QStringLiteral("take.smp"));
    TTextInputs in(*s);
    s->SimReset();
    RecordFrames(*s, in, clock.clock, 3);
    QByteArray expected;
    for (float v : {0.5f, -2.0f, 1.5f, -2.0f, 2.5f, -2.0f}) {
        char le[4];
        qToLittleEndian(v, le);
        expected.append(le, 4);
    }
    EXPECT_EQ(Contents(s->WorkingFile()), expected);
    EXPECT_EQ(Contents(s->SampleFile), expected);

    // Playback: the recorded values at the recorded period, then from the start again.
    in.SetAll({"n:5", "n:0", "n:9", "n:9"});
    std::vector<QStringList> seen;
    for (int k = 0; k < 5; ++k) {
        s->Calculate();
        seen.push_back(OutputsFromTop(*s));  // "REC", "PLY", "A1", "A2"
        clock.clock.AdvanceMs(50);
        s->Calculate();  // between two sample times nothing changes
        EXPECT_EQ(OutputsFromTop(*s), seen.back());
        clock.clock.AdvanceMs(50);
    }
    const std::vector<QStringList> played = {{"0", "5", "0.5", "-2"}, {"0", "5", "1.5", "-2"},
                                             {"0", "5", "2.5", "-2"}, {"0", "5", "2.5", "-2"},
                                             {"0", "5", "0.5", "-2"}};
    EXPECT_EQ(seen, played);
}

TEST_F(FileComponentsTest, SamplerNeverLosesTheSampleFile)
{
    auto s = Create<TBTSampler>();
    s->SetInputCount(4);
    s->SetOutputCount(4);
    s->RecordToFile = true;
    TTextInputs in(*s);
    TFullDisk disk;
    if (!disk.Mount(64))
        GTEST_SKIP() << "no tmpfs";
    s->SampleFile = disk.Path(QStringLiteral("keep.smp"));
    Put(s->SampleFile, QByteArray(16, '\x11'));
    s->SimReset();
    disk.Fill();
    TScopedMessageResponder messages;
    RecordFrames(*s, in, clock.clock, 2);
    EXPECT_EQ(Contents(s->SampleFile), QByteArray(16, '\x11'));
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("keep.smp")));

    // A working file on the full disk holds whole frames only, and the user is told.
    QFile::remove(disk.Path(QStringLiteral(".filler")));
    const QByteArray temp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(disk.Path(QString())));
    auto onDisk = Create<TBTSampler>();
    qputenv("TMPDIR", temp);
    ASSERT_TRUE(onDisk->WorkingFile().startsWith(disk.Path(QString())));
    onDisk->SetInputCount(5);
    onDisk->SetOutputCount(5);
    onDisk->PeriodMs = 1;
    TTextInputs three(*onDisk);
    onDisk->SimReset();
    messages.Clear();
    disk.Fill();
    QFile::resize(disk.Path(QStringLiteral(".filler")),
                  QFileInfo(disk.Path(QStringLiteral(".filler"))).size() - 4096);
    three.SetAll({"n:5", "n:5", "n:1", "n:2", "n:3"});
    for (int k = 0; k < 2000; ++k) {
        onDisk->Calculate();
        clock.clock.AdvanceMs(1);
    }
    const qint64 size = QFileInfo(onDisk->WorkingFile()).size();
    EXPECT_GT(size, 0);
    EXPECT_LT(size, 2000 * 12);
    EXPECT_EQ(size % 12, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.Requests().size(), 1u);
}

// A recording saved under a name that leads through another user's link (a missing folder there
// is taken as the Data folder) is not written where it leads; the person is told which link was
// not followed.
TEST_F(FileComponentsTest, SamplerWritesNothingThroughAnotherUsersLink)
{
    TStrangersLink link;
    if (!link.Made())
        GTEST_SKIP() << "giving a link to another user needs root";
    auto s = Create<TBTSampler>();
    s->SetInputCount(4);
    s->SetOutputCount(4);
    s->RecordToFile = true;
    s->SampleFile = link.Through(QStringLiteral("take.smp"));
    TTextInputs in(*s);
    s->SimReset();
    TScopedMessageResponder messages;
    RecordFrames(*s, in, clock.clock, 2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(link.Mine() + QStringLiteral("/take.smp")));
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("theirs")))
        << messages.Requests()[0].text.toStdString();
}

// The run's end saves nothing, only a falling "RUN" does, into the program's Data folder made
// when missing. A recording that cannot be saved is kept where the box says: under a name of
// its own in the Data folder, or, where no file can be made there, in the working file. Either
// outlives the component (the program's end, a new project).
TEST_F(FileComponentsTest, SamplerKeepsWhatItsBoxSaysAndSavesOnlyWhenRunFalls)
{
    char frame[8];
    qToLittleEndian(1.0f, frame);
    qToLittleEndian(2.0f, frame + 4);
    const QByteArray recording(frame, 8);
    const auto record = [](TBTSampler& s, bool runFalls) {
        TTextInputs in(s);
        s.SimReset();
        in.SetAll({"n:5", "n:5", "n:1", "n:2"});
        s.Calculate();
        if (runFalls) {
            in.Set(0, QStringLiteral("n:0"));
            s.Calculate();
        }
        s.SimEnd();
        in.SetAll({"-", "-", "-", "-"});
    };
    TScopedMessageResponder messages;
    {
        auto s = Create<TBTSampler>();
        s->SetInputCount(4);
        s->SetOutputCount(4);
        s->RecordToFile = true;
        record(*s, false);
        EXPECT_EQ(Contents(s->WorkingFile()), recording);
        EXPECT_FALSE(QFile::exists(Data(QStringLiteral("SAMPLE.SMP")))) << "saved at the run's end";
        ASSERT_TRUE(QDir(Data(QString())).removeRecursively());
        record(*s, true);
        EXPECT_EQ(Contents(Data(QStringLiteral("SAMPLE.SMP"))), recording) << "no Data folder made";
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.Requests().empty());

    struct Case {
        const char* what;
        bool dataFolderIsAFile;
        bool keptInDataFolder;
    } const cases[] = {{"the sample file's name is a folder", false, true},
                       {"no file can be made in the Data folder", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(Data(QString())).removeRecursively();
        QFile::remove(dir.filePath(QStringLiteral("Data")));
        if (c.dataFolderIsAFile)
            Put(dir.filePath(QStringLiteral("Data")), "no folder");
        else
            ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Data/take.smp")));
        auto s = Create<TBTSampler>();
        s->SetInputCount(4);
        s->SetOutputCount(4);
        s->RecordToFile = true;
        s->SampleFile = Data(QStringLiteral("take.smp"));
        messages.Clear();
        record(*s, true);
        QCoreApplication::processEvents();
        ASSERT_EQ(messages.Requests().size(), 1u);
        const QString told = messages.Requests()[0].text;
        const QString kept = c.keptInDataFolder ? Data(QStringLiteral("take-1.SMP")) : s->WorkingFile();
        EXPECT_TRUE(told.contains(QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(kept))))
            << told.toStdString();
        s.reset();
        EXPECT_EQ(Contents(kept), recording) << "the file the box names is gone";
        if (!c.keptInDataFolder)
            QFile::remove(kept);
    }
}

// A relative file name finds the program's Data folder whatever the current folder is (opening
// a project makes it the project's), for the sampler as for the byte writer; playback reads the
// sample back from there.
TEST_F(FileComponentsTest, RelativeNamesWriteIntoTheProgramsDataFolder)
{
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    const QString before = QDir::currentPath();
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    QDir::setCurrent(project.path());
    Ctx().ProjectFolder = project.path() + QLatin1Char('/');

    auto s = Create<TBTSampler>();
    s->SetInputCount(3);
    s->SetOutputCount(3);
    s->RecordToFile = true;
    s->SampleFile = QStringLiteral("Data/SAMPLE.SMP");
    auto w = Create<TBTFileWrite>();
    w->FileName = QStringLiteral("DATA\\BYTES.TXT");
    TTextInputs sin(*s), win(*w);
    s->SimReset();
    w->SimReset();
    TScopedMessageResponder messages;
    sin.SetAll({"n:5", "n:5", "n:1.5"});
    s->Calculate();
    sin.Set(0, QStringLiteral("n:0"));
    s->Calculate();
    win.SetAll({"n:5", "n:0", "n:0", "n:0", "n:0", "n:0", "n:0", "n:0", "n:5", "-"});
    w->Calculate();
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.Requests().empty());
    char frame[4];
    qToLittleEndian(1.5f, frame);
    EXPECT_EQ(Contents(Data(QStringLiteral("SAMPLE.SMP"))), QByteArray(frame, 4));
    EXPECT_EQ(Contents(Data(QStringLiteral("BYTES.TXT"))), QByteArray("\x01"));
    EXPECT_FALSE(QFileInfo::exists(project.filePath(QStringLiteral("Data"))));

    // Played back from there into a working file that was emptied meanwhile.
    QFile::resize(s->WorkingFile(), 0);
    sin.SetAll({"n:5", "n:0", "n:9"});
    s->Calculate();
    EXPECT_EQ(OutputsFromTop(*s), (QStringList{"0", "5", "1.5"}));
}

// A recording that lost frames on a full disk never replaces the sample file: the user is
// told that the sample file stays and that the working file holds the incomplete recording.
// The next whole recording is saved again.
TEST_F(FileComponentsTest, SamplerKeepsTheSampleFileWhenTheRecordingLostFrames)
{
    TFullDisk disk;
    if (!disk.Mount(64))
        GTEST_SKIP() << "no tmpfs";
    const QByteArray temp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(disk.Path(QString())));
    auto s = Create<TBTSampler>();
    qputenv("TMPDIR", temp);
    ASSERT_TRUE(s->WorkingFile().startsWith(disk.Path(QString())));
    s->SetInputCount(5);
    s->SetOutputCount(5);
    s->PeriodMs = 1;
    s->RecordToFile = true;
    s->SampleFile = Data(QStringLiteral("take.smp"));
    const QByteArray earlier(2880, '\x22');
    Put(s->SampleFile, earlier);
    TTextInputs in(*s);

    struct Case {
        const char* what;
        qint64 freeBytes;  // room left on the disk of the working file; -1: all of it
    } const cases[] = {{"nothing fits", 0}, {"a page fits", 4096}, {"all fits", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(disk.Path(QStringLiteral(".filler")));
        QFile::resize(s->WorkingFile(), 0);
        if (c.freeBytes >= 0) {
            disk.Fill();
            const QString filler = disk.Path(QStringLiteral(".filler"));
            QFile::resize(filler, QFileInfo(filler).size() - c.freeBytes);
        }
        TScopedMessageResponder messages;
        s->SimReset();
        in.SetAll({"n:5", "n:5", "n:1", "n:2", "n:3"});
        for (int k = 0; k < 600; ++k) {
            s->Calculate();
            clock.clock.AdvanceMs(1);
        }
        in.Set(0, QStringLiteral("n:0"));
        s->Calculate();
        QCoreApplication::processEvents();
        const qint64 recorded = QFileInfo(s->WorkingFile()).size();
        EXPECT_EQ(recorded % 12, 0);
        if (c.freeBytes < 0) {
            EXPECT_EQ(recorded, 600 * 12);
            EXPECT_EQ(Contents(s->SampleFile).size(), 600 * 12);
            EXPECT_TRUE(messages.Requests().empty());
            continue;
        }
        EXPECT_LT(recorded, 600 * 12);
        EXPECT_EQ(Contents(s->SampleFile), earlier);
        // First the working file that cannot be written, then which file holds what.
        ASSERT_EQ(messages.Requests().size(), 2u);
        const QString told = messages.Requests()[1].text;
        EXPECT_TRUE(told.contains(QDir::toNativeSeparators(s->WorkingFile()))) << told.toStdString();
        EXPECT_TRUE(told.contains(QDir::toNativeSeparators(s->SampleFile))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("(%1 ").arg(recorded / 12))) << told.toStdString();
    }
}

// A working file that cannot be opened for a recording is told in the person's language.
TEST_F(FileComponentsTest, SamplerTellsWhyItsWorkingFileCannotBeOpened)
{
    auto s = Create<TBTSampler>();
    s->SetInputCount(5);
    s->SetOutputCount(5);
    s->PeriodMs = 1;
    const QString working = s->WorkingFile();
    QFile::remove(working);
    ASSERT_TRUE(QDir().mkdir(working));
    const auto gone = qScopeGuard([&] { QDir().rmdir(working); });
    Ctx().CurrentLanguage = 0;
    TTextInputs in(*s);
    TScopedMessageResponder messages;
    s->SimReset();
    in.SetAll({"n:5", "n:5", "n:1", "n:2", "n:3"});
    s->Calculate();
    QCoreApplication::processEvents();
    ASSERT_FALSE(messages.Requests().empty());
    const QString told = messages.Requests()[0].text;
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(working))) << told.toStdString();
    EXPECT_TRUE(told.contains(SystemErrorText(EISDIR))) << told.toStdString();
}

TEST_F(FileComponentsTest, ByteReaderDeliversOneBytePerFallingClock)
{
    Put(Data(QStringLiteral("two.bin")), QByteArray("\x81\x02", 2));
    auto r = Create<TBTFileRead>();
    r->FileName = QStringLiteral("two.bin");
    TTextInputs in(*r);
    r->SimReset();
    auto clockOnce = [&](const char* reset) {
        in.SetAll({"n:5", QString::fromLatin1(reset)});
        r->Calculate();
        in.Set(0, QStringLiteral("n:0"));
        r->Calculate();
        QStringList out = OutputsFromTop(*r);  // "D0" .. "D7", "/EOF"
        return out.join(QString());
    };
    EXPECT_EQ(clockOnce("-"), QStringLiteral("500000055"));   // 0x81, a byte was there
    EXPECT_EQ(clockOnce("-"), QStringLiteral("050000005"));   // 0x02
    EXPECT_EQ(clockOnce("-"), QStringLiteral("000000000"));   // none left
    EXPECT_EQ(clockOnce("n:0"), QStringLiteral("000000005")); // reset to the start, no read
    EXPECT_EQ(clockOnce("-"), QStringLiteral("500000055"));   // from the first byte again
}

TEST_F(FileComponentsTest, ByteWriterAppendsAndEmptiesItsFile)
{
    auto w = Create<TBTFileWrite>();
    w->FileName = Data(QStringLiteral("out.bin"));
    TTextInputs in(*w);
    w->SimReset();
    auto clockOnce = [&](int byte, const char* reset) {
        for (int bit = 0; bit < 8; ++bit)
            in.Set(bit, QStringLiteral("n:%1").arg((byte >> bit & 1) * 5));
        in.Set(9, QString::fromLatin1(reset));
        in.Set(8, QStringLiteral("n:5"));
        w->Calculate();
        in.Set(8, QStringLiteral("n:0"));
        w->Calculate();
    };
    clockOnce(129, "-");
    clockOnce(7, "-");
    EXPECT_EQ(Contents(w->FileName), QByteArray("\x81\x07"));
    clockOnce(9, "n:0");  // appended, then emptied by "/RST" newly low on the falling edge
    EXPECT_EQ(Contents(w->FileName), QByteArray());
    clockOnce(9, "-");    // still suspended until a falling edge sees "/RST" high
    clockOnce(10, "-");
    EXPECT_EQ(Contents(w->FileName), QByteArray("\x0a"));
}

TEST_F(FileComponentsTest, LineReaderGivesTheIndexedLine)
{
    Put(Data(QStringLiteral("lines.txt")), "first\r\nsecond\nthird\rfourth\r\n");
    auto r = Create<TBTFileReadLine>();
    r->FileName = QStringLiteral("lines.txt");
    TTextInputs in(*r);
    r->SimReset();
    struct Case {
        const char* index;
        QStringList out;  // "$LN", "/EOF"
    };
    const Case cases[] = {
        {"n:0", {"first", "0"}}, {"n:3.2", {"fourth", "0"}}, {"n:4", {"", "5"}},
        {"n:-1", {"", "5"}},     // the marker keeps what was there
        {"n:2", {"third", "0"}}, {"n:-2", {"", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        in.SetAll({QString::fromLatin1(c.index), "-"});
        r->Calculate();
        EXPECT_EQ(OutputsFromTop(*r), c.out);
    }
    // Another file takes effect at the next falling "|RST".
    Put(Data(QStringLiteral("other.txt")), "other");
    r->FileName = QStringLiteral("other.txt");
    in.SetAll({"n:0", "-"});
    r->Calculate();
    EXPECT_EQ(OutFromTop(*r, 0), QStringLiteral("first"));
    in.SetAll({"n:0", "n:0"});
    r->Calculate();
    EXPECT_EQ(OutFromTop(*r, 0), QStringLiteral("other"));
}

// A file beyond the line reader's limit is refused by its size, before it is read: the list
// stays empty and the user is told once a run, with the file's name.
TEST_F(FileComponentsTest, LineReaderRefusesAnOversizedFile)
{
    const QString name = Data(QStringLiteral("huge.txt"));
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(TBTFileReadLine::kMaxFileBytes + 1)); // sparse
    }
    TScopedMessageResponder messages;
    auto r = Create<TBTFileReadLine>();
    r->FileName = QStringLiteral("huge.txt");
    TTextInputs in(*r);
    for (int run = 1; run <= 2; ++run) {
        r->SimReset();
        for (const char* reset : {"-", "n:0", "-"}) { // and a load at the falling "|RST"
            in.SetAll({"n:0", QString::fromLatin1(reset)});
            r->Calculate();
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(r->Lines.isEmpty());
        EXPECT_EQ(OutputsFromTop(*r), (QStringList{"", "5"}));
        ASSERT_EQ(messages.Requests().size(), size_t(run));
        EXPECT_TRUE(messages.Requests().back().text.contains(QStringLiteral("huge.txt")));
    }
}

// A line longer than the bound keeps its beginning (the others stay whole): every step hands
// the line on, so its cost must not grow with the file. The user is told once a run: the
// run's end does not read the file again.
TEST_F(FileComponentsTest, LineReaderCutsOverlongLinesAndSaysSoOnce)
{
    constexpr qsizetype most = TBTFileReadLine::kMaxLineChars;
    const QByteArray longLine = "7" + QByteArray(most, '0');
    Put(Data(QStringLiteral("long.txt")), "short\n" + longLine + "\n" + longLine + "\nlast");
    TScopedMessageResponder messages;
    auto r = Create<TBTFileReadLine>();
    r->FileName = QStringLiteral("long.txt");
    TTextInputs in(*r);
    for (int run = 1; run <= 2; ++run) {
        r->SimReset();
        in.SetAll({"n:1", "-"});
        r->Calculate();
        QCoreApplication::processEvents();
        ASSERT_EQ(r->Lines.size(), 4);
        EXPECT_EQ(r->Lines[0], QStringLiteral("short"));
        EXPECT_EQ(r->Lines[3], QStringLiteral("last"));
        EXPECT_EQ(OutFromTop(*r, 0), QString::fromLatin1(longLine.left(most)));
        ASSERT_EQ(messages.Requests().size(), size_t(run));
        EXPECT_TRUE(messages.Requests().back().text.contains(QStringLiteral("long.txt")));
        r->SimEnd();
        QCoreApplication::processEvents();
        EXPECT_EQ(messages.Requests().size(), size_t(run)) << "the end read the file again";
    }
}

TEST_F(FileComponentsTest, SettingsSurviveTheRecord)
{
    auto rec = Create<TBTMesswertRecorder>();
    rec->SetInputCount(5);
    rec->Channels = 3;
    rec->FilePrefix = QStringLiteral("Messung");
    rec->Overwrite = false;
    rec->Formats[2].Decimals = 5;
    auto recCopy = Create<TBTMesswertRecorder>();
    ASSERT_TRUE(Read(*recCopy, Write(*rec)));
    EXPECT_EQ(recCopy->Channels, 3);
    EXPECT_EQ(recCopy->FilePrefix, QStringLiteral("Messung"));
    EXPECT_FALSE(recCopy->Overwrite);
    EXPECT_EQ(recCopy->Formats[2].Decimals, 5);
    // A record of file-format version 39 has no formats.
    QByteArray old = ComponentPart(5, 0, 39);
    {
        QBuffer buffer(&old);
        buffer.open(QIODevice::Append);
        TWriter w(buffer);
        w.WriteInteger(3);
        w.WriteString(QStringLiteral("Alt"));
        w.WriteBoolean(true);
        w.WriteBoolean(false);
        w.WriteBoolean(true);
    }
    auto older = Create<TBTMesswertRecorder>();
    ASSERT_TRUE(Read(*older, old, 39));
    EXPECT_EQ(older->FilePrefix, QStringLiteral("Alt"));
    EXPECT_TRUE(older->RecordDate);
    EXPECT_EQ(older->Formats[2].Decimals, 2);

    auto s = Create<TBTSampler>();
    s->SetInputCount(9);
    s->SetOutputCount(9);
    s->Channels = 7;
    s->PeriodMs = 20;
    s->SampleFile = QStringLiteral("x.smp");
    auto sCopy = Create<TBTSampler>();
    ASSERT_TRUE(Read(*sCopy, Write(*s)));
    EXPECT_EQ(sCopy->Channels, 7);
    EXPECT_EQ(sCopy->OutputCount, 9);
    EXPECT_EQ(sCopy->PeriodMs, 20);
    EXPECT_EQ(sCopy->SampleFile, QStringLiteral("x.smp"));
    EXPECT_TRUE(sCopy->GetHint().endsWith(QStringLiteral("\rT = 20 ms")));
    EXPECT_NE(sCopy->WorkingFile(), s->WorkingFile());

    // Counts and periods out of range in a record are brought into range when it is read.
    for (const auto& [stored, channels, period] : {std::tuple{0, 1, 1}, std::tuple{1000, 64, 1000}}) {
        rec->Channels = stored;
        ASSERT_TRUE(Read(*recCopy, Write(*rec)));
        EXPECT_EQ(recCopy->Channels, channels);
        s->PeriodMs = stored;
        ASSERT_TRUE(Read(*sCopy, Write(*s)));
        EXPECT_EQ(sCopy->Channels, 7);
        EXPECT_EQ(sCopy->PeriodMs, period);
    }
}

} // namespace
