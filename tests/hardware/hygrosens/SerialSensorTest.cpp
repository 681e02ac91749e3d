// The HYGROSENS sensor systems against a scripted sensor bus on a pty: sensors taking pins by
// their identification, value lines, the humidity sensor and the weather station, lines that
// arrive together or in pieces, and bad or missing input that changes no pin.
#include "hardware/cards/CardTestSupport.h"

#include "fakes/ScriptedSerialDevice.h"
#include "hardware/framework/device/BtHardware.h"
#include "hardware/hygrosens/HygrosensLines.h"
#include "hardware/hygrosens/SerialSensors.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "widgets/SpinEdit.h"

#include <QDialog>
#include <QSpinBox>

namespace {

const std::string kSensorA = "I01000028FF12345678\r";
const std::string kSensorB = "I010000AABBCCDDEEFF\r";

class SerialSensorTest : public CardFixture {
protected:
    void SetUp() override
    {
        CardFixture::SetUp();
        // The COM table outlives a single test, so it is emptied before the scripted port is
        // attached and again in TearDown, while the port and the bus still exist.
        FreeComTable();
        ports.Attach(2, bus);
    }
    void TearDown() override
    {
        FreeComTable();
        CardFixture::TearDown();
    }
    // The bus sends text; the device takes it in one step.
    void Receive(TIOInterface& device, const std::string& text)
    {
        // The device must already be started on COM port 2, since a step reads only what its open
        // port delivers.
        bus.Send(Bytes(text));
        device.MachEsJetzt();
    }
    static QString Description(const TIOInterface& device, int pin)
    {
        return device.Ports[0]->Pins[size_t(pin)]->Description;
    }

    // Records message boxes, so a test can prove that a missing port or a silent bus raises none.
    TScopedMessageResponder messages;
    TScriptedSerialPorts ports;
    TScriptedSerialDevice bus;
};

} // namespace

TEST_F(SerialSensorTest, LineFieldsAndTheLineBuffer)
{
    using namespace hygrosens;
    // Positions count from 1 and include both ends: 4 to 7 of "V01FF38" is FF38. Read as a signed
    // 16-bit number that is 65336 - 65536 = -200.
    EXPECT_EQ(Field(QStringLiteral("V01FF38"), 4, 7), 0xFF38);
    EXPECT_EQ(Signed(Field(QStringLiteral("V01FF38"), 4, 7)), -200);
    EXPECT_EQ(Field(QStringLiteral("V02"), 2, 3), 2);
    EXPECT_EQ(Field(QStringLiteral("V0"), 2, 3), 0);          // beyond the end: "0"
    EXPECT_EQ(Field(QStringLiteral("V0x1zz"), 2, 5), 0x0010); // no digit: 0 in its place
    // The high word comes first; together they are the bits of a 32-bit float, 0x47C5E400 =
    // 101320.
    EXPECT_EQ(SingleFromWords(0x47C5, 0xE400), 101320.0f);

    THygrosensLineBuffer buffer;
    const char piece[] = {'V', '0', '1', '\r', 'V', '0', 0, 'X'};
    buffer.Append(piece, int32_t(sizeof piece));
    QString line;
    ASSERT_TRUE(buffer.TakeLine(line));
    EXPECT_EQ(line, QStringLiteral("V01"));
    EXPECT_FALSE(buffer.TakeLine(line));
    EXPECT_EQ(buffer.Pending(), QStringLiteral("V0")); // cut at the zero byte
    const std::string noise(5000, 'x');
    // Input that never brings a line end must not grow the buffer without limit.
    buffer.Append(noise.data(), int32_t(noise.size()));
    EXPECT_LE(buffer.Pending().size(), 1024);
    const std::string longLine = std::string(80, '1') + "\r";
    buffer.Append(longLine.data(), int32_t(longLine.size()));
    ASSERT_TRUE(buffer.TakeLine(line));
    // A line that is too long is still handed out, but cut to kMaxLine characters.
    EXPECT_EQ(line.size(), kMaxLine);
}

