// The byte-command modules against scripted devices on a pty: the CompuLAB and SIOS cycles,
// the M232 exchanges and line directions, the H-TRONIC answer in parts, the Voltcraft LCR 4080
// and AN-80 records and the weather receiver; silent and garbling peers.
#include "hardware/cards/ScriptedModuleFixture.h"

#include "fakes/ScriptedSerialDevice.h"
#include "hardware/framework/device/BtHardware.h"
#include "hardware/modules/CompuLabSios.h"
#include "hardware/modules/M232HTronic.h"
#include "hardware/modules/VoltcraftLcrAn80.h"
#include "hardware/modules/WeatherSensor.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "widgets/SpinEdit.h"

#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QCoreApplication>
#include <QSpinBox>

using Frame = std::vector<uint8_t>;

namespace {

using SerialModuleTest = ScriptedModuleFixture;

// With CR and LF the record is 39 characters long. The main digits 01234 in range 2 decode to
// 1.234e-8, and the secondary digits 0500 in range 2 to 5.0.
std::string LcrRecord()
{
    // C, Q, 1 kHz, main 012.34 nF, secondary 05.00; flags from character 27 on.
    return "CQAPA0123420500210000000000SFHVRLTBAB\r\n";
}

} // namespace

// The script fixes both the byte order and the turn-taking: outputs go out ahead of every request,
// and requests for the digital inputs alternate with requests for one analog channel. A byte sent
// out of turn would show up in Unexpected or leave the script unfinished.
TEST_F(SerialModuleTest, CompuLabSendsOutputsBeforeEachRequestAndRoutesTheAnswers)
{
    // 0x81 is DO0 and DO7 together, 0x01 | 0x80, as driven below.
    module.Expect({0x48, 0x81}).Expect({0x40}).Answer({0x5A}, 2);
    module.Expect({0x48, 0x81}).Expect({0x3A}).Answer({0xFF}, 2); // channel B first
    module.Expect({0x48, 0x81}).Expect({0x40}).Answer({0x00, 0x33}, 2); // two bytes at once
    module.Expect({0x48, 0x81}).Expect({0x3C});

    TCompuLab clab;
    clab.SetComPort(5);
    clab.SimStart(); // resets the pins: the circuit drives them in every step
    Drive(clab, 0, 5.0L); // DO0
    Drive(clab, 7, 5.0L); // DO7
    ASSERT_FALSE(module.Frames.empty());
    EXPECT_EQ(module.Frames.back().Baud, 19200);
    EXPECT_EQ(module.Frames.back().StopBits, int(TStopBits::_2));
    Run(clab, 6);
    // 0x5A is 01011010 in binary, so DI1, DI3, DI4 and DI6 read 5 V and the other four read 0 V.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(clab.GetInputValue(k), (0x5A >> k & 1) ? 5.0L : 0.0L) << "DI" << k;
    EXPECT_EQ(clab.GetInputValue(9), 5.0L); // AIB
    EXPECT_EQ(clab.GetInputValue(8), 0.0L);
    Run(clab, 4);
    // Of the two bytes the first answered the inputs; the second came before its request and
    // is not taken for the answer to channel A.
    EXPECT_EQ(clab.GetInputValue(1), 0.0L);
    // The request 0x3C gets no answer in the script, so this pin can only leave 0 V if the early
    // 0x33 were wrongly taken for channel A.
    EXPECT_EQ(clab.GetInputValue(8), 0.0L);
    EXPECT_TRUE(module.ScriptDone());
    EXPECT_TRUE(module.Unexpected.empty()) << testing::PrintToString(module.Unexpected);
    EXPECT_TRUE(messages.Requests().empty());
    clab.SimStop();
}

