// Kolter's digital and simple port cards on the simulated I/O space: the configurations of the
// PCI digital card, relay, opto and TTL words, DAC codes, counter bytes with their sign, the
// grant of each card's range and the inert card below address 255.
#include "hardware/cards/CardTestSupport.h"

#include "hardware/framework/device/BtHardware.h"
#include "hardware/framework/device/PortDriver.h"
#include "hardware/kolter/KolterPortCards.h"
#include "hardware/kolter/PciAnalog.h"
#include "hardware/kolter/PciDigital.h"
#include "hardware/kolter/IsaAdCards.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/SettingsDialog.h"

#include <QComboBox>

namespace {

using Accesses = std::vector<TSimulatedPortIo::TAccess>;

class KolterPortCardTest : public CardFixture {
protected:
    std::vector<std::string> PortClasses(const TIOInterface& card)
    {
        std::vector<std::string> names;
        for (const auto& port : card.Ports)
            names.push_back(port->ClassName());
        return names;
    }
};

} // namespace

TEST_F(KolterPortCardTest, PciDigitalBuildsTheFiveConfigurations)
{
    struct TCase {
        int32_t type;
        std::vector<std::string> ports;
        int32_t outputs;
        const char* firstOutput;
    };
    const TCase cases[] = {
        {0, {"TRel8Port"}, 8, "Re1"},
        {1, {"TRel16Port"}, 16, "R1"},
        {2, {"TRel16Port", "TOpto16InPort"}, 16, "R1"},
        {3, {"TTTL16InPort", "TTTL16OutPort"}, 16, "DO0"},
        {4, {"TOpto16InPort", "TOpto16OutPort"}, 16, "OA0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.type);
        TPCIDigitalkarte card;
        card.TypeChoice = c.type;
        card.AddressText = QStringLiteral("E000");
        card.ApplySettings();
        EXPECT_EQ(PortClasses(card), c.ports);
        EXPECT_EQ(card.OutputCount, c.outputs);
        EXPECT_EQ(card.GetOutputLabel(0), QLatin1String(c.firstOutput));
        // The stored record rebuilds the same ports, at the same address.
        TPCIDigitalkarte loaded;
        LoadRecord(loaded, StoreRecord(card));
        EXPECT_EQ(loaded.CardType, c.type);
        EXPECT_EQ(PortClasses(loaded), c.ports);
        EXPECT_EQ(loaded.Ports.back()->BaseAddress, 0xE000);
    }
    TPCIDigitalkarte fresh;
    EXPECT_EQ(fresh.CardType, 4);
    EXPECT_EQ(fresh.BaseAddress, 0);
}

TEST_F(KolterPortCardTest, PciDigitalWritesTheRelayWordAndReadsTheInputBytes)
{
    TPCIDigitalkarte relays;
    relays.TypeChoice = 0;
    relays.AddressText = QStringLiteral("E000");
    relays.ApplySettings();
    relays.SimStart();
    Drive(relays, 0, 5.0L); // Re1
    Drive(relays, 7, 5.0L); // Re8
    Step(relays);
    EXPECT_EQ(io.Accesses, (Accesses{W(0xE000, 0x81), W(0xE001, 0x00)}));
    EXPECT_EQ(PortDriver().GrantedRanges,
              (std::vector<std::pair<uint16_t, uint16_t>>{{0xE000, 0xE005}}));
    relays.SimStop();

    // Opto inputs are low-active, TTL inputs high-active.
    io.Register(0xE004) = 0xFE;
    io.Register(0xE005) = 0x80;
    for (int32_t type : {4, 3}) {
        TPCIDigitalkarte card;
        card.TypeChoice = type;
        card.AddressText = QStringLiteral("E000");
        card.ApplySettings();
        card.SimStart();
        Step(card);
        const bool inverted = type == 4;
        EXPECT_EQ(card.GetInputValue(0), inverted ? 5.0L : 0.0L) << type;
        for (int k = 1; k < 8; ++k)
            EXPECT_EQ(card.GetInputValue(k), inverted ? 0.0L : 5.0L) << type << " " << k;
        EXPECT_EQ(card.GetInputValue(15), inverted ? 0.0L : 5.0L) << type;
        EXPECT_EQ(card.GetInputValue(14), inverted ? 5.0L : 0.0L) << type;
        card.SimStop();
    }
}

TEST_F(KolterPortCardTest, PciDigitalTypeRowIsLiveAndMissingWhileRunning)
{
    auto component = CreateHardwareComponent(QStringLiteral("TPCIDigitalkarte"));
    auto& card = static_cast<TPCIDigitalkarte&>(*component->Interface);
    TScopedDialogResponder dialogs;
    size_t livePorts = 0;
    dialogs.Answer([&](QDialog& d) {
        const auto combos = d.findChildren<QComboBox*>();
        EXPECT_EQ(combos.size(), 1);
        if (!combos.isEmpty())
            combos[0]->setCurrentIndex(1); // "16 REL"
        livePorts = card.Ports.size();
        return int(mrCancel);
    });
    component->EditProperties();
    EXPECT_EQ(livePorts, 1u);
    EXPECT_EQ(card.CardType, 4);
    EXPECT_EQ(card.Ports.size(), 2u);

    Ctx().SimRunning = true;
    dialogs.Answer([&](QDialog& d) {
        EXPECT_TRUE(d.findChildren<QComboBox*>().isEmpty());
        return int(mrOk);
    });
    component->EditProperties();
    EXPECT_EQ(card.CardType, 4);
    Ctx().SimRunning = false;

    dialogs.Answer([&](QDialog& d) {
        const auto combos = d.findChildren<QComboBox*>();
        if (!combos.isEmpty())
            combos[0]->setCurrentIndex(0); // "8 REL"
        return int(mrOk);
    });
    component->EditProperties();
    EXPECT_EQ(card.CardType, 0);
    EXPECT_EQ(component->InputCount, 8);
    EXPECT_EQ(component->OutputCount, 0);
}

TEST_F(KolterPortCardTest, Opto3WritesItsOutputWordAndReadsInvertedInputs)
{
    TOpto3 card;
    Place(card, 0x0300);
    EXPECT_EQ(card.GetOutputDescription(1), QStringLiteral("Pin 30"));
    EXPECT_EQ(card.GetInputDescription(15), QStringLiteral("Pin 10"));
    card.SimStart();
    DriveBits(card, 0x8100, 16); // OA8 and OA15
    io.Register(0x300) = 0xFF;
    io.Register(0x301) = 0x7F;
    Step(card);
    EXPECT_EQ(io.Accesses, (Accesses{W(0x304, 0), W(0x302, 0x00), W(0x303, 0x81), W(0x304, 0),
                                     R(0x300, 0xFF), R(0x301, 0x7F)}));
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(card.GetInputValue(k), k == 15 ? 5.0L : 0.0L) << k;
    card.SimStop();
}

TEST_F(KolterPortCardTest, Dac4WritesFourCodesThenTakesThemOver)
{
    TDAC4 card;
    EXPECT_EQ(card.BaseAddress, 0x300);
    card.SimStart();
    const size_t mark = io.Accesses.size();
    Drive(card, 0, 10.0L);
    Drive(card, 1, -10.0L);
    Drive(card, 2, 0.0L);
    Drive(card, 3, 5.0L);
    Step(card);
    // 0 V is the middle code 2048 (4095 / 2 rounded to even), 5 V three quarters up.
    EXPECT_EQ(Since(mark), (Accesses{W(0x300, 0xFF), W(0x301, 0x0F), W(0x302, 0x00),
                                     W(0x303, 0x00), W(0x304, 0x00), W(0x305, 0x08),
                                     W(0x306, 0xFF), W(0x307, 0x0B), R(0x300, 0xFF)}));
    card.SimStop();

    TScopedMessageResponder messages;
    EXPECT_EQ(card.ExecuteDialog(), mrOk);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].caption, QStringLiteral("Kolter DAC-4"));
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("$300 (fest)")));
}

