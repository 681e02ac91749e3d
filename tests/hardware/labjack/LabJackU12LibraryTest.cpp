// The LabJack U12 on LabJack's library through the control binding: the control's codes become
// the library's channel and gain lists, the count comes back as a number, and a machine
// without the library is told which file the device looks for.
#include "hardware/VendorLibraryTestSupport.h"

#include "hardware/labjack/LabJackU12.h"
#include "hardware/labjack/LabJackU12Library.h"

#include <QCoreApplication>

namespace {

class LabJackU12LibraryTest : public VendorLibraryFixture {
protected:
    void SetUp() override
    {
        VendorLibraryFixture::SetUp();
        Releases.push_back([] {
            LabJackU12Lib().Free();
            RegisterActiveXControl(kLabJackU12ClassId, {});
        });
        RegisterLabJackU12Library();
    }
    TFakeVendorLibrary lib{FAKE_LJACKLM_LIBRARY};
};

} // namespace

TEST_F(LabJackU12LibraryTest, TheExchangeGoesThroughTheLibrarysCalls)
{
    UseLibraryFile(QStringLiteral("ljackuw.dll"), lib.File);
    lib.Set("ai1", 1250);
    lib.Set("ai6", -500);
    lib.Set("ai9", 750); // the second differential pair
    lib.Set("levelsD", 0x3);
    lib.Set("count", 77);
    TLabJack_U12 u12;
    ASSERT_NE(u12.Control, nullptr);
    TPin& ai2 = *u12.Ports[0]->Pins[2];
    ai2.Option1 = 1;
    ai2.Params[2] = 2;
    u12.BaseAddress = 3;
    u12.SetValue(0, 2.5L);  // AO0
    u12.SetValue(26, 5.0L); // DD0 high: D0 an input
    u12.SetValue(42, 5.0L); // /RES high: no counter reset
    u12.SetValue(43, 5.0L); // LED on
    u12.SimStart();
    fake.clock.AdvanceMs(101);
    u12.MachEsJetzt();
    EXPECT_EQ(lib.Calls(), (std::vector<std::string>{
                               "AOUpdate 3 0 65534 15 0 0 1 0 2500 0",
                               "AISample 3 0 0 0 1 4 0 1 2 3 0 0 0 0 0",
                               "AISample 3 0 0 0 1 4 4 5 6 7 0 0 0 0 0",
                               "AISample 3 0 0 0 1 4 8 9 10 11 0 2 0 0 0",
                           }));
    EXPECT_EQ(u12.GetInputValue(1), 1.25L);
    EXPECT_EQ(u12.GetInputValue(6), -0.5L);
    EXPECT_EQ(u12.GetInputValue(2), 0.75L); // the pair's sample over both pins
    EXPECT_EQ(u12.GetInputValue(3), 0.75L);
    EXPECT_EQ(u12.GetInputValue(12), 5.0L); // D0 reads high
    EXPECT_EQ(u12.GetInputValue(28), 77.0L);
    u12.SimStop();
}

TEST_F(LabJackU12LibraryTest, WithoutTheLibraryTheMessageNamesTheFileAndTheSettings)
{
    NoLibraries();
    const struct {
        int language;
        const char* windowsText;
        const char* linuxText;
    } cases[] = {
        {0, "Installieren Sie die Software", "an Stelle von ljackuw.dll die Bibliothek libljacklm.so"},
        {1, "Install the software", "looks for the library libljacklm.so in place of ljackuw.dll"},
        {2, "Installez le logiciel", "cherche la bibliothèque libljacklm.so"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Ctx().CurrentLanguage = c.language;
        messages.Clear();
        TLabJack_U12 u12;
        EXPECT_EQ(u12.Control, nullptr);
        u12.SimStart();
        QCoreApplication::processEvents();
        ASSERT_EQ(messages.Requests().size(), 1u);
        const QString text = messages.Requests()[0].text;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.windowsText))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.linuxText))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Settings\\LIBRARIES.INI")));
        EXPECT_TRUE(text.contains(QStringLiteral("ljackuw.dll=")));
        u12.SimStop();
    }
}