// With no answers at all the module must keep asking without flooding the user: the whole cycle is
// repeated after each timeout, but the message appears once.
TEST_F(SerialModuleTest, SilentCompuLabIsAskedAgainAndToldOnce)
{
    TCompuLab clab;
    clab.SetComPort(5);
    clab.SimStart();
    // 250 steps of 10 ms end midway between the third cycle at about 2 s and a fourth at about 3
    // s, so the count does not hang on the exact step of a timeout.
    Run(clab, 250, 10.0); // 2.5 s
    // No output is driven here, hence the 0x00 after 0x48.
    const Frame cycle{0x48, 0x00, 0x40};
    Frame expected;
    for (int i = 0; i < 3; ++i) // at the start and after each second
        expected.insert(expected.end(), cycle.begin(), cycle.end());
    EXPECT_EQ(module.Received, expected);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("COM 5")));
    // The status text stays on the device after the message, with the same wording.
    EXPECT_EQ(clab.StatusMessage(), messages.Requests()[0].text);
    clab.SimStop();
}

// Digital exchanges (0x10, 0x20) take turns with analog ones. Each analog exchange writes one
// output, 0x41 and 0x40 alternately, and reads the next input, 0x30, 0x31, 0x32, so a new analog
// value needs several exchanges to get through.
TEST_F(SerialModuleTest, SiosAlternatesOutputsAndReadsTheAnalogInputsInTurn)
{
    module.Expect({0x10, 0x00}).Expect({0x20}).Answer({0x01}, 1);
    module.Expect({0x41, 0x00}).Expect({0x30}).Answer({0x80}, 1);
    module.Expect({0x10, 0x00}).Expect({0x20}).Answer({0x02}, 1);
    module.Expect({0x40, 0xFF}).Expect({0x31}).Answer({0x10}, 1);
    module.Expect({0x10, 0x00}).Expect({0x20}).Answer({0x03}, 1);
    module.Expect({0x41, 0x00}).Expect({0x32}).Answer({0xFF}, 1);
    module.Expect({0x10, 0x00}).Expect({0x20});

    TSios sios;
    sios.SetComPort(5);
    // Driven before the start, so the value has to survive SimStart: the script expects it as 0xFF
    // in the 0x40 command of the fourth exchange.
    Drive(sios, 8, 5.0L); // AOA
    sios.SimStart();
    Run(sios, 14);
    EXPECT_TRUE(module.ScriptDone());
    EXPECT_TRUE(module.Unexpected.empty()) << testing::PrintToString(module.Unexpected);
    // Only the latest digital answer counts. The one before it, 0x02, had DI0 off, so 5 V here
    // shows that 0x03 was taken.
    EXPECT_EQ(sios.GetInputValue(0), 5.0L);  // DI0 of the answer 0x03
    EXPECT_EQ(sios.GetInputValue(1), 5.0L);
    EXPECT_NEAR(double(sios.GetInputValue(8)), 0x80 * 5.0 / 255, 1e-9); // AIA
    // A full-scale 0xFF reads 2.5 V on AIC, whereas AIA is scaled to 5 V: 0x80 there gives 128 * 5
    // / 255, about 2.51 V.
    EXPECT_NEAR(double(sios.GetInputValue(10)), 2.5, 1e-9);             // AIC
    sios.SimStop();
}

