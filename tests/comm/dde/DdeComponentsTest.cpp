// The DDE server and client components on a board, against each other in one program, against
// partners played by the test, and against a second process of this test program.
#include "hardware/HardwareTestSupport.h"

#include "comm/dde/DdeClient.h"
#include "comm/dde/DdeConversations.h"
#include "comm/dde/DdeServer.h"
#include "core/EngineTestSupport.h"
#include "platform/DdeConversation.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>

#include <unistd.h>

namespace {

// A source of one text on its output "$".
class TTextSource : public TGrundBT {
public:
    TV_CLASS_NAME(TTextSource)
    TTextSource()
    {
        SetOutputCount(1);
        Outputs[0]->SetName(QStringLiteral("$"));
        SetPrefix(QStringLiteral("TXT"));
    }
    QString GetTypeName() const override { return QStringLiteral("Text"); }
    void Calculate() override { SetOutputText(0, Text); }
    QString Text;
};

template <class F>
bool PumpUntil(F condition, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A partner that reads the raw lines the server sends to one advised item.
class TRawAdvised {
public:
    TRawAdvised(const QString& service, const QString& item)
    {
        m_socket.connectToServer(DdeSocketName(service, QStringLiteral("DDE")));
        EXPECT_TRUE(m_socket.waitForConnected(1000));
        m_socket.write("ADVISE " + item.toUtf8() + "\n");
        m_socket.flush();
    }
    // The texts told so far.
    QStringList Texts()
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (m_socket.waitForReadyRead(20)) {
        }
        m_buffer += m_socket.readAll();
        QStringList texts;
        for (const QByteArray& line : m_buffer.split('\n'))
            if (line.startsWith("DATA "))
                texts << QString::fromUtf8(QByteArray::fromPercentEncoding(line.split(' ').value(2)));
        return texts;
    }

private:
    QLocalSocket m_socket;
    QByteArray m_buffer;
};

class DdeTest : public HardwareFixture {
protected:
    void SetUp() override
    {
        HardwareFixture::SetUp();
        service = QStringLiteral("DDETEST%1").arg(getpid());
        SetDdeServiceName(service);
    }
    void TearDown() override
    {
        DdeConversations().Clear();
        CloseDdeServerConversation();
        SetDdeServiceName(QString());
        HardwareFixture::TearDown();
    }
    // Steps the board after the clock advanced; the event loop runs between steps, as in a run.
    void Step(TPlatine& board, int64_t ms = 1)
    {
        fake.clock.AdvanceMs(ms);
        board.SimStep();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    static QString Item(const QString& name) { return DdeServerConversation()->ItemText(name); }

    QString service;
};

// "MAIN_DDES1_S0" ... up to the last input.
QStringList ItemNames(const char* prefix, int last)
{
    QStringList names;
    for (int i = 0; i <= last; ++i)
        names << QString::fromLatin1(prefix) + QString::number(i);
    return names;
}

TBT_DDE_Client* PlaceClient(TPlatine& board, const QString& service, const QString& item,
                            int column)
{
    auto* client = Place<TBT_DDE_Client>(board, column);
    client->Service = service;
    client->Topic = QStringLiteral("DDE");
    client->Item = item;
    return client;
}

} // namespace

TEST_F(DdeTest, ServerItemsAreNamedByBoardPathDesignatorAndInput)
{
    TPlatine board;
    auto* first = Place<TBT_DDE_Server>(board, 0);
    Place<TBT_DDE_Server>(board, 1);
    EXPECT_EQ(first->ItemNames(), ItemNames("MAIN_DDES1_S", 3));
    IDdeServer* server = DdeServerConversation();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->ItemText(QStringLiteral("MAIN_DDES1_S3")), QStringLiteral("0"));
    EXPECT_TRUE(server->HasItem(QStringLiteral("MAIN_DDES2_S0")));

    // Eight inputs: eight items, named up to _S7.
    first->SetInputCount(8);
    first->ClearItems();
    first->CreateItems();
    EXPECT_EQ(first->ItemNames(), ItemNames("MAIN_DDES1_S", 7));
    EXPECT_EQ(first->Inputs[7]->Name(), QStringLiteral("S7"));

