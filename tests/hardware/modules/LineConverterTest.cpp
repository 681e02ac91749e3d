// The converters clocked over the COM-port lines: the register variants against a 16550 whose
// modem lines are a converter model on the simulated I/O space, the driver variants against
// the same model behind every serial line the program opens.
#include "hardware/cards/CardTestSupport.h"

#include "hardware/framework/device/PortDriver.h"
#include "hardware/modules/ConradAds12.h"
#include "hardware/modules/ConverterModel.h"
#include "hardware/modules/Serai.h"
#include "hardware/transport/SerialInterface.h"

namespace {

class LineConverterTest : public CardFixture {
protected:
    void SetUp() override
    {
        CardFixture::SetUp();
        FreeComTable();
    }
    void TearDown() override
    {
        FreeComTable();
        CardFixture::TearDown();
    }
    TConverterModel model;
};

// The pin of an input (flat index) as the circuit sees it.
Extended In(TIOInterface& device, int k)
{
    return device.GetInputValue(k);
}

} // namespace

TEST_F(LineConverterTest, Serai812RegisterVariantSendsTheControlByteAndJoinsTheResultBytes)
{
    TUartModel uart(model, 0x2F8);
    io.Attach(0x2F8, 0x2FF, &uart);
    // The second and third byte clocked in are 0xAB and 0xC5, most significant bit first.
    model.CtsRule = [](const TConverterModel& m) {
        const int k = m.DtrRises - 1;
        if (k >= 8 && k < 16)
            return bool(0xAB >> (15 - k) & 1);
        if (k >= 16 && k < 24)
            return bool(0xC5 >> (23 - k) & 1);
        return false;
    };
    TSerai812 serai;
    serai.getKonfigData();
    serai.AddressText = QStringLiteral("2F8");
    serai.ApplySettings();
    EXPECT_EQ(serai.BaseAddress, 0x2F8);
    serai.SimStart();
    ASSERT_FALSE(PortDriver().GrantedRanges.empty());
    EXPECT_EQ(PortDriver().GrantedRanges.front(), std::make_pair(uint16_t(0x2F8), uint16_t(0x2FE)));
    EXPECT_TRUE(model.BreakLevel);

    serai.MachEsJetzt();
    ASSERT_EQ(model.RtsAtDtrRise.size(), 24u);
    EXPECT_EQ(std::vector<int>(model.RtsAtDtrRise.begin(), model.RtsAtDtrRise.begin() + 8),
              BitsOf(0xFE, 8)); // channel 0
    EXPECT_NEAR(double(In(serai, 0)), 2.748, 1e-9); // raw 0xABC
    EXPECT_FALSE(model.DtrLevel || model.RtsLevel);
    serai.SimStop();
}

TEST_F(LineConverterTest, RegisterVariantsBelowTheCardRangeTouchNothing)
{
    TSerai18 serai;
    TADS12 ads;
    for (TIOInterface* device : std::initializer_list<TIOInterface*>{&serai, &ads}) {
        Place(*device, 0);
        device->SimStart();
        device->MachEsJetzt();
        device->SimStop();
    }
    EXPECT_TRUE(io.Accesses.empty());

    TADS12 placed;
    Place(placed, 0x3E8);
    placed.SimStart();
    ASSERT_FALSE(PortDriver().GrantedRanges.empty());
    EXPECT_EQ(PortDriver().GrantedRanges.front(), std::make_pair(uint16_t(0x3E8), uint16_t(0x3F0)));
    placed.SimStop();
}

TEST_F(LineConverterTest, Serai18RegisterVariantReadsCtsBeforeEachClock)
{
    TUartModel uart(model, 0x3F8);
    io.Attach(0x3F8, 0x3FF, &uart);
    model.CtsRule = [](const TConverterModel& m) { return bool(0xA5 >> (7 - m.DtrRises) & 1); };
    TSerai18 serai;
    serai.SimStart();
    EXPECT_TRUE(model.BreakLevel);
    serai.MachEsJetzt();
    EXPECT_EQ(model.RtsRises, 1);
    EXPECT_EQ(model.DtrRises, 8);
    EXPECT_NEAR(double(In(serai, 0)), 0xA5 * 5.0 / 255, 1e-9);
    serai.SimStop();
}