TEST_F(SerialSensorTest, SensorsTakeTheFirstFreePinsAndKeepThem)
{
    THT_Temp16 system;
    EXPECT_EQ(system.Ports[0]->Pins.size(), 20u);
    EXPECT_EQ(system.GetInputLabel(19), QStringLiteral("T20"));
    system.SetComPort(2);
    system.SimStart();
    // Opening the port records its line settings; without a record, back() below would have
    // nothing to return.
    ASSERT_FALSE(bus.Frames.empty());
    EXPECT_EQ(bus.Frames.back().Baud, 4800);
    EXPECT_EQ(bus.Frames.back().DataBits, 8);
    EXPECT_EQ(bus.Frames.back().Parity, 0);
    EXPECT_EQ(bus.Frames.back().StopBits, 0);

    Receive(system, kSensorA + "V01FF38\r");
    EXPECT_EQ(Description(system, 0), QStringLiteral("#28FF12345678"));
    // FF38 is -200 hundredths, so -2.0.
    EXPECT_EQ(system.GetInputValue(0), -2.0L);

    // Two complete lines in one read are both taken; a line in pieces waits for its end.
    Receive(system, kSensorB + "V010965\r" + kSensorA + "V0108");
    EXPECT_EQ(Description(system, 1), QStringLiteral("#AABBCCDDEEFF"));
    // 0x0965 is 2405 hundredths. Sensor B got the next free pin, and its value must not land on
    // pin 0.
    EXPECT_EQ(system.GetInputValue(1), 24.05L);
    EXPECT_EQ(system.GetInputValue(0), -2.0L);
    // The identification of sensor A came in the previous read and still holds. The pieces join to
    // V0108FC, and 0x08FC is 2300, so pin 0 becomes 23.0.
    Receive(system, "FC\r");
    EXPECT_EQ(system.GetInputValue(0), 23.0L);
    EXPECT_EQ(system.GetInputValue(1), 24.05L);
    system.SimStop();
}

TEST_F(SerialSensorTest, AMarkedPinIsChosenAheadOfFreeOnesAndCountChangesKeepDescriptions)
{
    THT_Temp16 system;
    // A question mark before an identity reserves the pin for that sensor. When the sensor
    // reports, the mark turns into # and the text in front of it stays. Pin 0 is free at that
    // moment but is left for sensor A.
    system.Ports[0]->Pins[4]->Description = QStringLiteral("Keller ?AABBCCDDEEFF");
    system.SetComPort(2);
    system.SimStart();
    Receive(system, kSensorB + "V0100C8\r" + kSensorA);
    EXPECT_EQ(Description(system, 4), QStringLiteral("Keller #AABBCCDDEEFF"));
    EXPECT_EQ(system.GetInputValue(4), 2.0L);
    EXPECT_EQ(Description(system, 0), QStringLiteral("#28FF12345678"));
    system.SimStop();

    system.DlgComNumber = 2;
    // Shrinking to five keeps pins 0 to 4 with their identities; growing back adds pins with
    // default texts, such as "Sensor 6" at index 5.
    system.SensorCount = 5;
    system.ApplySettings();
    EXPECT_EQ(GetInputCount(system), 5);
    system.SensorCount = 20;
    system.ApplySettings();
    EXPECT_EQ(Description(system, 0), QStringLiteral("#28FF12345678"));
    EXPECT_EQ(Description(system, 4), QStringLiteral("Keller #AABBCCDDEEFF"));
    EXPECT_EQ(Description(system, 5), QStringLiteral("Sensor 6"));
    EXPECT_EQ(system.GetInputLabel(19), QStringLiteral("T20"));

    THT_Temp16 loaded;
    // The identity is part of the pin description, so storing the record also stores which sensor
    // owns which pin.
    LoadRecord(loaded, StoreRecord(system));
    EXPECT_EQ(loaded.ComNumber, 2);
    EXPECT_EQ(Description(loaded, 4), QStringLiteral("Keller #AABBCCDDEEFF"));
}