// One cycle is outputs, inputs, then a single analog channel, and the channel advances from cycle
// to cycle. 0x06 closes each answer, so the module has to collect bytes until it arrives.
TEST_F(SerialModuleTest, M232RunsOutputsInputsAndOneAnalogChannelInTurn)
{
    const Frame ack{0x06};
    module.Expect({0x01, 'M', '0', 0x0D});
    module.Expect({0x01, 'W', 'F', '5', 0x0D}).Answer(ack, 2);
    module.Expect({0x01, 'r', 0x0D}).Answer({'A', '5', 0x06}, 2);
    // The answer 3FF comes in two parts. Decoding at the first part would see only 3F, which is
    // too short for an analog value.
    module.Expect({0x01, 'a', '0', 0x0D}).Answer({'3', 'F'}, 2).Answer({'F', 0x06}, 4);
    module.Expect({0x01, 'W', 'F', '5', 0x0D}).Answer(ack, 2);
    // The bad answer costs one message but must not stall the cycle: the request for channel 1
    // still follows.
    module.Expect({0x01, 'r', 0x0D}).Answer({'Z', 0x06}, 2); // garbled
    module.Expect({0x01, 'a', '1', 0x0D});

    TM232 m232;
    m232.LineIsInput = {false, false, false, false, true, true, true, true};
    // LineIsInput is set directly, so the pins and OutputCount follow only after this call.
    m232.RebuildDigitalPorts();
    EXPECT_EQ(m232.OutputCount, 4);
    m232.SetComPort(5);
    for (int k = 0; k < 4; ++k)
        Drive(m232, k, k % 2 ? 0.0L : 5.0L);
    m232.SimStart();
    EXPECT_EQ(module.Frames.back().Baud, 2400);
    Run(m232, 60);
    EXPECT_TRUE(module.ScriptDone());
    EXPECT_TRUE(module.Unexpected.empty()) << testing::PrintToString(module.Unexpected);
    // Lines 4..7 read bits 4..7 of 0xA5; the garbled answer changed no pin.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(m232.GetInputValue(k), k % 2 ? 5.0L : 0.0L) << "line " << k + 4;
    // The analog pins come after the digital inputs. With four input lines AN0 is pin 4; another
    // split of the lines would move it.
    EXPECT_NEAR(double(m232.GetInputValue(4)), 1023 * 5.0 / 1024, 1e-9); // AN0
    ASSERT_EQ(messages.Requests().size(), 1u);
    m232.SimStop();

    // The record carries the line directions after the COM byte.
    const QByteArray record = StoreRecord(m232);
    TM232 loaded;
    // No RebuildDigitalPorts here: loading the record must itself bring OutputCount in line with
    // the stored directions.
    LoadRecord(loaded, record);
    EXPECT_EQ(loaded.LineIsInput, m232.LineIsInput);
    EXPECT_EQ(loaded.OutputCount, 4);
    EXPECT_EQ(loaded.ComNumber, 5);
}

// The dialog edits the live device, so a line changes port while the dialog is still open. Cancel
// has to restore the earlier directions and pins, and OK keeps the new ones.
TEST_F(SerialModuleTest, M232DialogMovesALineAtOnceAndCancelTakesItBack)
{
    auto component = CreateHardwareComponent(QStringLiteral("TM232"));
    auto& device = static_cast<TM232&>(*component->Interface);
    TScopedDialogResponder dialogs;
    size_t liveOutputs = 0;
    dialogs.Answer([&](QDialog& d) {
        const auto combos = d.findChildren<QComboBox*>();
        EXPECT_EQ(combos.size(), 9); // COM and the eight lines
        // EXPECT does not stop the test, and ASSERT cannot be used in a lambda that returns int,
        // so this check keeps combos[3] within the list.
        if (combos.size() == 9)
            combos[3]->setCurrentIndex(1); // line 2 to output
        // Read while the dialog is still open; after Cancel the pin is gone again.
        liveOutputs = device.Ports[0]->Pins.size();
        return int(mrCancel);
    });
    component->EditProperties();
    EXPECT_EQ(liveOutputs, 1u);
    EXPECT_TRUE(device.Ports[0]->Pins.empty());
    EXPECT_EQ(device.Ports[1]->Pins.size(), 8u);

    dialogs.Answer([&](QDialog& d) {
        const auto combos = d.findChildren<QComboBox*>();
        if (combos.size() == 9)
            combos[3]->setCurrentIndex(1);
        return int(mrOk);
    });
    component->EditProperties();
    ASSERT_EQ(device.Ports[0]->Pins.size(), 1u);
    EXPECT_EQ(device.Ports[0]->Pins[0]->PinName, QStringLiteral("I02"));
    // The component counts from the circuit's side, so an output of the device is an input of the
    // component.
    EXPECT_EQ(component->InputCount, 1);
}

