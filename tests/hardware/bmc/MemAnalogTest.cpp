// The meM-ADDA, USB-AD12 and meM-ADfo against a fake control: inputs read in every step,
// digital outputs and the limited analog output written on change and once per run.
#include "hardware/HardwareTestSupport.h"

#include "fakes/FakeBmcControls.h"
#include "hardware/bmc/MemAnalog.h"
#include "platform/MessageBox.h"

namespace {

class MemAnalogTest : public HardwareFixture {
protected:
    TMemAnalogModule module;
    TScopedActiveXControl adda{kMemAddaClassId,
                               [this] { return std::make_unique<TFakeMemAnalogControl>(module); }};
    TScopedActiveXControl adfo{kMemAdfoClassId,
                               [this] { return std::make_unique<TFakeMemAnalogControl>(module); }};
    TScopedMessageResponder messages;
};

} // namespace

TEST_F(MemAnalogTest, NamesAreThePaletteNamesInEveryLanguageAndPortsAreNamedInIt)
{
    const char* analogPorts[3][2] = {{"Analogeingänge", "Analogausgänge"},
                                     {"Analogue inputs", "Analogue outputs"},
                                     {"Entrées analogiques", "Sorties analogiques"}};
    for (uint8_t language : {0, 1, 2}) {
        Ctx().CurrentLanguage = language;
        const TBMCMEMADDA adda;
        EXPECT_EQ(adda.Name, QStringLiteral("BMC\rmeM-ADDA"));
        EXPECT_EQ(TBMC_USB_AD12().Name, QStringLiteral("BMC\rUSB-AD12"));
        EXPECT_EQ(adda.Ports[0]->Name, QString::fromUtf8(analogPorts[language][0]));
        EXPECT_EQ(adda.Ports[1]->Name, QString::fromUtf8(analogPorts[language][1]));
    }
}

TEST_F(MemAnalogTest, AddaReadsInputsAndWritesChangedOutputsOnce)
{
    module.Inputs[3] = 1.5f;
    module.Digital[1] = 0x305; // only the low byte counts
    TBMCMEMADDA adda;
    ASSERT_EQ(adda.OutputCount, 5);
    adda.BaseAddress = 7;
    adda.SimStart();
    EXPECT_EQ(module.CardId, 7);
    adda.SetValue(0, 7.3);       // AO1
    adda.SetValue(1 + 2, 5.0);   // DO3
    adda.MachEsJetzt();
    adda.MachEsJetzt();
    EXPECT_EQ(module.Calls, (std::vector<std::string>{"WriteAnalog 1", "WriteDigital 2 4"}));
    EXPECT_EQ(module.Output, 5.0f);
    EXPECT_EQ(adda.GetValue(0), Extended(7.3)); // the pin keeps its value
    EXPECT_EQ(adda.GetInputValue(2), 1.5L);     // AI3
    EXPECT_EQ(adda.GetInputValue(16), 5.0L);    // DI1
    EXPECT_EQ(adda.GetInputValue(17), 0.0L);    // DI2
    EXPECT_EQ(adda.GetInputValue(18), 5.0L);    // DI3
    adda.SimStop();

    // A new run writes both outputs again.
    module.Calls.clear();
    adda.SimStart();
    adda.MachEsJetzt();
    EXPECT_EQ(module.Calls.size(), 2u);
    adda.SimStop();
}

TEST_F(MemAnalogTest, AdfoSwitchesItsRelaysAndReadsItsOptoInputs)
{
    module.Digital[1] = 0x81;
    TBMCMEMADFO adfo;
    ASSERT_EQ(adfo.OutputCount, 9);
    EXPECT_EQ(adfo.GetOutputLabel(0), QStringLiteral("R1"));
    adfo.SimStart();
    adfo.SetValue(7, 5.0); // R8
    adfo.MachEsJetzt();
    EXPECT_EQ(module.Digital[2], 0x80);
    EXPECT_EQ(adfo.GetInputValue(0), 5.0L); // D1
    EXPECT_EQ(adfo.GetInputValue(7), 5.0L); // D8
    adfo.SimStop();
}