TEST_F(SerialSensorTest, BadInputChangesNoPin)
{
    THT_Temp16 system;
    // With a single pin, the second sensor further down has nowhere to go.
    system.SensorCount = 1;
    system.ApplySettings();
    system.SetComPort(2);
    system.SimStart();
    // A value before any identification, an identification without identity, short lines.
    Receive(system, "V0100C8\rI010000\rV0100C8\rV01\rX0100C8\r");
    EXPECT_EQ(system.GetInputValue(0), 0.0L);
    EXPECT_EQ(Description(system, 0), QStringLiteral("Sensor 1"));
    // The bad lines leave nothing behind: the next valid identification takes the pin at once, and
    // 0x0064 gives 1.0.
    Receive(system, kSensorA + "V010064\r");
    EXPECT_EQ(system.GetInputValue(0), 1.0L);
    // A second sensor finds no free pin: its values are dropped.
    Receive(system, kSensorB + "V0107D0\r");
    // 0x07D0 would be 20.0. The identification of sensor B ends the turn of sensor A even though B
    // gets no pin; otherwise this value would overwrite pin 0.
    EXPECT_EQ(system.GetInputValue(0), 1.0L);
    // A silent bus: nothing changes, nothing is told.
    for (int i = 0; i < 10; ++i)
        system.MachEsJetzt();
    EXPECT_EQ(system.GetInputValue(0), 1.0L);
    system.SimStop();

    // Without a COM port the sensors are not read at all.
    THT_Temp16 unset;
    unset.SimStart();
    unset.MachEsJetzt();
    unset.SimStop();
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(SerialSensorTest, HumiditySensorReadsChannelsOneAndTwo)
{
    THT_Feuchte sensor;
    EXPECT_EQ(sensor.GetInputLabel(0), QStringLiteral("T"));
    EXPECT_EQ(sensor.GetInputLabel(1), QStringLiteral("F"));
    EXPECT_EQ(sensor.GetInputDescription(1), QStringLiteral("Feuchte"));
    sensor.SetComPort(2);
    sensor.SimStart();
    // No identification is needed here, and the channels may come in any order. Humidity counts in
    // steps of 1/200: 0x0FA0 is 4000, so 20.0, while channel 1 stays in signed hundredths.
    Receive(sensor, "V020FA0\rV01FF38\r");
    EXPECT_EQ(sensor.GetInputValue(1), 20.0L);
    EXPECT_EQ(sensor.GetInputValue(0), -2.0L);
    // Channels 3 and 0, a value line without digits and an identification line are all ignored.
    Receive(sensor, "V031234\rV001234\rV02\rI0212345\r");
    EXPECT_EQ(sensor.GetInputValue(1), 20.0L);
    EXPECT_EQ(sensor.GetInputValue(0), -2.0L);
    sensor.SimStop();
}

TEST_F(SerialSensorTest, WeatherStationChannels)
{
    THT_Wetter station;
    EXPECT_EQ(station.GetInputLabel(8), QStringLiteral("PA"));
    EXPECT_EQ(station.Name, QStringLiteral("HYGROSENS Wetter"));
    station.SetComPort(2);
    station.SimStart();
    // Channel n feeds pin n - 1, but the scale depends on the channel: FFFF is 655.35 on channel 4
    // (unsigned hundredths) and 65535 on channel 5 (plain count). Channel 9 carries eight digits,
    // the bits of a float.
    struct TCase {
        const char* line;
        int pin;
        Extended value;
    };
    // Line ends with a line feed after the carriage return are taken too.
    const TCase cases[] = {
        {"V01FF38\r\n", 0, -2.0L},   {"V020FA0\r\n", 1, 20.0L},  {"V03FC18\r\n", 2, -10.0L},
        {"V04FFFF\r\n", 3, 655.35L}, {"V05FFFF\r\n", 4, 65535.0L}, {"V081234\r\n", 7, 4660.0L},
        {"V0947C5E400\r\n", 8, 101320.0L},
    };
    for (const TCase& c : cases) {
        Receive(station, c.line);
        EXPECT_EQ(station.GetInputValue(c.pin), c.value) << c.line;
    }
    // Channel 0, channels above 9, an identification, a cut pressure, a pressure that is no
    // number: nothing changes.
    Receive(station, "V001111\rV0A1111\rV101111\rI091234\rV0947C5\rV097FC00000\r");
    // All channels are compared again, because a bad line could also have changed a pin other than
    // its own.
    for (const TCase& c : cases)
        EXPECT_EQ(station.GetInputValue(c.pin), c.value) << c.line;
    station.SimStop();

    THT_Wetter loaded;
    LoadRecord(loaded, StoreRecord(station));
    EXPECT_EQ(loaded.ComNumber, 2);
}

TEST_F(SerialSensorTest, SensorCountRowFollowsInTheOpenDialog)
{
    auto component = CreateHardwareComponent(QStringLiteral("THT_Temp16"));
    auto& system = static_cast<THT_Temp16&>(*component->Interface);
    TScopedDialogResponder dialogs;
    size_t livePins = 0;
    // The answer must be registered before EditProperties, which runs it while the dialog is open.
    dialogs.Answer([&](QDialog& d) {
        const auto spins = d.findChildren<TWLXSpinEdit*>();
        EXPECT_EQ(spins.size(), 1);
        if (!spins.isEmpty())
            spins[0]->SetValue(8);
        // Taken before the dialog closes, so it shows that the row changes the pins at once and
        // not only on OK.
        livePins = system.Ports[0]->Pins.size();
        return int(mrOk);
    });
    component->EditProperties();
    EXPECT_EQ(livePins, 8u);
    EXPECT_EQ(component->OutputCount, 8);

    auto humidity = CreateHardwareComponent(QStringLiteral("THT_Feuchte"));
    // The start values are the wrong ones on purpose: if the dialog had no such row, both checks
    // below would fail.
    bool enabled = true;
    int shown = 0;
    dialogs.Answer([&](QDialog& d) {
        const auto spins = d.findChildren<TWLXSpinEdit*>();
        if (!spins.isEmpty()) {
            enabled = spins[0]->isEnabled();
            shown = spins[0]->Value();
        }
        return int(mrOk);
    });
    humidity->EditProperties();
    EXPECT_FALSE(enabled);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(humidity->OutputCount, 2);
}