TEST_F(SerialModuleTest, HTronicAnswerInTwoPartsIsDecodedWhenComplete)
{
    // Each channel is a high and a low byte: 0x03 and 0xFF make raw 1023, which reads 2.047 V.
    Frame answer(17, 0);
    answer[0] = 0x03;
    answer[1] = 0xFF;
    module.Expect(Bytes("s9"))
        .Answer(Frame(answer.begin(), answer.begin() + 10), 2)
        .Answer(Frame(answer.begin() + 10, answer.end()), 6);
    module.Expect(Bytes("s9"));

    THTronic_USB_Modul htronic;
    htronic.SetComPort(5);
    htronic.SimStart();
    EXPECT_EQ(module.Frames.back().Baud, 115200);
    Run(htronic, 4);
    // Both bytes of channel 0 are already in the first ten, yet the pin stays at 0 until all 17
    // have arrived.
    EXPECT_EQ(htronic.GetInputValue(0), 0.0L);
    Run(htronic, 4);
    EXPECT_NEAR(double(htronic.GetInputValue(0)), 2.047, 1e-9);
    EXPECT_TRUE(module.ScriptDone());
    htronic.SimStop();
}

// Three requests are told apart by their timing: the first at the start, the second after the
// pause that follows a decoded record, the third after the timeout on a silent meter.
TEST_F(SerialModuleTest, Lcr4080RequestsDecodesPausesAndAsksASilentMeterAgain)
{
    module.Expect(Bytes("N\r\n")).Answer(Bytes(LcrRecord().substr(0, 20)), 10)
        .Answer(Bytes(LcrRecord().substr(20)), 20);
    module.Expect(Bytes("N\r\n"));
    module.Expect(Bytes("N\r\n"));

    TLCR4080 lcr;
    lcr.SetComPort(5);
    lcr.SimStart();
    ASSERT_FALSE(module.Frames.empty());
    EXPECT_EQ(module.Frames.back().Baud, 1200);
    EXPECT_EQ(module.Frames.back().DataBits, 7);
    EXPECT_EQ(module.Frames.back().Parity, int(TParity::Even));
    Run(lcr, 30);
    EXPECT_NEAR(double(lcr.GetInputValue(0)), 1.234e-8, 1e-17); // MV
    EXPECT_EQ(lcr.GetInputValue(3), 5.0L);                       // C mode
    EXPECT_EQ(lcr.GetInputValue(7), 5.0L);                       // Q mode
    // Received counts bytes, and a request is three of them: 3 means one request, 6 means two.
    EXPECT_EQ(module.Received.size(), 3u); // the pause of 100 ms holds the next request
    Run(lcr, 100);
    EXPECT_EQ(module.Received.size(), 6u);
    Run(lcr, 210, 10.0); // the meter stays silent: asked again after 2 s
    EXPECT_TRUE(module.ScriptDone());
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(lcr.GetInputValue(3), 5.0L); // the pins keep their values
    lcr.SimStop();
}

// The AN-80 sends unasked, and a record is exactly 16 characters. A longer collection is dropped
// whole with a message, and the next record must decode from an empty buffer.
TEST_F(SerialModuleTest, An80DecodesItsRecordsAndDropsAnOverlongCollection)
{
    TAN80 an80;
    an80.SetComPort(5);
    an80.SimStart();
    module.Send(Bytes("ABC080200001234x"));
    Run(an80, 2);
    EXPECT_NEAR(double(an80.GetInputValue(0)), 12.34, 1e-9);
    module.Send(Bytes("ABC011100000053x!"));
    Run(an80, 2);
    EXPECT_EQ(an80.GetInputValue(1), 0.0L); // 17 characters at once: nothing decoded
    ASSERT_EQ(messages.Requests().size(), 1u);
    module.Send(Bytes("ABC011100000053x"));
    Run(an80, 2);
    // In 0111 the unit is 01, the next 1 the minus sign and the last 1 the number of decimals, so
    // 53 becomes -5.3.
    EXPECT_NEAR(double(an80.GetInputValue(1)), -5.3, 1e-9);
    EXPECT_EQ(an80.GetInputValue(3), 5.0L);
    EXPECT_TRUE(module.Received.empty()); // the anemometer is never sent anything
    an80.SimStop();
}

