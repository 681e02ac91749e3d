// Pins, pin and port records, the shared helpers and the port permission map.
#include "hardware/HardwareTestSupport.h"

#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/device/IoInterface.h"
#include "hardware/framework/device/PortDriver.h"
#include "platform/Filer.h"

#include <QBuffer>

namespace {

// Checks how pin values become filtered readings, converter counts, port words and stored records,
// and how the driver opens I/O addresses. Record and ReadRecord pass a port through TWriter and
// TReader in memory, so a test can compare bytes or feed a hand-built record to a port; ReadRecord
// also fails when the port leaves bytes unread. The tests share the fixture's fake clock and
// simulated I/O, and many steps build on the state left by the step before, so their order within
// a test matters.
QByteArray Record(TIOPort& port)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(buffer);
    port.writeToStream(writer);
    return data;
}

void ReadRecord(TIOPort& port, const QByteArray& data)
{
    // QBuffer wants a pointer to an array it may change, so the const record is copied first.
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer);
    port.readFromStream(reader);
    EXPECT_TRUE(reader.AtEnd());
}

} // namespace

using PinTest = HardwareFixture;

TEST_F(PinTest, HistoryOfThreeGivesTheMedianOtherwiseTheLastValue)
{
    TPin filtered;
    filtered.HistoryLength = 3;
    // The window holds 1, 9, 2, whose median is 2. The last value is 2 as well, so it takes the 7
    // below to show that the window moves on and drops the 1.
    for (Extended v : {1.0L, 9.0L, 2.0L})
        SetPinValue(filtered, v);
    EXPECT_EQ(GetPinValue(filtered), 2.0L);
    SetPinValue(filtered, 7.0L); // 7, 2, 9
    EXPECT_EQ(GetPinValue(filtered), 7.0L);

    TPin plain;
    for (Extended v : {1.0L, 9.0L, 2.0L})
        SetPinValue(plain, v);
    EXPECT_EQ(GetPinValue(plain), 2.0L);
    // Without a history length the pin stores no samples at all, so an unfiltered pin does not
    // grow with each write.
    EXPECT_TRUE(plain.History.empty());
}

TEST_F(PinTest, DigitalReadsAndConverterCounts)
{
    TPin pin;
    pin.Min = 0.0L;
    pin.Max = 5.0L;
    pin.RawMin = 0;
    pin.RawMax = 255;
    SetPinValue(pin, 2.5L);
    // 2.5 is exactly the middle of 0 to 5 and still reads as low: a pin is high only above that
    // level.
    EXPECT_FALSE(GetPinDigital(pin));
    EXPECT_EQ(GetPinRounded(pin), 2); // 2.5 to even

    const struct {
        Extended value;
        int32_t raw;
    } cases[] = {{5.0L, 255}, {6.0L, 255}, {-1.0L, 0}, {2.5L, 128}, {0.0L, 0}};
    // Values outside Min to Max are clamped before they become counts: 6.0 gives 255 and -1.0
    // gives 0. In between the scale is linear, so 2.5 / 5 * 255 = 127.5, which rounds to 128.
    for (const auto& c : cases) {
        SetPinValue(pin, c.value);
        EXPECT_EQ(PinValueToRaw(pin), c.raw) << double(c.value);
    }
    // The way back uses the same scale: 51 / 255 * 5 = 1.0.
    PinRawToValue(pin, 51);
    EXPECT_NEAR(double(pin.Value), 1.0, 1e-12);

    // A raw range without width (a damaged record) converts to its minimum, never divides by 0.
    pin.RawMax = pin.RawMin = 7;
    SetPinValue(pin, 3.0L);
    EXPECT_EQ(PinValueToRaw(pin), 7);
    PinRawToValue(pin, 9);
    EXPECT_EQ(pin.Value, 0.0L);
}

TEST_F(PinTest, PortWordsCountOnlyValuesAboveTheThreshold)
{
    TDOutPort port;
    // Pin 0 sits on the threshold and does not count. Pin 1 gives 0x02 and pin 7 gives 0x80,
    // together 0x82.
    SetPinValue(*port.Pins[0], 2.5L);
    SetPinValue(*port.Pins[1], 2.6L);
    SetPinValue(*port.Pins[7], 5.0L);
    EXPECT_EQ(port.GetPinsAsWord(), 0x82);
    // 0x0105 has bits 0, 2 and 8 set. Bit 8 has no pin and is dropped without an error, which
    // leaves 0x05; a set bit writes the pin's maximum, 5.0.
    port.SetPinsFromWord(0x0105);
    EXPECT_EQ(port.GetPinsAsLong(), 0x05u); // only eight pins exist
    EXPECT_EQ(port.Pins[2]->Value, 5.0L);
}

