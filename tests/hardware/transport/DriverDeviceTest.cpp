// What the driver base does for every device on a maker's driver: the first fault of a run, a
// failed call or one in the user's words, is told once after the step and kept for the hint
// until the run stops; and the settings keys of a device opened by an address.
#include "hardware/HardwareTestSupport.h"

#include "hardware/bmc/LibadxDevices.h"
#include "hardware/labjack/LabJackUE9.h"
#include "hardware/transport/DriverDevice.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

class TDriverProbe : public TDriverDevice {
public:
    TV_CLASS_NAME(TDriverProbe)
    TDriverProbe() { Name = QStringLiteral("Probe\rmodule"); }
};

class DriverDeviceTest : public HardwareFixture {
protected:
    TScopedMessageResponder messages;
};

} // namespace

TEST_F(DriverDeviceTest, FirstFaultOfARunIsToldOnceAndKeptForTheHintUntilTheRunStops)
{
    Ctx().CurrentLanguage = 1;
    TDriverProbe probe;
    for (int run = 1; run <= 2; ++run) {
        probe.SimStart();
        for (int step = 0; step < 3; ++step) {
            probe.ReportRunFault("Das Modul antwortet nicht.", "The module does not answer.",
                                 "Le module ne répond pas.");
            probe.ReportCallFailure("ReadAll", 5);
            probe.ReportRunFault(QStringLiteral("Another fault"));
        }
        QCoreApplication::processEvents(); // the box comes after the step
        ASSERT_EQ(messages.Requests().size(), size_t(run)) << "once per run";
        EXPECT_EQ(probe.StatusMessage(), QStringLiteral("The module does not answer."));
        probe.SimStop();
        EXPECT_TRUE(probe.StatusMessage().isEmpty());
    }
    const TMessageRequest& told = messages.Requests().back();
    EXPECT_EQ(told.text, QStringLiteral("The module does not answer."));
    EXPECT_EQ(told.caption, QStringLiteral("Probe module"));
    EXPECT_EQ(told.type, mtWarning);

    // A call that failed names the call and its code; one that could not be made, the call.
    probe.SimStart();
    EXPECT_TRUE(TDriverDevice::Succeeded(&probe, "ReadAll", std::optional<int16_t>(0)));
    EXPECT_TRUE(probe.StatusMessage().isEmpty());
    EXPECT_FALSE(TDriverDevice::Succeeded(nullptr, "ReadAll", std::optional<int32_t>(-17)));
    EXPECT_FALSE(TDriverDevice::Succeeded(&probe, "ReadAll", std::optional<int32_t>(-17)));
    probe.ReportRunFault(QStringLiteral("Another fault"));
    EXPECT_TRUE(probe.StatusMessage().contains(QStringLiteral("ReadAll")));
    EXPECT_TRUE(probe.StatusMessage().contains(QStringLiteral("-17")));
    probe.SimStop();
    probe.SimStart();
    EXPECT_FALSE(TDriverDevice::Succeeded(&probe, "ReadAll", std::optional<uint32_t>()));
    EXPECT_TRUE(probe.StatusMessage().contains(QStringLiteral("ReadAll")));
    EXPECT_TRUE(probe.StatusMessage().contains(QStringLiteral("cannot be made")));
    probe.SimStop();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.Requests().size(), 4u);
}

TEST_F(DriverDeviceTest, DevicesOpenedByAnAddressStoreItUnderNameAndAddress)
{
    QTemporaryDir folder;
    TIniFile ini(folder.filePath(QStringLiteral("HARDWARE.INI")));
    const auto check = [&](TDriverDevice& written, QString& writtenAddress, TDriverDevice& read,
                           const QString& readAddress, const QString& fallback) {
        writtenAddress = QStringLiteral("192.168.1.20");
        written.writeToIni(ini, QStringLiteral("D"));
        EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("D")),
                  (QStringList{QStringLiteral("Name=") + written.Name,
                               QStringLiteral("ADDRESS=192.168.1.20")}));
        read.readFromIni(ini, QStringLiteral("None"));
        EXPECT_EQ(readAddress, fallback);
        read.readFromIni(ini, QStringLiteral("D"));
        EXPECT_EQ(readAddress, QStringLiteral("192.168.1.20"));
        ini.EraseSection(QStringLiteral("D"));
    };
    {
        TBMC_LIBADX written, read;
        check(written, written.Address, read, read.Address, QString());
    }
    {
        TBMC_AD25A written, read;
        check(written, written.Address, read, read.Address, QStringLiteral("0.0.0.0"));
    }
    {
        TLabJack_UE9 written, read;
        check(written, written.DeviceAddress, read, read.DeviceAddress, QStringLiteral("0"));
    }
}