// Both devices share the receiver on COM 5, and each picks out frames by its own sensor code: 64
// for indoor, the default 0 for outdoor.
TEST_F(SerialModuleTest, WeatherDevicesOnOneReceiverTakeOnlyTheirFrames)
{
    TWettersensor outdoor;
    TWettersensor indoor;
    indoor.Port().SetSensorCode(64);
    for (TWettersensor* d : {&outdoor, &indoor}) {
        d->SetComPort(5);
        d->BuildPinList();
    }
    ASSERT_EQ(GetInputCount(indoor), 3);
    outdoor.SimStart();
    indoor.SimStart();
    // Between STX and ETX stand the code and five data bytes of seven bits. 0x7F, 0x7E join to
    // 16382, which is -2 in 14-bit two's complement, hence -0.2; 0x00, 0x10 give 16.
    module.Send({0x02, 64, 0x7F, 0x7E, 45, 0x00, 0x10, 0x03});
    for (int i = 0; i < 5; ++i) {
        outdoor.MachEsJetzt();
        indoor.MachEsJetzt();
    }
    EXPECT_NEAR(double(indoor.GetInputValue(0)), -0.2, 1e-9);
    EXPECT_EQ(indoor.GetInputValue(1), 45.0L);
    EXPECT_EQ(indoor.GetInputValue(2), 16.0L);
    EXPECT_EQ(outdoor.GetInputValue(0), 0.0L);

    // Code 0 is the outdoor sensor: 0x01, 0x2C is 128 + 44 = 172, or 17.2. The indoor pins must
    // keep their values.
    module.Send({0x02, 0x00, 0x01, 0x2C, 0, 0, 0, 0x03});
    for (int i = 0; i < 5; ++i) {
        outdoor.MachEsJetzt();
        indoor.MachEsJetzt();
    }
    EXPECT_NEAR(double(outdoor.GetInputValue(0)), 17.2, 1e-9);
    EXPECT_NEAR(double(indoor.GetInputValue(0)), -0.2, 1e-9);
    outdoor.SimStop();
    indoor.SimStop();

    // A stored code 255 is the remote control.
    QByteArray record;
    {
        // The inner scope ends the writer and the buffer before the rest of the record is appended
        // to the same array.
        QBuffer buffer(&record);
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(buffer);
        writer.WriteInteger(255);
    }
    TWettersensor stored;
    stored.Port().SetSensorCode(127);
    // The code comes first in the record, so cutting it off and putting 255 in its place leaves
    // the other fields as the device stored them.
    record += StoreRecord(stored).mid(2); // after the code 127 (tag and byte)
    TWettersensor remote;
    LoadRecord(remote, record);
    EXPECT_EQ(remote.Port().SensorCode, 127);
    EXPECT_EQ(remote.Port().Pins.size(), 5u);
}

TEST_F(SerialModuleTest, WeatherDialogFollowsTheSensorChoiceAtOnce)
{
    auto component = CreateHardwareComponent(QStringLiteral("TWettersensor"));
    auto& device = static_cast<TWettersensor&>(*component->Interface);
    TScopedDialogResponder dialogs;
    // This and livePins start at values that fail the checks, so a dialog that never ran or had
    // other controls cannot pass.
    bool addressEnabled = true;
    size_t livePins = 0;
    dialogs.Answer([&](QDialog& d) {
        const auto combos = d.findChildren<QComboBox*>();
        const auto spins = d.findChildren<TWLXSpinEdit*>();
        EXPECT_EQ(combos.size(), 2); // COM and the sensor
        if (combos.size() == 2 && spins.size() == 1) {
            combos[1]->setCurrentIndex(0); // the remote control
            addressEnabled = spins[0]->isEnabled();
            livePins = device.Port().Pins.size();
        }
        return int(mrCancel);
    });
    component->EditProperties();
    EXPECT_FALSE(addressEnabled);
    EXPECT_EQ(livePins, 5u);
    EXPECT_EQ(device.Port().SensorCode, 0); // cancelled

    dialogs.Answer([&](QDialog& d) {
        const auto combos = d.findChildren<QComboBox*>();
        const auto spins = d.findChildren<TWLXSpinEdit*>();
        if (combos.size() == 2 && spins.size() == 1) {
            combos[1]->setCurrentIndex(5); // rain sensor V1.1
            spins[0]->SetValue(1);
        }
        return int(mrOk);
    });
    component->EditProperties();
    // The code combines both choices: the rain sensor with address 1 gives 33.
    EXPECT_EQ(device.Port().SensorCode, 33);
    EXPECT_EQ(component->OutputCount, 1);
}