    // Inside a macro the path names the macro; the board gives the names again.
    TMakro* macro = PlaceMacro(board, 3, 0, 0);
    auto* inner = Place<TBT_DDE_Server>(*macro->InnerBoard(), 0);
    EXPECT_EQ(inner->ItemNames().value(0), QStringLiteral("MAIN_MCR1_DDES1_S0"));
    EXPECT_TRUE(server->HasItem(QStringLiteral("MAIN_MCR1_DDES1_S0")));

    // A deleted component takes its items along; the other one is DDES1 now.
    board.RemoveObject(first);
    EXPECT_FALSE(server->HasItem(QStringLiteral("MAIN_DDES1_S7")));
    EXPECT_FALSE(server->HasItem(QStringLiteral("MAIN_DDES2_S0")));
    EXPECT_TRUE(server->HasItem(QStringLiteral("MAIN_DDES1_S3")));
    // One without number has none.
    TBT_DDE_Server unnumbered;
    unnumbered.CreateItems();
    EXPECT_TRUE(unnumbered.ItemNames().isEmpty());
}

TEST_F(DdeTest, ServersTakeTurnsWithOneUpdatePerMillisecond)
{
    TPlatine board;
    auto* a = Place<TBT_DDE_Server>(board, 0);
    auto* b = Place<TBT_DDE_Server>(board, 0, 2);
    a->SetInputCount(2);
    b->SetInputCount(2);
    for (auto* s : {a, b}) {
        s->ClearItems();
        s->CreateItems();
    }
    const QString names[] = {"MAIN_DDES1_S0", "MAIN_DDES2_S0", "MAIN_DDES1_S1", "MAIN_DDES2_S1"};
    int value = 1;
    for (auto [server, input] : {std::pair{a, 0}, {a, 1}, {b, 0}, {b, 1}}) {
        auto* source = Place<TSimSource>(board, 2 + value);
        source->Value = value++;
        WirePins(board, *source->Outputs[0], *server->Inputs[size_t(input)], value);
    }
    TRawAdvised partner(service, QStringLiteral("MAIN_DDES1_S0"));
    board.StartSimulation();

    // Half a millisecond apart: the items change in turn, never two within a millisecond.
    const QString expected[] = {"1", "3", "2", "4"};
    std::vector<int> order;     // the items in the order they changed
    std::vector<int64_t> times; // and when, in half milliseconds
    for (int64_t half = 0; half < 40 && order.size() < 4; ++half) {
        Step(board, 0);
        for (int k = 0; k < 4; ++k)
            if (Item(names[k]) != QStringLiteral("0")
                && std::find(order.begin(), order.end(), k) == order.end()) {
                order.push_back(k);
                times.push_back(half);
            }
        fake.clock.AdvanceNs(500000);
    }
    EXPECT_EQ(order, std::vector<int>({0, 1, 2, 3}));
    for (size_t k = 1; k < times.size(); ++k)
        EXPECT_GE(times[k] - times[k - 1], 2) << k;
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Item(names[k]), expected[k]);

    // Many more rounds with unchanged inputs send nothing more.
    for (int step = 0; step < 40; ++step)
        Step(board);
    EXPECT_TRUE(PumpUntil([&] { return partner.Texts().size() >= 2; }));
    EXPECT_EQ(partner.Texts(), QStringList({"0", "1"}));
    board.EndSimulation();
}