TEST_F(KolterPortCardTest, Dac416CodesFollowRangeAndMode)
{
    struct TCase {
        int32_t range, mode;
        Extended volts;
        uint16_t code;
    };
    const TCase cases[] = {
        {1, 0, 5.0L, 65535}, {1, 0, 0.0L, 0},     {1, 0, -1.0L, 0},   // unipolar 5 V
        {1, 1, -5.0L, 0},    {1, 1, 0.0L, 32768}, {2, 1, 10.0L, 65535}, // bipolar
        {0, 0, 2.5L, 65535},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range << "/" << c.mode << " " << double(c.volts));
        TDAC416 card;
        card.AddressText = QStringLiteral("D000");
        card.RangeChoice = c.range;
        card.ModeChoice = c.mode;
        card.ApplySettings();
        card.SimStart();
        Drive(card, 0, c.volts);
        Drive(card, 5, 5.0L); // D1
        const size_t mark = io.Accesses.size();
        Step(card);
        const Accesses step = Since(mark);
        ASSERT_EQ(step.size(), 10u);
        EXPECT_EQ(step[0], W(0xD000, uint8_t(c.code & 0xFF)));
        EXPECT_EQ(step[1], W(0xD001, uint8_t(c.code >> 8)));
        EXPECT_EQ(step[2].Port, 0xD004);
        EXPECT_EQ(step[8], W(0xD038, 0));
        EXPECT_EQ(step[9], W(0xD03C, 0x02));
        card.SimStop();
    }
    // Range and mode are stored with the port; the stored pin ranges stand.
    TDAC416 card;
    card.RangeChoice = 2;
    card.ModeChoice = 0;
    card.ApplySettings();
    TDAC416 loaded;
    LoadRecord(loaded, StoreRecord(card));
    EXPECT_EQ(loaded.Analog().Range, 2);
    EXPECT_TRUE(loaded.Analog().Unipolar);
    EXPECT_EQ(loaded.Analog().Pins[3]->Min, 0.0L);
    EXPECT_EQ(loaded.Analog().Pins[3]->Max, 10.0L);
}