TEST_F(LineConverterTest, Serai610DriverVariantStoresEachResultInThePreviousChannel)
{
    TScopedConverterLine line(model);
    int start = 0; // the clocks before the first conversion (opening the port sets DTR)
    model.CtsRule = [&start](const TConverterModel& m) {
        const int k = (m.DtrRises - start - 1) % 10; // CTS is read while DTR is high
        return k >= 0 && (512 >> (9 - k) & 1);
    };
    TSerai610_API serai;
    serai.SetComPort(3);
    serai.SimStart();
    EXPECT_TRUE(model.BreakLevel);
    start = model.DtrRises;
    const size_t first = model.RtsAtDtrRise.size();
    fake.clock.AdvanceMs(10);
    for (int conversion = 0; conversion < 3; ++conversion) {
        serai.MachEsJetzt();
        fake.clock.AdvanceMs(3);
    }
    EXPECT_EQ(model.DtrRises - start, 30);
    // Channel 0 first: its result shows in K7; channel 2's conversion fills K3.
    EXPECT_NEAR(double(In(serai, 5)), -5 + 512 * 10.0 / 1023, 1e-9);
    EXPECT_NEAR(double(In(serai, 1)), 5.0049, 1e-4);
    // The second conversion sent the address of channel 1 (0x10) on RTS.
    EXPECT_EQ(std::vector<int>(model.RtsAtDtrRise.begin() + long(first) + 10,
                               model.RtsAtDtrRise.begin() + long(first) + 20),
              (std::vector<int>{0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));

    // Steps closer than 3 ms, and a converter that is not ready, convert nothing.
    serai.MachEsJetzt();
    serai.MachEsJetzt();
    fake.clock.AdvanceMs(3);
    model.Dsr = false;
    serai.MachEsJetzt();
    EXPECT_EQ(model.DtrRises - start, 40);
    serai.SimStop();

    // The record keeps the COM number as one raw byte; 0 leaves the device without a port.
    QByteArray record = StoreRecord(serai);
    EXPECT_EQ(record.back(), char(3));
    record.back() = 0;
    TSerai610_API idle;
    LoadRecord(idle, record);
    EXPECT_EQ(idle.ComNumber, 0);
    const int calls = model.LineCalls;
    idle.SimStart();
    idle.MachEsJetzt();
    idle.SimStop();
    EXPECT_EQ(model.LineCalls, calls);
}

TEST_F(LineConverterTest, Serai812DriverVariantClocksTheControlByteThenSixteenBits)
{
    TScopedTickingClock ticking;
    TScopedConverterLine line(model);
    int start = 0;
    // After the eight control clocks, the result comes most significant bit first.
    model.CtsRule = [&start](const TConverterModel& m) {
        const int j = m.DtrRises - start - 9;
        return j >= 0 && j < 12 && (0xABC >> (11 - j) & 1);
    };
    TSerai812_API serai;
    serai.SetComPort(1);
    serai.SimStart();
    start = model.DtrRises;
    const size_t first = model.RtsAtDtrRise.size();
    serai.MachEsJetzt();
    EXPECT_EQ(model.DtrRises - start, 24);
    EXPECT_EQ(std::vector<int>(model.RtsAtDtrRise.begin() + long(first),
                               model.RtsAtDtrRise.begin() + long(first) + 8),
              BitsOf(0xFE, 8));
    EXPECT_NEAR(double(In(serai, 0)), 2.748, 1e-9);
    EXPECT_EQ(serai.GetInputLabel(0), QStringLiteral("K1"));
    serai.SimStop();
}

TEST_F(LineConverterTest, ConradDriverVariantSendsTheCommandFromItsLastCharacter)
{
    TScopedConverterLine line(model); // CTS stays off: every bit reads 1
    T8KanalInterface_API conrad;
    conrad.SetComPort(2);
    conrad.SimStart();
    const size_t first = model.RtsAtDtrRise.size(); // opening the port sets DTR
    fake.clock.AdvanceMs(10);
    for (int i = 0; i < 3; ++i) {
        conrad.MachEsJetzt();
        fake.clock.AdvanceMs(2);
    }
    ASSERT_EQ(model.RtsAtDtrRise.size() - first, 36u);
    EXPECT_EQ(std::vector<int>(model.RtsAtDtrRise.begin() + long(first) + 24, model.RtsAtDtrRise.end()),
              (std::vector<int>{1, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1})); // channel 2
    EXPECT_NEAR(double(In(conrad, 7)), 4095 * 5.0 / 4096, 1e-9);    // channel 0 shows in K7
    EXPECT_NEAR(double(In(conrad, 1)), 4095 * 5.0 / 4096, 1e-9);
    EXPECT_EQ(In(conrad, 2), 0.0L); // not converted yet
    conrad.SimStop();
}

TEST_F(LineConverterTest, Ads12DriverVariantConvertsEveryChannelInOneStep)
{
    TScopedTickingClock ticking;
    TScopedConverterLine line(model);
    // Per channel eight control clocks, then sixteen result clocks (CTS off reads as 1).
    const uint16_t words[8] = {0x7FF0, 0x7FF1, 0, 0, 0, 0, 0, 0};
    model.CtsRule = [&words](const TConverterModel& m) {
        const int r = m.RtsRises - 1;
        const int j = r % 24 - 8;
        return j < 0 || !(words[r / 24 % 8] >> (15 - j) & 1);
    };
    TADS12_API ads;
    ads.SetComPort(4);
    ads.SimStart();
    ads.MachEsJetzt();
    EXPECT_EQ(model.RtsRises, 8 * 24);
    EXPECT_EQ(std::vector<int>(model.DtrAtRtsRise.begin() + 5 * 24, model.DtrAtRtsRise.begin() + 5 * 24 + 8),
              BitsOf(0xEE, 8)); // channel 5
    EXPECT_NEAR(double(In(ads, 0)), 2.047, 1e-9);
    EXPECT_NEAR(double(In(ads, 1)), 10.0, 1e-9); // a trailing 1
    EXPECT_EQ(In(ads, 2), 0.0L);
    EXPECT_TRUE(model.BreakLevel);
    ads.SimStop();
}
