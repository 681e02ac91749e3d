// The ME-1400, ME-1000 and ME-8100 port devices against the fake library: port letters and
// their library numbers, outputs written on change and once per run, the ME-8100's
// output-enable order, and the dialog's port and direction rows.
#include "hardware/meilhaus/MeilhausTestSupport.h"

#include "hardware/framework/device/BtHardware.h"
#include "hardware/meilhaus/MePortCards.h"
#include "platform/IniFile.h"
#include "platform/ModalDialogs.h"

#include <QComboBox>
#include <QDialog>

namespace {

using MePortCardsTest = MeilhausFixture;

// Sets the data pins to the bits of value (the device's outputs come first).
void Drive(TIOInterface& device, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        device.SetValue(i, (value >> i & 1) ? 5.0L : 0.0L);
}

} // namespace

TEST_F(MePortCardsTest, Me1400PortLettersReachTheirLibraryNumbers)
{
    const std::pair<char, int> letters[] = {{'A', 0}, {'C', 2}, {'D', 8}, {'F', 10}};
    for (auto [letter, number] : letters) {
        TME1400 card;
        card.Port().SetInput(true);
        card.Port().SetLetter(QLatin1Char(letter));
        EXPECT_EQ(card.Port().Name, QStringLiteral("ME-1400 Port ") + QLatin1Char(letter));
        EXPECT_EQ(card.Port().Pins[0]->PinName, QString(QLatin1Char(letter)) + QLatin1Char('0'));
        card.BuildPinList();
        lib->Set(("in." + std::to_string(number)).c_str(), 0x1A5);
        card.SimStart();
        card.MachEsJetzt();
        card.SimStop();
        const std::string n = std::to_string(number);
        EXPECT_EQ(Calls(), (std::vector<std::string>{"me1400DIOSetPortDirection 0 " + n + " 0",
                                                     "me1400DIGetByte 0 " + n}));
        EXPECT_EQ(card.GetInputValue(0), 5.0L);
        EXPECT_EQ(card.GetInputValue(1), 0.0L);
        EXPECT_EQ(card.GetInputValue(7), 5.0L);
    }
}

TEST_F(MePortCardsTest, OutputsAreWrittenOnChangeAndOnceInEveryRun)
{
    TME1400 byteCard;
    TME1000 longCard;
    byteCard.BaseAddress = longCard.BaseAddress = 1;
    for (int run = 0; run < 2; ++run) {
        Drive(byteCard, 0x5A, 8);
        Drive(longCard, 0x80000001u, 32);
        byteCard.SimStart();
        longCard.SimStart();
        for (int step = 0; step < 3; ++step) {
            byteCard.MachEsJetzt();
            longCard.MachEsJetzt();
        }
        byteCard.SimStop();
        longCard.SimStop();
        // The same values in the second run are written again all the same.
        EXPECT_EQ(Calls(), (std::vector<std::string>{"me1400DIOSetPortDirection 1 0 1",
                                                     "me1000DIOSetPortDirection 1 0 1",
                                                     "me1400DOSetByte 1 0 90",
                                                     "me1000DOSetLong 1 0 2147483649"}));
    }
}

TEST_F(MePortCardsTest, Me8100SwitchesOutputsOffBeforeAndOnAfterAWrite)
{
    TME8100 card;
    ASSERT_EQ(card.OutputCount, 17);
    EXPECT_EQ(card.GetOutputLabel(16), QStringLiteral("OE"));
    card.Port8100().SinkSource = 1;
    card.BaseAddress = 4;
    card.SimStart();
    EXPECT_EQ(Calls(), std::vector<std::string>{"me8100SetSinkSourceMode 4 0 1"});
    // "OE" low from the start: outputs off, then the value.
    Drive(card, 0x0102, 16);
    card.MachEsJetzt();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"me8100DIOSetTristateON 4 0",
                                                 "me8100DOSetWord 4 0 258"}));
    // "OE" rises: the value first, then the outputs on.
    Drive(card, 0x0103, 16);
    card.SetValue(16, 5.0);
    card.MachEsJetzt();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"me8100DOSetWord 4 0 259",
                                                 "me8100DIOSetTristateOFF 4 0"}));
    card.MachEsJetzt();
    EXPECT_TRUE(Calls().empty());
    // "OE" falls with a new value: off first, then the value.
    Drive(card, 0x0001, 16);
    card.SetValue(16, 0.0);
    card.MachEsJetzt();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"me8100DIOSetTristateON 4 0",
                                                 "me8100DOSetWord 4 0 1"}));
    card.SimStop();

    // An input port ignores a reading that is negative as a 32-bit number.
    card.Port().SetInput(true);
    card.Port().SetLetter(QLatin1Char('B'));
    card.BuildPinList();
    EXPECT_EQ(GetInputCount(card), 16);
    lib->Set("in.1", 0x8001);
    card.SimStart();
    card.MachEsJetzt();
    EXPECT_EQ(card.GetInputValue(15), 5.0L);
    lib->Set("in.1", -2);
    card.MachEsJetzt();
    EXPECT_EQ(card.GetInputValue(15), 5.0L);
    card.SimStop();
}