// The words a port reads are kept between steps, and a pattern it is given again writes no pin:
// every way of changing a pin in between must still show. Each change time-stamps exactly the
// pins whose value it changes.
TEST_F(PinTest, PortWordsFollowEveryChangeOfAPin)
{
    TDInPort port; // eight pins, then twelve more
    // Twenty pins reach past 16 bits, so the word and the long read from this port can differ.
    for (int k = 8; k < 20; ++k)
        port.AddPin(QStringLiteral("Bit %1").arg(k), QStringLiteral("DI%1").arg(k), 0.0L, 5.0L,
                    false);
    struct TCase {
        const char* what;
        std::function<void()> change;
        uint32_t bits;    // GetPinsAsLong afterwards
        uint32_t stamped; // the pins time-stamped by the change
    };
    // The rows run in sequence on one port, and each expects the state its predecessor left;
    // moving or removing a row changes the numbers of those after it. For example, "word" writes
    // 0x0003 to a port at 0xF0003: pins 16 to 19 go low and are stamped (0xF0000), while pins 0
    // and 1 keep their old stamps. The reset differs in that it stamps all twenty pins, although
    // only bits 0, 1 and 19 were set.
    const TCase cases[] = {
        {"long", [&] { port.SetPinsFromLong(0xF0003); }, 0xF0003, 0xF0003},
        {"the same long", [&] { port.SetPinsFromLong(0xF0003); }, 0xF0003, 0},
        {"one pin", [&] { SetPinValue(*port.Pins[1], 0.0L); }, 0xF0001, 0x2},
        {"the long again", [&] { port.SetPinsFromLong(0xF0003); }, 0xF0003, 0x2},
        {"word", [&] { port.SetPinsFromWord(0x0003); }, 0x3, 0xF0000},
        {"converter count", [&] { PinRawToValue(*port.Pins[5], 255); }, 0x23, 0x20},
        {"the word again", [&] { port.SetPinsFromWord(0x0003); }, 0x3, 0x20},
        {"port value", [&] { port.SetValue(19, 5.0L); }, 0x80003, 1u << 19},
        {"reset", [&] { port.ResetPins(); }, 0, 0xFFFFF},
        {"the word after the reset", [&] { port.SetPinsFromWord(0x0003); }, 0x3, 0x3},
        {"a pin more", [&] { port.AddPin(QStringLiteral("Bit 20"), QStringLiteral("DI20"),
                                         0.0L, 5.0L, false); }, 0x3, 1u << 20},
        {"filtered", [&] {
             // With a history of three, two samples of 5.0 outvote whatever the third is, so the
             // median is high and bit 7 appears.
             port.Pins[7]->HistoryLength = 3;
             for (int k = 0; k < 2; ++k)
                 SetPinValue(*port.Pins[7], 5.0L);
         }, 0x83, 0x80},
        {"digital", [&] { SetPinDigital(*port.Pins[0], false); }, 0x82, 0x1},
    };
    for (const TCase& c : cases) {
        // Each row needs its own time; otherwise stamps from the row before would equal now and be
        // counted again. The fake clock stands still during the change, so reading it beforehand
        // gives the stamp to look for.
        fake.clock.AdvanceMs(1);
        const int64_t now = fake.clock.PerformanceCounter();
        c.change();
        EXPECT_EQ(port.GetPinsAsLong(), c.bits) << c.what;
        // The word is the low half of the long: 0x80003 reads as 0x0003.
        EXPECT_EQ(port.GetPinsAsWord(), uint16_t(c.bits)) << c.what;
        uint32_t stamped = 0;
        for (size_t i = 0; i < port.Pins.size(); ++i)
            if (port.Pins[i]->TimeStamp == now)
                stamped |= 1u << i;
        EXPECT_EQ(stamped, c.stamped) << c.what;
    }
}

