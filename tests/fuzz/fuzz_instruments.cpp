// What the instruments and modules on a COM port answer: the input arrives as their byte stream
// and goes through every reader of answers, which must take any bytes: the line splitter of the
// text instruments with the number readers on each line, the frequency readout's display line,
// the power supply's status word, the Korvan counter's frames, the IBP fields, the IR 365
// nibbles, the H-TRONIC analog answer, the ELV SLA1 stream, the DLP readings, the OAK sensors'
// reports, the texts of pins, and the byte sequences typed for the COM devices.

#include "FuzzSupport.h"

#include "hardware/com/ComDevices.h"
#include "hardware/instruments/CounterProtocol.h"
#include "hardware/instruments/InstrumentProtocol.h"
#include "hardware/instruments/ModuleProtocol.h"
#include "hardware/instruments/OakProtocol.h"
#include "hardware/instruments/SerialInstrument.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace {

TFuzzReader numbers("numbers of text instruments");
TFuzzReader mxg("frequency display lines");
TFuzzReader sla1Frames("SLA1 frames");
TFuzzReader sequences("typed COM sequences");

// The bytes, padded with zeros to n (the fixed-size answers).
template <size_t N>
std::array<uint8_t, N> Fixed(std::string_view bytes)
{
    std::array<uint8_t, N> out{};
    std::memcpy(out.data(), bytes.data(), std::min(N, bytes.size()));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TScopedMessageResponder& boxes = FuzzSetUp();
    if (size < 1)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const uint8_t head = data[0];

    // Text instruments: lines cut at the terminator the head chooses, in pieces.
    static const char kTerminators[] = {'\r', '\n', '\x03', ';'};
    TLineSplitter lines(kTerminators[head % 4], 1 + head % 60, 16 + head % 200);
    for (size_t at = 0; at < bytes.size(); at += 7) {
        const std::string_view piece = bytes.substr(at, 7);
        lines.Append(piece.data(), piece.size());
        while (const std::optional<std::string> line = lines.TakeLine()) {
            if (InstrumentNumber(*line))
                numbers.Reached();
            if (const std::optional<int64_t> word = InstrumentInteger(*line))
                (void)DecodeLpsStatus(*word);
            if (DecodeMxgLine(*line))
                mxg.Reached();
            (void)IbpFields(*line);
            (void)TextValue(QString::fromLatin1(line->data(), qsizetype(line->size())));
        }
    }
    if (DecodeMxgLine(bytes.substr(0, kMxgLineLength)))
        mxg.Reached();
    (void)DecodeIr365(bytes.substr(0, 14));
    (void)DecodeIr365(bytes);

    const TKorvanFrame frame = DecodeKorvanFrame(Fixed<kKorvanFrameSize>(bytes));
    const double frequency = KorvanFrequency(frame);
    (void)KorvanDigits(frequency, frame.Gate);

    const auto analog = Fixed<kHtronicAnalogLength>(bytes);
    for (int32_t channel = 0; channel < 8; ++channel)
        (void)HtronicAnalogRaw(analog.data(), channel);

    TSla1Reader sla1;
    for (char c : bytes)
        if (sla1.Push(uint8_t(c)))
            sla1Frames.Reached();

    for (size_t k = 0; k + 1 < bytes.size() && k < 32; k += 2) {
        (void)DlpVolts(uint8_t(bytes[k]), uint8_t(bytes[k + 1]));
        for (uint8_t sensor = 0; sensor < 3; ++sensor)
            for (uint8_t unit = 0; unit < 3; ++unit)
                (void)DlpTemperature(uint8_t(bytes[k]), uint8_t(bytes[k + 1]), TDlpSensor(sensor),
                                     TDlpUnit(unit));
    }

    const auto report = Fixed<kOakReportSize>(bytes);
    for (uint8_t sensor = 0; sensor <= uint8_t(TOakSensor::Opto); ++sensor)
        (void)OakReading(TOakSensor(sensor), report.data());

    if (!ParseComSequence(QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))).empty())
        sequences.Reached();
    boxes.Clear();
    return 0;
}
