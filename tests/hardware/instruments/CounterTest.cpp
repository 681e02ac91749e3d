// The serial frequency counters: the Korvan module's frames and digits as tables, both counters
// against scripted devices on a pty.
#include "hardware/instruments/InstrumentTestSupport.h"

#include "hardware/instruments/Bk1856D.h"
#include "hardware/instruments/CounterProtocol.h"
#include "hardware/instruments/KorvanCounter.h"

namespace {

// An answer frame of the module.
std::vector<uint8_t> KorvanAnswer(int32_t count, uint8_t gate, int64_t t1 = 0, int64_t t2 = 0,
                                  uint16_t adc1 = 0, uint8_t di1 = 0)
{
    // T1 and T2 take five bytes each and the count four, all with the lowest byte first. The
    // analogue value is the exception, with its high byte first. Bytes that are not set stay 0.
    std::vector<uint8_t> f(kKorvanFrameSize, 0);
    for (int i = 0; i < 5; ++i) {
        f[size_t(i)] = uint8_t(t1 >> (8 * i));
        f[size_t(5 + i)] = uint8_t(t2 >> (8 * i));
    }
    for (int i = 0; i < 4; ++i)
        f[size_t(10 + i)] = uint8_t(uint32_t(count) >> (8 * i));
    f[14] = di1;
    f[17] = gate;
    f[18] = uint8_t(adc1 >> 8);
    f[19] = uint8_t(adc1);
    return f;
}

// Brings an answer into the array type the decoder takes. The bytes must not be more than the
// frame holds, since the copy does not check.
std::array<uint8_t, kKorvanFrameSize> Frame(const std::vector<uint8_t>& bytes)
{
    std::array<uint8_t, kKorvanFrameSize> frame{};
    std::copy(bytes.begin(), bytes.end(), frame.begin());
    return frame;
}

} // namespace

TEST(CounterProtocol, KorvanRequestAndFrame)
{
    std::array<double, 9> pwm{};
    pwm[0] = 300;   // limited
    pwm[1] = -4;
    pwm[2] = 17.5;  // half to even
    pwm[3] = 128.4;
    const auto request = KorvanRequest(0x01, 3, pwm);
    // The outputs are shifted left by three and the gate code is added: 1 * 8 + 3 = 0x0B.
    EXPECT_EQ(request[0], 0x0B); // DO1 and gate code 3
    EXPECT_EQ(request[1], 255);
    EXPECT_EQ(request[2], 0);
    EXPECT_EQ(request[3], 18);
    EXPECT_EQ(request[4], 128);
    // 0x1F shifted is 0xF8, and adding 0x10 gives 0x108, of which the byte keeps 0x08. Joining the
    // bits with "or" would give 0xF8 instead.
    EXPECT_EQ(KorvanRequest(0x1F, 0x10, {})[0], 0x08); // the carry is lost

    // The values show the signs: the count is a signed 32-bit number, while T2 with its top bit
    // set stays positive.
    const TKorvanFrame frame = DecodeKorvanFrame(Frame(KorvanAnswer(-2, 63, 0x12'3456'789A, 0xFF'0000'0001, 0x03FF, 1)));
    EXPECT_EQ(frame.T1, 0x12'3456'789A);
    EXPECT_EQ(frame.T2, 0xFF'0000'0001);
    EXPECT_EQ(frame.Count, -2);
    EXPECT_EQ(frame.Gate, 63);
    EXPECT_EQ(frame.Analog[0], 0x03FF);
    EXPECT_EQ(frame.Digital[0], 1);
}

TEST(CounterProtocol, KorvanFrequencyAndDigits)
{
    struct TCase {
        int32_t count;
        uint8_t gate;
        int64_t period;
        double frequency;
    };
    // The gate byte counts hundredths of a second, so 300 pulses in 50 are 300 / 0.5 = 600 Hz. At
    // 100 Hz and below the count gives way to the period, and without a period the result is -1.
    const TCase cases[] = {
        {5000, 100, 0, 5000},                 // 1 s gate
        {5000, 0, 0, 5000},                   // no gate byte: 1 s
        {50, 100, 368640, 50},                // 100 Hz and below: from the period
        {50, 100, 0, -1},                     // no period
        {300, 50, 0, 600},
    };
    for (const TCase& c : cases) {
        TKorvanFrame frame;
        frame.Count = c.count;
        frame.Gate = c.gate;
        // T1 stays 0, so T2 alone is the period.
        frame.T2 = c.period;
        EXPECT_DOUBLE_EQ(KorvanFrequency(frame), c.frequency) << c.count;
    }
    struct TDigits {
        double frequency;
        uint8_t gate;
        int32_t digits;
    };
    // Frequency and gate both matter: 5000 Hz gives 4 with gate 255 but 7 with gate 100.
    const TDigits digits[] = {{0.05, 0, 7}, {0.05, 63, 7}, {5, 0, 0},      {0.5, 3, 5},
                              {50, 63, 3},  {500, 255, 3}, {5000, 255, 4}, {2e6, 255, 7},
                              {2e6, 15, 4}, {5000, 100, 7}, {150, 31, 2}};
    for (const TDigits& d : digits)
        EXPECT_EQ(KorvanDigits(d.frequency, d.gate), d.digits) << d.frequency << " " << int(d.gate);
}

using CounterDeviceTest = InstrumentFixture;