TEST_F(PinTest, SharedHelpers)
{
    const struct {
        const char* text;
        uint16_t value;
    } hex[] = {{"", 0},         {"378", 0x0378},  {"0x378", 0x0378}, {"12345", 0x2345},
               {"3G8", 0x0308}, {"ffff", 0xFFFF}, {"10000", 0}};
    // Characters that are no hex digit count as 0 but keep their place, which is why both "0x378"
    // and "3G8" convert. Only the last four digits survive, so "12345" becomes 0x2345 and "10000"
    // becomes 0.
    for (const auto& c : hex)
        EXPECT_EQ(HexToWord(QString::fromLatin1(c.text)), c.value) << c.text;

    const struct {
        int digits;
        Extended x;
        double expected;
    } round[] = {{3, 0.0123456L, 0.0123}, {2, 987.65L, 990.0}, {0, 3.14159L, 3.14159},
                 {12, 3.14159L, 3.14159}, {3, -2.71828L, -2.72}, {1, 25.0L, 20.0}};
    // The digits are significant ones, not decimals: two digits of 987.65 give 990. Zero digits
    // leaves the value as it is, and a tie goes to the even digit, so 25 with one digit becomes
    // 20.
    for (const auto& c : round)
        EXPECT_NEAR(double(RoundSignificant(c.digits, c.x)), c.expected, 1e-12) << c.digits;

    // The checksum lives in the caller's variable: it starts at 0xFFFF and each step folds one
    // byte into it, so the byte order matters.
    uint16_t crc = 0xFFFF;
    for (uint8_t b : {0x01, 0x03, 0x00, 0x00, 0x00, 0x01})
        Crc16Step(b, crc);
    EXPECT_EQ(crc, 0x0A84);
}

TEST_F(PinTest, PortRangeAccessEditsWholeMapBytes)
{
    TNT40& driver = PortDriver();
    uint8_t b = 0;
    EXPECT_EQ(driver.GetIopmByte(0x6F, b), kPortIoNotOpen); // before the device is open
    EXPECT_TRUE(io.MapReads.empty());

    ASSERT_EQ(driver.OpenDevice(), 0);
    // One map byte covers eight ports, and a cleared bit grants access. Port 0x378 / 8 is byte
    // 0x6F, and ports 0x378 to 0x37A are its bits 0 to 2, so 0xFF becomes 0xF8.
    EXPECT_EQ(driver.SetPortRangeAccess(0x378, 0x37A, true), 0);
    EXPECT_EQ(io.MapReads, std::vector<uint16_t>{0x6F});
    EXPECT_EQ(io.MapWrites, std::vector<uint16_t>{0x6F});
    driver.GetIopmByte(0x6F, b);
    EXPECT_EQ(b, 0xF8);

    // The check of the byte above was itself a map read, so the logs are emptied before the next
    // range is counted.
    io.MapReads.clear();
    io.MapWrites.clear();
    // This range crosses a byte border: 0x3F6 and 0x3F7 are bits 6 and 7 of byte 0x7E (0x3F
    // remains), 0x3F8 to 0x3FA are bits 0 to 2 of byte 0x7F (0xF8 remains). Each byte is read and
    // written once.
    EXPECT_EQ(driver.SetPortRangeAccess(0x3F6, 0x3FA, true), 0);
    EXPECT_EQ(io.MapReads, (std::vector<uint16_t>{0x7E, 0x7F}));
    EXPECT_EQ(io.MapWrites, (std::vector<uint16_t>{0x7E, 0x7F}));
    driver.GetIopmByte(0x7E, b);
    EXPECT_EQ(b, 0x3F);
    driver.GetIopmByte(0x7F, b);
    EXPECT_EQ(b, 0xF8);

    io.MapReads.clear();
    EXPECT_EQ(driver.SetPortRangeAccess(0x37A, 0x378, true), 0); // reversed: nothing
    EXPECT_TRUE(io.MapReads.empty());

    // Only activated, granted ports are touched.
    PortWriteByte(0x378, 1);
    EXPECT_EQ(io.RefusedAccesses, 1);
    // Editing the map is not enough, as the refused write above shows; it takes effect with the
    // activation. Port 0x37B is bit 3 of its byte and was not granted, so it is the second
    // refusal.
    driver.ActivateIopm();
    PortWriteByte(0x378, 1);
    PortWriteByte(0x37B, 1);
    EXPECT_EQ(io.RefusedAccesses, 2);
    EXPECT_EQ(io.Register(0x378), 1);
    driver.CloseDevice();
}