TEST_F(MePortCardsTest, DialogRenamesThePortAtOnceAndChangesTheDirectionOnOk)
{
    auto component = CreateHardwareComponent(QStringLiteral("TME8100"));
    auto& card = static_cast<TME8100&>(*component->Interface);
    card.Port().SetInput(true);
    card.Port().SetLetter(QLatin1Char('A'));
    card.BuildPinList();
    TScopedDialogResponder dialogs;
    QString liveName;
    bool modeShownAsInput = true;
    dialogs.Answer([&](QDialog& d) {
        const auto combos = d.findChildren<QComboBox*>();
        EXPECT_EQ(combos.size(), 4); // card, port, direction, mode
        if (combos.size() != 4)
            return int(mrCancel);
        modeShownAsInput = combos[3]->isVisibleTo(&d);
        combos[0]->setCurrentIndex(2); // the third card: number 2
        combos[1]->setCurrentIndex(1);
        combos[2]->setCurrentIndex(1);
        liveName = card.Port().Name;
        EXPECT_TRUE(card.Port().IsInput); // the direction waits for OK
        return int(mrOk);
    });
    EXPECT_EQ(component->EditProperties(), int(mrOk));
    EXPECT_FALSE(modeShownAsInput);
    EXPECT_EQ(liveName, QStringLiteral("ME-8100 Port B"));
    EXPECT_FALSE(card.Port().IsInput);
    EXPECT_EQ(card.Port().Pins.size(), 17u);
    EXPECT_EQ(card.BaseAddress, 2);
    EXPECT_EQ(component->InputCount, 17);

    // The stored device comes back with its letter and mode.
    card.Port8100().SinkSource = 1;
    TME8100 copy;
    LoadRecord(copy, StoreRecord(card));
    EXPECT_EQ(copy.Port().Letter, QLatin1Char('B'));
    EXPECT_EQ(copy.Port().Name, QStringLiteral("ME-8100 Port B"));
    EXPECT_EQ(copy.Port8100().SinkSource, 1);
    EXPECT_EQ(copy.OutputCount, 17);
}

TEST_F(MePortCardsTest, Me1000KeepsItsCardNumberUnderDevice)
{
    TME1000 card;
    card.BaseAddress = 12;
    TIniFile ini(folder.filePath(QStringLiteral("hw.ini")));
    card.writeToIni(ini, QStringLiteral("S"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Device"), QString()),
              QStringLiteral("000C"));
    TME1000 copy;
    copy.readFromIni(ini, QStringLiteral("S"));
    EXPECT_EQ(copy.BaseAddress, 12);
}

TEST_F(MePortCardsTest, WithoutTheLibraryTheDialogIsRefusedAndTheRunToldOnce)
{
    NoLibraries();
    auto component = CreateHardwareComponent(QStringLiteral("TME1400"));
    TScopedDialogResponder dialogs;
    EXPECT_EQ(component->EditProperties(), int(mrCancel));
    EXPECT_EQ(dialogs.Count(), 0);
    TIOInterface& card = *component->Interface;
    card.SimStart();
    card.MachEsJetzt();
    card.SimStop();
    EXPECT_EQ(messages.Requests().size(), 2u);
}
