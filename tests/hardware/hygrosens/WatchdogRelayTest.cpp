// The HYGROSENS relay card with watchdog on the simulated I/O space and the fake clock: the
// relay byte and its strobe pulse repeated every 5 ms whether or not the relays changed, the
// four mains inputs from the status register, the LPT address row.
#include "hardware/cards/CardTestSupport.h"

#include "hardware/framework/device/PortDriver.h"
#include "hardware/hygrosens/WatchdogRelay.h"

namespace {

using Accesses = std::vector<TSimulatedPortIo::TAccess>;

class WatchdogRelayTest : public CardFixture {
protected:
    // The writes to the data and control registers, with the millisecond each came at.
    struct TWrite {
        uint32_t ms;
        TSimulatedPortIo::TAccess access;
    };
    std::vector<TWrite> RunFor(TWatchdogRel& card, int ms)
    {
        std::vector<TWrite> writes;
        for (int i = 0; i < ms; ++i) {
            const size_t mark = io.Accesses.size();
            card.MachEsJetzt();
            for (const auto& a : Since(mark))
                if (a.Write)
                    writes.push_back({fake.clock.TickCount(), a});
            fake.clock.AdvanceMs(1);
        }
        return writes;
    }
};

} // namespace

TEST_F(WatchdogRelayTest, RelayByteAndPulseRepeatEveryFiveMilliseconds)
{
    TWatchdogRel card;
    card.AddressText = QStringLiteral("0378");
    card.ApplySettings();
    card.SimStart();
    EXPECT_EQ(PortDriver().GrantedRanges,
              (std::vector<std::pair<uint16_t, uint16_t>>{{0x378, 0x37B}}));
    Drive(card, 0, 5.0L); // relay 1
    Drive(card, 7, 5.0L); // relay 8
    const auto writes = RunFor(card, 20);
    // More than 5 ms after the start: byte, pulse up, 2 ms later down; again and again.
    const std::vector<std::pair<uint32_t, TSimulatedPortIo::TAccess>> expected{
        {6, W(0x378, 0x81)},  {6, W(0x37A, 1)},  {8, W(0x37A, 0)},
        {12, W(0x378, 0x81)}, {12, W(0x37A, 1)}, {14, W(0x37A, 0)},
        {18, W(0x378, 0x81)}, {18, W(0x37A, 1)}};
    ASSERT_EQ(writes.size(), expected.size());
    for (size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].ms, expected[i].first) << i;
        EXPECT_EQ(writes[i].access, expected[i].second) << i;
    }
    // The run ends in the middle of a pulse: it is ended, then nothing more is written.
    const size_t mark = io.Accesses.size();
    card.SimStop();
    EXPECT_EQ(Since(mark), Accesses{W(0x37A, 0)});
    EXPECT_TRUE(RunFor(card, 20).empty());
}

TEST_F(WatchdogRelayTest, InputsFromTheStatusRegister)
{
    struct TCase {
        uint8_t status;
        uint8_t inputs; // input 1 = bit 0
    };
    const TCase cases[] = {{0x00, 0x04}, {0x80, 0x00}, {0x20, 0x05}, {0x10, 0x06},
                           {0x08, 0x0C}, {0xB8, 0x0B}, {0x47, 0x00 | 0x04}};
    TWatchdogRel card;
    card.AddressText = QStringLiteral("0278");
    card.ApplySettings();
    EXPECT_EQ(card.BaseAddress, 632);
    EXPECT_EQ(card.GetInputLabel(0), QStringLiteral("E1"));
    card.SimStart();
    EXPECT_EQ(PortDriver().GrantedRanges,
              (std::vector<std::pair<uint16_t, uint16_t>>{{632, 635}}));
    for (const TCase& c : cases) {
        io.Register(0x279) = c.status;
        card.MachEsJetzt();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(card.GetInputValue(k), (c.inputs >> k & 1) ? 5.0L : 0.0L)
                << int(c.status) << " input " << k + 1;
    }
    card.SimStop();

    TWatchdogRel fresh; // address 0: no port is touched
    fresh.SimStart();
    fake.clock.AdvanceMs(10);
    const size_t mark = io.Accesses.size();
    fresh.MachEsJetzt();
    fresh.SimStop();
    EXPECT_EQ(io.Accesses.size(), mark);
}