TEST_F(PinTest, PortRecordListsItsValuesInOrder)
{
    TDOutPort port;
    port.Name = QStringLiteral("Out^put");
    port.BaseAddress = 0x378;
    SetPinValue(*port.Pins[1], 5.0L);
    // Index 10 is the last of the eleven parameters, so a record that stored fewer would show
    // here.
    port.Pins[1]->Params[10] = 77;
    const QByteArray data = Record(port);
    EXPECT_EQ(port.Name, QStringLiteral("Out put")); // the caret is blanked in the port itself

    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TReader r(buffer);
    // The caret separates the name from the record version, here 1. A caret inside the name would
    // be taken for that separator, so writing replaces it with a space.
    EXPECT_EQ(r.ReadString(), QStringLiteral("Out put^1"));
    EXPECT_EQ(r.ReadInteger(), 0x378);
    EXPECT_FALSE(r.ReadBoolean());
    EXPECT_EQ(r.ReadInteger(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(r.ReadString(), QStringLiteral("Bit %1^1").arg(i));
        EXPECT_EQ(r.ReadString(), QStringLiteral("DO%1").arg(i));
        EXPECT_EQ(r.ReadInteger(), 0); // port index
        EXPECT_EQ(r.ReadInteger(), 0); // pin index
        EXPECT_EQ(r.ReadFloat(), 0.0L);
        EXPECT_EQ(r.ReadFloat(), 5.0L);
        EXPECT_FALSE(r.ReadBoolean());
        EXPECT_EQ(r.ReadFloat(), i == 1 ? 5.0L : 0.0L);
        EXPECT_EQ(r.ReadInteger(), 0);
        EXPECT_EQ(r.ReadInteger(), 255);
        EXPECT_EQ(r.ReadFloat(), 1.0L);
        EXPECT_EQ(r.ReadFloat(), 0.0L);
        EXPECT_EQ(r.ReadInteger(), 1); // output
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(r.ReadInteger(), 0);
        for (int k = 0; k < 11; ++k)
            EXPECT_EQ(r.ReadInteger(), (i == 1 && k == 10) ? 77 : 0);
    }
    EXPECT_TRUE(r.AtEnd());

    // Read back into a fresh port: the same record again.
    TDOutPort again;
    ReadRecord(again, data);
    EXPECT_EQ(again.Name, QStringLiteral("Digitalausgänge")); // the constructor's name stays
    // The name is part of the record, so it has to match before the bytes can be compared.
    again.Name = port.Name;
    EXPECT_EQ(Record(again), data);
}

TEST_F(PinTest, OldAndResizedRecords)
{
    // A record without versions: directions follow the port, calibration is neutral.
    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        TWriter w(buffer);
        w.WriteString(QStringLiteral("Old"));
        w.WriteInteger(0x300);
        // This flag marks an input port. It overrides the direction of the TDOutPort that reads
        // it, so its pins end up with IsOutput 0.
        w.WriteBoolean(true);
        w.WriteInteger(2);
        for (int i = 0; i < 2; ++i) {
            w.WriteString(QStringLiteral("Line %1").arg(i));
            w.WriteString(QStringLiteral("L%1").arg(i));
            w.WriteInteger(0);
            w.WriteInteger(0);
            w.WriteFloat(-10.0L);
            w.WriteFloat(10.0L);
            w.WriteBoolean(true);
            w.WriteFloat(3.0L);
            w.WriteInteger(0);
            // A pin without a version ends here. Factor, offset, direction and parameters are
            // absent, and the reader must not try to fetch them from the next pin.
            w.WriteInteger(4095);
        }
    }
    TDOutPort port;
    ReadRecord(port, data);
    EXPECT_EQ(port.LoadedVersion, 0);
    ASSERT_EQ(port.Pins.size(), 2u); // the stored count replaces the constructor's pins
    for (const auto& pin : port.Pins) {
        EXPECT_EQ(pin->IsOutput, 0);
        EXPECT_EQ(pin->Factor, 1.0L);
        EXPECT_EQ(pin->Offset, 0.0L);
        EXPECT_EQ(pin->RawMax, 4095);
    }
    EXPECT_EQ(port.Pins[1]->Description, QStringLiteral("Line 1"));
    EXPECT_EQ(port.Pins[1]->Value, 3.0L);
    EXPECT_EQ(port.BaseAddress, 0x300);

    // A library keeps the pin texts of the current language when the count matches.
    TDOutPort english;
    english.Pins[0]->Description = QStringLiteral("Bit zero");
    const QByteArray stored = Record(english);
    // The flag sits in the shared context, so it has to be cleared again before the second read.
    // That read of the same record then does take the stored text.
    Ctx().LibraryLoading = true;
    TDOutPort library;
    ReadRecord(library, stored);
    EXPECT_EQ(library.Pins[0]->Description, QStringLiteral("Bit 0"));
    Ctx().LibraryLoading = false;
    ReadRecord(library, stored);
    EXPECT_EQ(library.Pins[0]->Description, QStringLiteral("Bit zero"));

    // A version that is no number is a stream error, not a crash.
    QByteArray bad;
    {
        QBuffer buffer(&bad);
        buffer.open(QIODevice::WriteOnly);
        TWriter w(buffer);
        w.WriteString(QStringLiteral("Name^x"));
    }
    QBuffer buffer(&bad);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer);
    EXPECT_THROW(port.readFromStream(reader), EFilerError);
}
