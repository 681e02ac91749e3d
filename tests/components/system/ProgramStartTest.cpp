/*
 * Checks that a high-to-low step on the trigger input makes one launch request, what that request
 * contains, how a failed start is reported and which stored records can be read. RunTrigger resets
 * a component, steps it through a string of levels and then runs the event loop. A
 * TRecordingLauncher installed beforehand collects the resulting requests and answers each with a
 * chosen result. It must therefore exist before the trigger runs and outlive it. The launcher
 * results test calls SystemLaunch directly instead, and the record test needs no launcher.
 */
#include "components/ComponentTestSupport.h"
#include "components/system/ProgramStart.h"
#include "components/system/RegisterSystem.h"
#include "platform/MessageBox.h"
#include "components/text/TextTestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

using TProgramStartTest = TComponentTest<RegisterSystemComponents, true>;

// Records the requests instead of starting anything, and answers with `result`.
struct TRecordingLauncher {
    std::vector<TLaunchRequest> requests;
    TLaunchResult result = TLaunchResult::Done;

    // The lambda captures this, so the object must stay at its address while installed; a copy
    // would still record into the original.
    TRecordingLauncher()
    {
        SetLauncher([this](const TLaunchRequest& r) {
            requests.push_back(r);
            return result;
        });
    }
    // Takes the lambda out before the object it captures is gone.
    ~TRecordingLauncher() { SetLauncher(nullptr); }
};

// Runs the steps with "|E" at these levels ('-' unconnected, 'H' high, 'L' low), then lets
// the event loop carry the starts out.
void RunTrigger(TIOBauteil& c, int trigger, const char* levels)
{
    TInputs in(c);
    // Makes each call a new run, which the failure test needs when it triggers one component
    // several times.
    c.SimReset();
    for (const char* l = levels; *l; ++l) {
        if (*l == '-')
            in.Unconnect(trigger);
        else
            in.Set(trigger, *l == 'H' ? 5.0L : 0.0L);
        c.Calculate();
    }
    QCoreApplication::processEvents();
}

TEST_F(TProgramStartTest, StartsOnFallingEdgesOnly)
{
    // For example, HLLHL falls at the second and fifth step and stays low at the third, so it
    // makes 2 starts. LLLL makes none because the first step has no earlier high level to fall
    // from.
    struct Case {
        const char* levels;
        size_t starts;
    } cases[] = {
        {"----", 0},    // unconnected reads high
        {"HHHH", 0},
        {"LLLL", 0},    // low from the start: no edge
        {"LHHL", 1},    // a switch that closes and opens again
        {"HLLHL", 2},
        {"HLHLHL", 3},
        {"-L", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.levels);
        // A new launcher and component for each case keep counts and levels from carrying over.
        TRecordingLauncher launcher;
        auto exe = Create<TBTEXE>();
        exe->File = QStringLiteral("tool");
        RunTrigger(*exe, 0, k.levels);
        EXPECT_EQ(launcher.requests.size(), k.starts);
    }
}

TEST_F(TProgramStartTest, SettingsAndInputsMakeTheRequest)
{
    TRecordingLauncher launcher;
    auto exe = Create<TBTEXE>();
    exe->File = QStringLiteral("/opt/viewer");
    exe->Parameters = QStringLiteral("-a \"b c\"");
    exe->Action = QStringLiteral("PRINT");
    RunTrigger(*exe, 0, "HL");
    ASSERT_EQ(launcher.requests.size(), 1u);
    EXPECT_EQ(launcher.requests[0].File, QStringLiteral("/opt/viewer"));
    EXPECT_EQ(launcher.requests[0].Parameters, QStringLiteral("-a \"b c\""));
    EXPECT_EQ(launcher.requests[0].Operation, QStringLiteral("PRINT"));
    // TBTEXE has no folder set here, so the request leaves it empty.
    EXPECT_TRUE(launcher.requests[0].Folder.isEmpty());

    auto exec = Create<TBTEXEPARAM>();
    EXPECT_EQ(PinNames(exec->Inputs),
              QStringList({"$PRG", "$PAR", "$DIR", "$ACT", "WS", "|E"}));
    TTextInputs texts(*exec);
    // Five entries fill the pins before "|E", which RunTrigger drives itself.
    texts.SetAll({"t:prog", "t:-x", "t:/tmp", "t:EXPLORE", "n:3"});
    RunTrigger(*exec, TBTEXEPARAM::InTrigger, "HL");
    // Both components report to the same launcher, so the count includes the first one's request.
    ASSERT_EQ(launcher.requests.size(), 2u);
    const TLaunchRequest& r = launcher.requests[1];
    EXPECT_EQ(r.File, QStringLiteral("prog"));
    EXPECT_EQ(r.Parameters, QStringLiteral("-x"));
    EXPECT_EQ(r.Folder, QStringLiteral("/tmp"));
    EXPECT_EQ(r.Operation, QStringLiteral("EXPLORE"));
}