TEST_F(CounterDeviceTest, KorvanRequestsAndDecodesInTurn)
{
    TKorvanFreq device;
    Start(device);
    EXPECT_EQ(instrument.Frames.back().Baud, 115200);
    const auto input = [&device](int32_t i) { return double(device.GetInputValue(i)); };
    device.SetValue(0, 3.0L);       // GT
    device.SetValue(1, 5.0L);       // DO1
    // Gate byte 0 (1 s): no answers are skipped after it.
    instrument.Expect({0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0}).Answer(KorvanAnswer(5000, 0, 0, 0, 1023, 1), 10);
    // One step sends the request and a later one takes the answer. The 20 ms between them cover
    // the answer's delay of 10 ms.
    device.MachEsJetzt(); // request
    fake.clock.AdvanceMs(20);
    device.MachEsJetzt(); // answer
    EXPECT_EQ(input(0), 5000);     // Z
    EXPECT_NEAR(input(1), 1.1, 1e-12); // ADC1
    EXPECT_EQ(input(9), 1);        // DI1

    // After a 0.63 s gate the next 31 answers leave Z alone; the inputs follow.
    const std::vector<uint8_t> request{0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // 31 / 0.63 is about 49 Hz, so the period decides: T2 - T1 = 368640, which is 50 Hz.
    instrument.Expect(request).Answer(KorvanAnswer(31, 63, 1000, 1000 + 368640), 0);
    device.MachEsJetzt();
    fake.clock.AdvanceMs(20);
    device.MachEsJetzt();
    EXPECT_EQ(input(0), 50);
    for (int i = 0; i < 31; ++i) {
        // A count of 9999 would give some 15871 Hz if it were used. DI1 carries the loop's number,
        // so its last value, 30, shows that these answers are still decoded.
        instrument.Expect(request).Answer(KorvanAnswer(9999, 63, 0, 1, 0, uint8_t(i)), 0);
        device.MachEsJetzt();
        fake.clock.AdvanceMs(20);
        device.MachEsJetzt();
    }
    EXPECT_EQ(input(0), 50);
    EXPECT_EQ(input(9), 30);
    // Half an answer, then silence: asked again after a second, nothing changes meanwhile.
    instrument.Expect(request).Answer(std::vector<uint8_t>(20, 0xAA), 0);
    device.MachEsJetzt();
    // 50 steps of 20 ms make up the second. No request is expected meanwhile, so one sent too
    // early would end up in Unexpected, which is checked at the end.
    for (int i = 0; i < 50; ++i) {
        fake.clock.AdvanceMs(20);
        device.MachEsJetzt();
    }
    EXPECT_EQ(input(9), 30);
    instrument.Expect(request).Answer(KorvanAnswer(700, 100), 0);
    device.MachEsJetzt();
    fake.clock.AdvanceMs(20);
    device.MachEsJetzt();
    // The twenty bytes of the broken answer must be gone by now, or they would shift the fields of
    // this one.
    EXPECT_EQ(input(0), 700);
    EXPECT_TRUE(instrument.Unexpected.empty());
    device.SimStop();
}

TEST_F(CounterDeviceTest, Bk1856dCommandsAndDisplayLines)
{
    TBK1856D device;
    Start(device);
    EXPECT_EQ(instrument.Frames.back().Baud, 9600);
    EXPECT_EQ(instrument.ModemCalls, (std::vector<std::string>{"SETDTR", "CLRRTS"}));
    auto& control = *device.Ports[0];
    control.MachEsJetzt();
    EXPECT_EQ(Written(), "D0\r"); // not in remote mode
    control.SetValue(1, 2.0L); // MOD
    control.SetValue(3, 5.0L); // RM
    control.SetValue(2, 5.0L); // /HLD
    control.MachEsJetzt();
    // Entering remote mode sends R1 first and then every setting, G0 included although GT was not
    // touched. MOD 2 goes out as F3.
    EXPECT_EQ(Written(), "R1\rF3\rG0\rH0\rD0\r");
    control.SetValue(0, 7.0L); // GT beyond its range
    control.MachEsJetzt();
    // In remote mode only the changed setting is sent, followed by the D0 of each step.
    EXPECT_EQ(Written(), "G3\rD0\r");
    EXPECT_EQ(control.Pins[0]->Value, 3.0L); // written back
    control.SetValue(3, 0.0L);
    control.MachEsJetzt();
    EXPECT_EQ(Written(), "R0\rD0\r");

    // The second line breaks off after "0000.5". That part has to be kept until the next piece
    // brings the rest.
    instrument.Send(Bytes("0001.23456 kHz\r0000.5"));
    device.Ports[1]->MachEsJetzt();
    EXPECT_DOUBLE_EQ(double(device.GetInputValue(0)), 1234.56);
    EXPECT_EQ(device.GetInputText(1), QStringLiteral("0001.23456"));
    EXPECT_EQ(device.GetInputText(2), QStringLiteral(" kHz"));
    instrument.Send(Bytes("0000 MHz\r------ ---\r"));
    device.Ports[1]->MachEsJetzt();
    // The two pieces make "0000.50000 MHz", which is 500000 Hz. The line of dashes holds no number
    // and leaves the value alone.
    EXPECT_DOUBLE_EQ(double(device.GetInputValue(0)), 0.5e6); // joined; garbage left it
    device.SimStop();
}