TEST_F(DdeTest, ClientShowsServerItemAndIsRefreshedAtRunStart)
{
    TPlatine board;
    auto* server = Place<TBT_DDE_Server>(board, 0);
    auto* source = Place<TTextSource>(board, 1);
    source->Text = QString::fromUtf8("Grüße 1");
    WirePins(board, *source->Outputs[0], *server->Inputs[0]);
    auto* client = PlaceClient(board, service.toLower(), QStringLiteral("main_ddes1_s0"), 3);
    auto* probe = Place<TSimProbe>(board, 4);
    WirePins(board, *client->Outputs[0], *probe->Inputs[0], 1);

    TScopedMessageResponder messages;
    board.StartSimulation();
    EXPECT_TRUE(client->Connected);
    EXPECT_TRUE(PumpUntil([&] {
        Step(board);
        return client->Outputs[0]->GetPinText() == source->Text;
    }));
    board.EndSimulation();
    EXPECT_FALSE(client->Connected);
    EXPECT_EQ(DdeConversations().Count(), 0u);

    // The next run shows the item again although its text did not change.
    client->Outputs[0]->SetPinText(QString());
    board.StartSimulation();
    EXPECT_TRUE(PumpUntil([&] {
        Step(board);
        return client->Outputs[0]->GetPinText() == source->Text;
    }));
    board.EndSimulation();
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(DdeTest, PokeSendsOnlyOnTheFallingClock)
{
    const QString partnerService = service + QStringLiteral("P");
    TLocalDdeServer partner(partnerService, QStringLiteral("DDE"));
    partner.SetItem(QStringLiteral("X"), QString());
    TPlatine board;
    auto* poke = Place<TBT_DDE_Client_Poke>(board, 0);
    poke->Service = partnerService;
    poke->Topic = QStringLiteral("DDE");
    poke->Item = QStringLiteral("X");
    EXPECT_EQ(poke->Inputs[0]->Name(), QStringLiteral("$"));
    EXPECT_EQ(poke->Inputs[1]->Name(), QStringLiteral("|CLK"));
    auto* text = Place<TTextSource>(board, 1);
    auto* clock = Place<TSimSource>(board, 1, 2);
    WirePins(board, *text->Outputs[0], *poke->Inputs[0]);
    WirePins(board, *clock->Outputs[0], *poke->Inputs[1], 1);
    board.StartSimulation();

    struct Case {
        const char* text;
        double clock;
        const char* item; // the partner's item after the steps
    } cases[] = {
        {"a", 5.0, ""},  // rising: nothing
        {"b", 0.0, "b"}, // falling: sent
        {"c", 0.0, "b"}, // stays low: nothing
        {"d", 5.0, "b"}, // rising: nothing
        {"e", 0.0, "e"}, // falling: sent
    };
    for (const Case& k : cases) {
        text->Text = QString::fromLatin1(k.text);
        clock->Value = k.clock;
        Step(board);
        Step(board);
        PumpUntil([&] { return partner.ItemText(QStringLiteral("X")) == QLatin1String(k.item); }, 300);
        EXPECT_EQ(partner.ItemText(QStringLiteral("X")), QLatin1String(k.item)) << k.text;
    }

    // A text longer than a poke carries is not sent, and said once.
    TScopedMessageResponder messages;
    text->Text = QString(kDdeMaxPokeText + 1, QLatin1Char('z'));
    for (int edge = 0; edge < 2; ++edge) {
        clock->Value = 5.0;
        Step(board);
        clock->Value = 0.0;
        Step(board);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(partner.ItemText(QStringLiteral("X")), QStringLiteral("e"));
    EXPECT_EQ(messages.Requests().size(), 1u);
    board.EndSimulation();
}

TEST_F(DdeTest, ClientWaitsForALatePartnerAndKeepsItsTextWhenItGoes)
{
    const QString partnerService = service + QStringLiteral("L");
    TPlatine board;
    auto* client = PlaceClient(board, partnerService, QStringLiteral("V"), 0);
    TScopedMessageResponder messages;
    board.StartSimulation();
    EXPECT_FALSE(client->Connected);

    auto partner = std::make_unique<TLocalDdeServer>(partnerService, QStringLiteral("DDE"));
    partner->SetItem(QStringLiteral("V"), QStringLiteral("17"));
    Step(board, 2999);
    EXPECT_FALSE(client->Connected); // not before three seconds have passed
    Step(board, 1);
    EXPECT_TRUE(client->Connected);
    EXPECT_TRUE(PumpUntil([&] {
        Step(board);
        return client->Outputs[0]->GetPinText() == QStringLiteral("17");
    }));

    // The partner goes: the output keeps its text, the client tries again later.
    partner.reset();
    EXPECT_TRUE(PumpUntil([&] {
        Step(board);
        return !client->Connected;
    }));
    for (int i = 0; i < 10; ++i)
        Step(board, 1000);
    EXPECT_FALSE(client->Connected);
    EXPECT_EQ(client->Outputs[0]->GetPinText(), QStringLiteral("17"));
    QCoreApplication::processEvents();
    // Missing at the start and gone later: one conversation, told once.
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(partnerService));
    board.EndSimulation();
}

TEST_F(DdeTest, GarbageFromThePartnerChangesNoPinAndIsToldOnce)
{
    const QString partnerService = service + QStringLiteral("G");
    QLocalServer partner;
    ASSERT_TRUE(partner.listen(DdeSocketName(partnerService, QStringLiteral("DDE"))));
    TPlatine board;
    auto* client = PlaceClient(board, partnerService, QStringLiteral("V"), 0);
    client->Outputs[0]->SetPinText(QStringLiteral("kept"));
    TScopedMessageResponder messages;
    board.StartSimulation();
    ASSERT_TRUE(client->Connected);
    ASSERT_TRUE(PumpUntil([&] { return partner.hasPendingConnections(); }));
    QLocalSocket* peer = partner.nextPendingConnection();
    peer->write("HELLO\n\x01\x02\x03\nDATA\nDATA a b c d\n");
    peer->write(QByteArray(3 << 20, 'x')); // no line end at all
    peer->flush();
    for (int i = 0; i < 50; ++i)
        Step(board);
    QCoreApplication::processEvents();
    EXPECT_TRUE(client->Connected);
    EXPECT_EQ(client->Outputs[0]->GetPinText(), QStringLiteral("kept"));
    EXPECT_EQ(messages.Requests().size(), 1u);
    board.EndSimulation();
}

TEST_F(DdeTest, AServiceServedByAnotherInstanceIsToldAtTheRunStart)
{
    TLocalDdeServer other(service, QStringLiteral("DDE"));
    ASSERT_TRUE(other.Serving());
    TPlatine board;
    TScopedMessageResponder messages;
    Place<TBT_DDE_Server>(board, 0); // placing says nothing yet
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.Requests().empty());
    for (int run = 0; run < 2; ++run) {
        board.StartSimulation();
        Step(board);
        board.EndSimulation();
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(service));
}