// Every edge tries again, but only the run's first failure is told.
TEST_F(TProgramStartTest, AFailedStartIsToldOncePerRunInTheCurrentLanguage)
{
    Ctx().CurrentLanguage = 1;
    TRecordingLauncher launcher;
    // The request is still recorded, but the component is told that the start failed.
    launcher.result = TLaunchResult::NotFound;
    TScopedMessageResponder boxes;
    auto exe = Create<TBTEXE>();
    exe->File = QStringLiteral("no-such-program");
    // Three falling edges give three requests but a single box.
    RunTrigger(*exe, 0, "HLHLHL");
    EXPECT_EQ(launcher.requests.size(), 3u);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, QStringLiteral("\"no-such-program\" was not found."));
    RunTrigger(*exe, 0, "HLHL");  // the next run tells it again, once
    EXPECT_EQ(boxes.Requests().size(), 2u);
    // The same component now answers in German, so the text is chosen when the failure is told,
    // not when the component is created.
    Ctx().CurrentLanguage = 0;
    RunTrigger(*exe, 0, "HL");
    ASSERT_EQ(boxes.Requests().size(), 3u);
    EXPECT_EQ(boxes.Requests()[2].text, QStringLiteral("\"no-such-program\" wurde nicht gefunden."));
}

TEST_F(TProgramStartTest, SystemLauncherResults)
{
    QTemporaryDir dir;
    // The folder exists but the file is never created, so only the last part of the path is
    // missing.
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    struct Case {
        const char* operation;
        QString file;
        TLaunchResult result;
    } cases[] = {
        {"", missing, TLaunchResult::NotFound},
        {"OPEN", QStringLiteral("no-such-program-anywhere"), TLaunchResult::NotFound},
        {"explore", missing, TLaunchResult::NotFound},
        {"PRINT", missing, TLaunchResult::NotFound},
        {"PRINT", dir.path(), TLaunchResult::NotFound},  // a folder is not printed
        {"RUNAS", dir.path(), TLaunchResult::Unsupported},
        {"", QString(), TLaunchResult::NotFound},
        {"", QStringLiteral("true"), TLaunchResult::Done},  // found on the search path
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.operation) + " " + k.file.toStdString());
        // This really launches: the last case runs the program "true", which must be on the
        // machine's search path.
        EXPECT_EQ(SystemLaunch({QString::fromLatin1(k.operation), k.file, {}, {}}), k.result);
    }
}

TEST_F(TProgramStartTest, RecordsOfEveryVersionRead)
{
    auto exe = Create<TBTEXE>();
    exe->File = QStringLiteral("/bin/prog");
    exe->Parameters = QStringLiteral("-v");
    exe->WindowState = 1;
    exe->Action = QStringLiteral("OPEN");
    auto copy = Create<TBTEXE>();
    ASSERT_TRUE(Read(*copy, Write(*exe)));
    EXPECT_EQ(copy->File, exe->File);
    EXPECT_EQ(copy->Parameters, exe->Parameters);
    EXPECT_EQ(copy->WindowState, 1);
    EXPECT_EQ(copy->Action, QStringLiteral("OPEN"));

    // Builds a record by hand: the common component part with byte 1 overwritten by the wanted
    // data version, then the fields of that version.
    const auto record = [](int dataVersion, const QByteArray& rest) {
        QByteArray part = ComponentPart(1, 0, 44);
        part[1] = char(dataVersion);  // the data version, stored first
        return part + rest;
    };
    // The default of -1 leaves the window state out, as the version 4 records below need; 0 is a
    // real state and is written.
    const auto strings = [](std::initializer_list<QString> texts, int windowState = -1) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        TWriter w(buffer);
        for (const QString& t : texts)
            w.WriteString(t);
        if (windowState >= 0)
            w.WriteInteger(windowState);
        return data;
    };
    // Below 5: '"file" parameters' in one string, the window maximised.
    auto old = Create<TBTEXE>();
    ASSERT_TRUE(Read(*old, record(4, strings({"\"/bin/edit\" notes.txt"}))));
    EXPECT_EQ(old->File, QStringLiteral("/bin/edit"));
    EXPECT_EQ(old->Parameters, QStringLiteral("notes.txt"));
    EXPECT_EQ(old->WindowState, 2);
    // Reads into the same component again, so the empty parameters below also show that the
    // earlier "notes.txt" is cleared.
    ASSERT_TRUE(Read(*old, record(4, strings({"/bin/edit"}))));
    EXPECT_EQ(old->File, QStringLiteral("/bin/edit"));
    EXPECT_TRUE(old->Parameters.isEmpty());
    // 5: parameters and window state, no action.
    auto five = Create<TBTEXE>();
    // Set beforehand so that the empty action after reading proves the read clears it, rather than
    // leaving a default.
    five->Action = QStringLiteral("PRINT");
    ASSERT_TRUE(Read(*five, record(5, strings({"/bin/a", "-b"}, 0))));
    EXPECT_EQ(five->Parameters, QStringLiteral("-b"));
    EXPECT_EQ(five->WindowState, 0);
    EXPECT_TRUE(five->Action.isEmpty());
    EXPECT_EQ(five->DataVersion, TBTEXE::CurrentDataVersion);
}

} // namespace
