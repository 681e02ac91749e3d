// The serial-port object on real pseudo-terminal pairs: opening by COM number, exclusive use,
// the frames a Linux line takes, reads and writes with their limits, events in the GUI thread,
// and a device that goes away.
#include "hardware/SerialTestSupport.h"

#include "hardware/transport/ComPort.h"

#include <termios.h>

namespace {

using ComPortTest = SerialFixture;

// Turns text into the byte vector that the peer returns, so that the two can be compared directly.
std::vector<uint8_t> ByteVector(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

} // namespace

TEST_F(ComPortTest, PortNamesAndRates)
{
    // Number 0 means that no port is chosen; setting it on an open port closes it.
    EXPECT_EQ(ComPortName(0), QStringLiteral("NoPort"));
    EXPECT_EQ(ComPortName(3), QStringLiteral("COM3"));
    EXPECT_EQ(ComPortName(12), QStringLiteral("COM12"));
    EXPECT_EQ(BaudValue(TBaudRate::Baud110), 110);
    EXPECT_EQ(BaudValue(TBaudRate::Baud56000), 56000);
    EXPECT_EQ(BaudValue(TBaudRate::Baud256000), 256000);
    EXPECT_EQ(BaudList().size(), 15);
    // COM numbers start at 1 and the kernel's ports at 0, so without an entry of its own COM n is
    // ttyS(n-1).
    EXPECT_EQ(ComDeviceNode(1), QStringLiteral("/dev/ttyS0"));
    MapCom(5, QStringLiteral("/dev/serial/by-id/usb-adapter"));
    EXPECT_EQ(ComDeviceNode(5), QStringLiteral("/dev/serial/by-id/usb-adapter"));
}

TEST_F(ComPortTest, ComNumbersShowTheirDeviceAndTakeAnyOfTheSystem)
{
    EXPECT_EQ(ComChoiceText(5), QStringLiteral("COM 5 (/dev/ttyS4)"));
    // The blanks around the path are cut off before it is stored, as the next two checks show.
    ASSERT_TRUE(SetComDeviceNode(5, QStringLiteral(" /dev/ttyUSB0 ")));
    EXPECT_EQ(ComChoiceText(5), QStringLiteral("COM 5 (/dev/ttyUSB0)"));
    EXPECT_EQ(ComDeviceNode(5), QStringLiteral("/dev/ttyUSB0"));
    ASSERT_TRUE(SetComDeviceNode(12, QStringLiteral("/dev/pts/7")));
    // An empty device gives the number its default back; the others stay.
    ASSERT_TRUE(SetComDeviceNode(5, QString()));
    EXPECT_EQ(ComDeviceNode(5), QStringLiteral("/dev/ttyS4"));
    EXPECT_EQ(ComDeviceNode(12), QStringLiteral("/dev/pts/7"));
    // The entry is removed from the table, not stored as an empty text.
    EXPECT_FALSE(TIniFile(ComPortTableFile()).ValueExists(QStringLiteral("Ports"), QStringLiteral("COM5")));

    // The devices: adapters by name first, then each kind in number order; other nodes not.
    const QString dev = folder.path() + QStringLiteral("/dev");
    QDir().mkpath(dev + QStringLiteral("/serial/by-id"));
    // The names are out of order on purpose. ttyS10 would sort before ttyS2 as text, and ttySAC0,
    // tty1 and null only resemble serial ports or are none at all.
    for (const char* name : {"ttyS10", "ttyS2", "ttyUSB1", "ttyACM0", "ttyUSB0", "ttySAC0", "tty1",
                             "null", "serial/by-id/usb-FTDI_FT232R-if00-port0"}) {
        QFile f(dev + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList expected;
    for (const char* name : {"serial/by-id/usb-FTDI_FT232R-if00-port0", "ttyUSB0", "ttyUSB1",
                             "ttyACM0", "ttyS2", "ttyS10"})
        expected << dev + u'/' + QString::fromLatin1(name);
    EXPECT_EQ(SystemSerialDevices(dev), expected);
    EXPECT_TRUE(SystemSerialDevices(dev + QStringLiteral("/none")).isEmpty());

    // A table that cannot be written says why.
    QDir(folder.path()).rename(QStringLiteral("Settings"), QStringLiteral("Moved"));
    QFile blocker(folder.path() + QStringLiteral("/Settings"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(SetComDeviceNode(3, QStringLiteral("/dev/ttyUSB0"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// A COM choice marks the numbers whose device this machine has: a node that is there (a USB
// adapter's, a pty's), not one that is missing, and of the kernel's serial ports only those
// with a UART behind them, also when reached through a link.
TEST_F(ComPortTest, ComChoicesMarkTheDevicesThatExist)
{
    const QString dev = folder.path() + QStringLiteral("/dev");
    const QString sys = folder.path() + QStringLiteral("/sys");
    QDir().mkpath(dev + QStringLiteral("/serial/by-id"));
    // Ordinary files stand for the device nodes, since the check asks whether a node exists and
    // does not open it as a port.
    for (const char* name : {"ttyUSB0", "ttyS1", "ttyS2"}) {
        QFile f(dev + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The kernel reports a port's UART type here, and 0 means that none was found. ttyS1 therefore
    // counts as absent although its node exists, while ttyS2 with type 4 counts as present.
    for (const auto& [port, uart] : {std::pair{"ttyS1", "0\n"}, std::pair{"ttyS2", "4\n"}}) {
        QDir().mkpath(sys + u'/' + QString::fromLatin1(port));
        QFile f(sys + u'/' + QString::fromLatin1(port) + QStringLiteral("/type"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(uart);
    }
    // The link leads to ttyS1, so it must be judged by the port it points to and not by its own
    // name.
    ASSERT_TRUE(QFile::link(dev + QStringLiteral("/ttyS1"), dev + QStringLiteral("/serial/by-id/usb-none")));
    struct Case {
        const char* node;
        bool present;
    };
    // ttyUSB0 has no type entry and is present by its node alone. A folder such as "serial" is no
    // device, although the path exists.
    const Case cases[] = {
        {"ttyUSB0", true}, {"ttyUSB1", false}, {"ttyS1", false},
        {"ttyS2", true},   {"serial/by-id/usb-none", false}, {"serial", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SerialDevicePresent(dev + u'/' + QString::fromLatin1(c.node), sys), c.present) << c.node;

    Ctx().CurrentLanguage = 0;
    MapCom(7, dev + QStringLiteral("/ttyUSB0"));
    MapCom(8, dev + QStringLiteral("/ttyUSB1"));
    EXPECT_EQ(ComChoiceText(7), QStringLiteral("COM 7 (%1/ttyUSB0) – vorhanden").arg(dev));
    EXPECT_EQ(ComChoiceText(8), QStringLiteral("COM 8 (%1/ttyUSB1)").arg(dev));
    // The mark is worded in the current language at each call, so the same number now shows the
    // English text.
    Ctx().CurrentLanguage = 1;
    EXPECT_TRUE(ComChoiceText(7).endsWith(QStringLiteral(" – present")));
}

TEST_F(ComPortTest, WritesReadsAndKeepsWhatWasNotAskedFor)
{
    TPtyPeer peer;
    MapCom(3, peer.Node);
    TCate cate;
    cate.SetBaudRate(TBaudRate::Baud19200); // stored while closed, applied at opening
    // A closed port takes no bytes and returns 0, while its queue count is -1, which keeps it
    // apart from an open port with nothing waiting.
    EXPECT_EQ(cate.Write("x", 1), 0);
    EXPECT_EQ(cate.InQueCount(), -1);
    // Choosing a port number opens it; there is no separate call.
    cate.SetPort(3);
    ASSERT_TRUE(cate.Connected());
    termios tio{};
    // Both ends of the pair share one set of line settings, so the test can read here what the
    // port has applied.
    ASSERT_EQ(tcgetattr(peer.SlaveDescriptor(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B19200));
    EXPECT_EQ(tio.c_lflag & ICANON, 0u); // raw

    EXPECT_EQ(cate.Write("HELLO\r\n", 7), 7);
    EXPECT_EQ(peer.Receive(7), ByteVector("HELLO\r\n"));

    char buffer[8] = {};
    EXPECT_EQ(cate.Read(buffer, 3), 0); // nothing waiting: at once
    peer.Send("12345");
    // Sent bytes take a moment to arrive, and a read does not wait for them, so the queue must be
    // full before reading.
    ASSERT_TRUE(WaitForQueue([&] { return cate.InQueCount(); }, 5));
    // Takes no more than was asked for: of the five bytes three are returned and two stay in the
    // queue.
    EXPECT_EQ(cate.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "123");
    EXPECT_EQ(cate.InQueCount(), 2);
    cate.PurgeIn();
    EXPECT_EQ(cate.InQueCount(), 0);

    // Queue sizes take effect at the next opening: the same value passes, another is refused.
    EXPECT_NO_THROW(cate.SetReadBufferSize(cate.ReadBufferSize()));
    // Caught by hand because the message itself is compared, including its trailing blank.
    try {
        cate.SetReadBufferSize(100);
        FAIL() << "no error";
    } catch (const ECommError& e) {
        EXPECT_STREQ(e.what(), "Port already assigned (open) (Error: -1) ");
    }
    cate.SetPort(0);
    EXPECT_FALSE(cate.Connected());
    EXPECT_NO_THROW(cate.SetReadBufferSize(100));
}

TEST_F(ComPortTest, SecondOpeningOfAPortFailsAndMissingPortStaysClosed)
{
    TPtyPeer peer;
    MapCom(4, peer.Node);
    // Both numbers lead to one node, so exclusive use must hold for the device and not merely for
    // the COM number.
    MapCom(6, peer.Node);
    TCate first;
    first.SetPort(4);
    ASSERT_TRUE(first.Connected());
    TCate second; // the same device under another number
    second.SetPort(6);
    EXPECT_FALSE(second.Connected());
    // This code tells a port in use from one that is missing, which gives ENOENT further down.
    EXPECT_EQ(second.LastError(), EWOULDBLOCK);
    first.SetPort(0);
    // The same number is set again after a failed opening, and this must try to open once more.
    second.SetPort(6);
    EXPECT_TRUE(second.Connected());

    MapCom(7, folder.path() + QStringLiteral("/no-such-tty"));
    TCate missing;
    missing.SetPort(7);
    EXPECT_FALSE(missing.Connected());
    EXPECT_EQ(missing.LastError(), ENOENT);
    Ctx().CurrentLanguage = 0;
    EXPECT_EQ(SerialErrorText(missing.LastError()), QStringLiteral("Die Schnittstelle gibt es nicht."));
    Ctx().CurrentLanguage = 1;
    EXPECT_EQ(SerialErrorText(missing.LastError()), QStringLiteral("The port does not exist."));
    // A closed port returns before it touches the buffer, so null is accepted here.
    EXPECT_EQ(missing.Read(nullptr, 0), 0);
    EXPECT_FALSE(missing.GetModemSignal(msCts));
    // Setting DTR is let pass on a closed port, whereas the direct line call below throws.
    EXPECT_NO_THROW(missing.SetDTR(true));
    EXPECT_THROW(missing.EscapeFunction(TModemLine::Dtr, true), ECommError);
}

TEST_F(ComPortTest, FramesALinuxLineTakes)
{
    TPtyPeer peer;
    MapCom(2, peer.Node);
    RecordModemLines(); // records the frames too (a pty itself keeps 8 bits without parity)
    TCate cate;
    cate.SetPort(2);
    ASSERT_TRUE(cate.Connected());
    struct TCase {
        TDataBits bits;
        TParity parity;
        TStopBits stop;
        tcflag_t size;
        tcflag_t parityBits;
        // A tty has a single flag for more than one stop bit, so 1.5 and 2 stop bits both set
        // CSTOPB.
        bool twoStop;
    };
    // Mark and space parity both need CMSPAR; with PARODD added the parity bit is fixed at 1,
    // without it at 0.
    const TCase cases[] = {
        {TDataBits::_8, TParity::None, TStopBits::_1, CS8, 0, false},
        {TDataBits::_7, TParity::Even, TStopBits::_2, CS7, PARENB, true},
        {TDataBits::_6, TParity::Odd, TStopBits::_1, CS6, PARENB | PARODD, false},
        {TDataBits::_7, TParity::Mark, TStopBits::_1, CS7, PARENB | PARODD | CMSPAR, false},
        {TDataBits::_8, TParity::Space, TStopBits::_1, CS8, PARENB | CMSPAR, false},
        {TDataBits::_5, TParity::None, TStopBits::_1_5, CS5, 0, true},
    };
    for (const TCase& c : cases) {
        cate.SetDatabits(c.bits);
        cate.SetParity(c.parity);
        cate.SetStopbits(c.stop);
        // Each setter sends a complete frame, so the last one logged holds all three settings of
        // the case.
        const uint32_t bits = FrameControlBits(log.Frames.back());
        EXPECT_EQ(bits & CSIZE, c.size) << int(c.bits);
        EXPECT_EQ(bits & (PARENB | PARODD | CMSPAR), c.parityBits) << int(c.parity);
        EXPECT_EQ((bits & CSTOPB) != 0, c.twoStop) << int(c.stop);
    }
    // Every rate of the list is taken (rates without a termios code are set by number).
    for (int rate = 0; rate <= int(TBaudRate::Baud256000); ++rate) {
        EXPECT_NO_THROW(cate.SetBaudRate(TBaudRate(rate))) << BaudValue(TBaudRate(rate));
        EXPECT_EQ(log.Frames.back().Baud, BaudValue(TBaudRate(rate)));
    }
    EXPECT_EQ(FrameControlBits({9600, 8, 0, 0}) & CBAUD, tcflag_t(B9600));
    // 14400 has no code of its own, so the rate field holds the marker for a rate given as a
    // number.
    EXPECT_EQ(FrameControlBits({14400, 8, 0, 0}) & CBAUD, 0x1000u); // the kernel's BOTHER
    // No tty has four data bits: refused, and the port keeps its settings.
    try {
        cate.SetDatabits(TDataBits::_4);
        FAIL() << "no error";
    } catch (const ECommError& e) {
        EXPECT_EQ(e.ErrorCode, kSerialDataBitsRefused);
    }
    // Five data bits were set by the last row of the table, and the refused change must leave them
    // in place.
    EXPECT_EQ(cate.Databits(), TDataBits::_5);
    EXPECT_TRUE(cate.Connected());
}

TEST_F(ComPortTest, LineControlBitsAtOpening)
{
    TPtyPeer peer;
    MapCom(1, peer.Node);
    RecordModemLines();
    struct TCase {
        bool multimeter, gdm;
        std::vector<std::string> calls;
    };
    // Each flag raises one line and lowers the other, so that they can supply an adapter. With
    // both flags set BisteGDM wins, and with neither the lines are left untouched.
    const TCase cases[] = {
        {true, false, {"SETDTR", "CLRRTS"}},
        {false, true, {"SETRTS", "CLRDTR"}},
        {true, true, {"SETRTS", "CLRDTR"}},
        {false, false, {}},
    };
    for (const TCase& c : cases) {
        log.Calls.clear();
        // Created anew in each pass, so its end closes the port and the next pass can open it
        // again.
        TCate cate;
        cate.Multimeter = c.multimeter;
        cate.BisteGDM = c.gdm;
        cate.SetPort(1);
        ASSERT_TRUE(cate.Connected());
        EXPECT_EQ(log.Calls, c.calls);
        // Changed while the port is open: each query follows its own bit of the current status,
        // and DSR stays off because its bit is missing.
        log.Status = kModemCts | kModemRlsd;
        EXPECT_TRUE(cate.GetModemSignal(msCts));
        EXPECT_FALSE(cate.GetModemSignal(msDsr));
        EXPECT_TRUE(cate.GetModemSignal(msRlsd));
    }
}

TEST_F(ComPortTest, EventsRunInTheGuiThreadInOrder)
{
    TPtyPeer peer;
    MapCom(8, peer.Node);
    TCate cate;
    std::vector<std::string> order;
    // The argument is the number of bytes waiting, and the handler takes them all, so the queue is
    // empty for the second half of the test.
    cate.OnRxChar = [&](int32_t n) {
        order.push_back("rx" + std::to_string(n));
        char b[16];
        cate.Read(b, n);
    };
    cate.OnReceive = [&] { order.push_back("receive"); };
    cate.OnRxFlag = [&] { order.push_back("flag"); };
    cate.SetPort(8);
    ASSERT_TRUE(cate.Connected());
    peer.Send("ABCD");
    ASSERT_TRUE(WaitForQueue([&] { return cate.InQueCount(); }, 4));
    // The event needs a turn of the event loop. The loop ends at the first event and gives up
    // after 200 turns of at most 10 ms, about two seconds.
    for (int i = 0; i < 200 && order.empty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(order, std::vector<std::string>{"rx4"});

    order.clear();
    peer.Send("WXYZ");
    ASSERT_TRUE(WaitForQueue([&] { return cate.InQueCount(); }, 4));
    // Hands both event bits over directly, without the event loop, to fix the order of the
    // handlers within one call.
    cate.HandleEvents(evRxChar | evRxFlag);
    EXPECT_EQ(order, (std::vector<std::string>{"rx4", "receive", "flag"}));
}

TEST_F(ComPortTest, WriteThatNobodyTakesEndsAfterItsTimeout)
{
    TPtyPeer peer; // never reads
    MapCom(9, peer.Node);
    TCate cate;
    cate.SetPort(9);
    ASSERT_TRUE(cate.Connected());
    cate.WriteTimeout = 50;
    // A megabyte is far more than the line buffers while nobody reads, so the write is bound to
    // get stuck partway.
    const std::vector<uint8_t> big(1 << 20, 0x55);
    const int32_t written = cate.Write(big.data(), int32_t(big.size()));
    // The bytes taken before the timeout are counted, and running out of time neither returns an
    // error nor closes the port.
    EXPECT_GT(written, 0);
    EXPECT_LT(written, int32_t(big.size()));
    EXPECT_TRUE(cate.Connected());
}

// Told by a read or by the queue count, whether or not bytes were waiting.
TEST_F(ComPortTest, DeviceThatGoesAwayClosesThePortAndIsReportedOnce)
{
    const struct {
        bool byRead;
        std::string waiting;
    } cases[] = {{true, ""}, {false, ""}, {true, "abc"}, {false, "abc"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.byRead ? "read" : "queue count") + ", waiting: " + c.waiting);
        lost.clear();
        TPtyPeer peer;
        MapCom(10, peer.Node);
        TCate cate;
        cate.SetPort(10);
        ASSERT_TRUE(cate.Connected());
        if (!c.waiting.empty()) {
            peer.Send(c.waiting);
            // The bytes must have arrived before the peer goes, or these cases would repeat the
            // ones with nothing waiting.
            ASSERT_TRUE(WaitForQueue([&] { return cate.InQueCount(); }, int32_t(c.waiting.size())));
        }
        peer.Vanish();
        char b[4];
        // Bytes still waiting are given up with the device: even with "abc" in the queue the read
        // returns 0 and the count -1.
        if (c.byRead)
            EXPECT_EQ(cate.Read(b, 4), 0);
        else
            EXPECT_EQ(cate.InQueCount(), -1);
        EXPECT_FALSE(cate.Connected());
        // Further calls on the closed port must neither report the loss again nor replace the
        // stored error, which the last checks confirm.
        EXPECT_EQ(cate.Read(b, 4), 0);
        EXPECT_EQ(cate.Write("x", 1), 0);
        ASSERT_EQ(lost.size(), 1u);
        EXPECT_TRUE(lost[0].startsWith(QStringLiteral("COM10: ")));
        EXPECT_EQ(cate.LastError(), kSerialHungUp);
    }
}