// The partner process of the next test: a board with a server component whose input 0 shows
// the text given in the environment, stepped until it is ended.
TEST_F(DdeTest, DISABLED_PartnerProcess)
{
    SetDdeServiceName(qEnvironmentVariable("TAVRINOL_DDE_PEER"));
    TPlatine board;
    auto* server = Place<TBT_DDE_Server>(board, 0);
    auto* source = Place<TTextSource>(board, 1);
    source->Text = qEnvironmentVariable("TAVRINOL_DDE_TEXT");
    WirePins(board, *source->Outputs[0], *server->Inputs[0]);
    board.StartSimulation();
    for (QElapsedTimer t; !t.isValid() || t.elapsed() < 20000;) {
        if (!t.isValid())
            t.start();
        Step(board);
    }
    board.EndSimulation();
}

TEST_F(DdeTest, ClientReadsAServerComponentOfAnotherProcess)
{
    const QString peerService = service + QStringLiteral("PEER");
    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVRINOL_DDE_PEER"), peerService);
    env.insert(QStringLiteral("TAVRINOL_DDE_TEXT"), QStringLiteral("from the other side"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    // The partner runs its one test whatever shard of the tests this process runs.
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    peer.setProcessEnvironment(env);
    peer.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=DdeTest.DISABLED_PartnerProcess")});
    ASSERT_TRUE(peer.waitForStarted(10000));

    TPlatine board;
    auto* client = PlaceClient(board, peerService, QStringLiteral("MAIN_DDES1_S0"), 0);
    TScopedMessageResponder messages;
    board.StartSimulation();
    const bool shown = PumpUntil(
        [&] {
            Step(board, 1000);
            return client->Outputs[0]->GetPinText() == QStringLiteral("from the other side");
        },
        15000);
    board.EndSimulation();
    peer.kill();
    peer.waitForFinished(5000);
    EXPECT_TRUE(shown) << peer.readAllStandardError().constData();
}