TEST_F(KolterPortCardTest, CounterReadsTwentyFourBitsWithSignAndResetsTheCard)
{
    TCounter1 card;
    EXPECT_EQ(card.BaseAddress, 0xC000);
    card.OscChoice = 1;
    card.AddressText = QStringLiteral("C000");
    card.ApplySettings();
    io.Register(0xC004) = 0x34;
    io.Register(0xC008) = 0x12;
    io.Register(0xC00C) = 0x01;
    io.Register(0xC024) = 0x34; // counter 2: the same, negative
    io.Register(0xC028) = 0x12;
    io.Register(0xC02C) = 0x01;
    io.Register(0xC030) = 0x01;
    card.SimStart();
    EXPECT_EQ(io.Accesses, (Accesses{W(0xC0F8, 2), W(0xC000, 0), W(0xC020, 0), W(0xC040, 0)}));
    Drive(card, 2, 5.0L); // DIO3
    Step(card);
    EXPECT_EQ(card.GetInputValue(0), 70196.0L);
    EXPECT_EQ(card.GetInputValue(1), -70196.0L);
    EXPECT_EQ(card.GetInputValue(2), 0.0L);
    EXPECT_EQ(io.Accesses.back(), W(0xC0FC, 0x04));
    card.SimStop();

    TCounter1 loaded;
    LoadRecord(loaded, StoreRecord(card));
    EXPECT_EQ(loaded.Oscillator, 1);
}

TEST_F(KolterPortCardTest, BaseBelow255GrantsNothingAndTouchesNoRegister)
{
    std::vector<std::unique_ptr<TIOInterface>> cards;
    cards.push_back(std::make_unique<TPCIDigitalkarte>());
    cards.push_back(std::make_unique<TOpto3>());
    cards.push_back(std::make_unique<TDAC4>());
    cards.push_back(std::make_unique<TDAC416>());
    cards.push_back(std::make_unique<TCounter1>());
    cards.push_back(std::make_unique<TPCIAnalogkarte>());
    cards.push_back(std::make_unique<TAD12LC>());
    cards.push_back(std::make_unique<TADGVT>());
    for (auto& card : cards) {
        SCOPED_TRACE(card->ClassName());
        for (uint16_t base : {uint16_t(0), uint16_t(0x0010), uint16_t(0x00FE)}) {
            Place(*card, base);
            card->SimStart();
            DriveBits(*card, 0xFFFF, card->OutputCount);
            Step(*card, 4);
            card->ResetPins();
            card->SimStop();
            EXPECT_TRUE(PortDriver().GrantedRanges.empty()) << base;
        }
    }
    EXPECT_TRUE(io.Accesses.empty());
    EXPECT_TRUE(io.MapWrites.empty());
}
