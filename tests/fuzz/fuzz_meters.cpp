// Meter frames of every meter type: the first byte chooses a meter of the COM list or a USB-HID
// meter, the rest is what the meter sends. COM meters: the bytes reach the type's frame cutter
// in pieces whose lengths come from the input (a type without a cutter takes each piece as the
// frame its window closed), every frame goes to the type's decoder and the reading to the
// channels. Then the same meter on its COM port reads the bytes as they arrive, twice over (a
// meter sends its lines again and again), through its frame window, which drops the first
// window after the start where the type asks for that. HID meters: the bytes arrive as input
// reports of the cable, one tick after another.

#include "FuzzSupport.h"
#include "hardware/ModemLineModel.h"

#include "hardware/meters/HidMeter.h"
#include "hardware/meters/SerialMeter.h"
#include "platform/Clock.h"
#include "platform/HidAccess.h"
#include "platform/MessageBox.h"
#include "platform/SerialLine.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

TFuzzReader serialReading("COM meter readings");
TFuzzReader portReading("COM meter readings through the port and the frame window");
TFuzzReader droppedFirst("readings after the first window dropped (TSerialMeter::Decode)");
TFuzzReader hidReading("USB-HID meter readings");

// More than the COM list holds: the types beyond it read nothing.
constexpr int kSerialTypes = 34;
constexpr int kHidTypes = 9;

// Pieces of the input: each begins with its length byte.
std::vector<std::string_view> Pieces(std::string_view bytes)
{
    std::vector<std::string_view> pieces;
    while (!bytes.empty()) {
        const size_t length = std::min<size_t>(1 + uint8_t(bytes[0]) % 64, bytes.size() - 1);
        pieces.push_back(bytes.substr(1, length));
        bytes.remove_prefix(1 + length);
    }
    return pieces;
}

void SerialMeter(int type, std::string_view bytes)
{
    TSerialMeterKind kind = SerialMeterKind(type);
    TMeterChannels channels;
    channels.SetCount(std::max(1, kind.Channels));
    const auto decode = [&](std::string_view frame) {
        if (!kind.Decode)
            return;
        if (const std::optional<TMeterReading> reading = kind.Decode(frame)) {
            channels.Apply(*reading);
            // Some kinds make a reading of an empty frame too: the corpus must show one that
            // the meter's bytes gave.
            if (!frame.empty())
                serialReading.Reached();
        }
    };
    std::vector<std::string> frames;
    for (std::string_view piece : Pieces(bytes)) {
        if (!kind.Cut) {
            decode(piece);
            continue;
        }
        frames.clear();
        kind.Cut(piece, frames);
        for (const std::string& frame : frames)
            decode(frame);
    }
    decode(bytes);
}

// What has arrived on the meter's port and not been read yet.
std::string g_arrived;

// A meter on a port has no modem lines of its own to answer.
struct TNoModemLines {
    void Dtr(bool) {}
    void Rts(bool) {}
    void Break(bool) {}
    bool Cts() const { return false; }
};

// A COM port whose receive queue is g_arrived; whatever is written goes nowhere.
class TFuzzLine : public TModemLineModel<TNoModemLines> {
public:
    TFuzzLine() : TModemLineModel(m_lines) {}
    int64_t Read(uint8_t* data, int64_t count) override
    {
        const size_t n = std::min(g_arrived.size(), size_t(std::max<int64_t>(count, 0)));
        std::copy_n(g_arrived.data(), n, data);
        g_arrived.erase(0, n);
        return int64_t(n);
    }
    int32_t InQueue() override { return int32_t(g_arrived.size()); }
    void Purge(bool input, bool) override
    {
        if (input)
            g_arrived.clear();
    }

private:
    TNoModemLines m_lines;
};

// Whether a frame, decoded on its own, is a reading of the meter.
bool ReadsAlone(int type, std::string_view frame)
{
    const TSerialMeterKind kind = SerialMeterKind(type);
    const std::optional<TMeterReading> reading = kind.Decode ? kind.Decode(frame) : std::nullopt;
    return reading && !reading->Lost;
}

// Each piece arrives, and its frame window closes before the next one.
void SerialMeterOnPort(int type, std::string_view bytes, TFakeClock& clock)
{
    const TSerialMeterKind kind = SerialMeterKind(type);
    TSerialMeter meter(kind);
    g_arrived.clear();
    meter.SetComPort(1);
    meter.Start();
    const std::vector<std::string_view> pieces = Pieces(bytes);
    bool firstWindow = true;
    bool dropped = false;
    for (int round = 0; round < 2; ++round) {
        for (std::string_view piece : pieces) {
            g_arrived.append(piece);
            meter.Poll();
            clock.AdvanceMs(kind.FrameMs + 10);
            meter.Poll();
            // The first window was dropped where its frame is a reading on its own, yet the
            // meter does not receive once it closed (the cutter-less kinds that drop it take a
            // window's bytes as its frame).
            if (firstWindow && !piece.empty()) {
                firstWindow = false;
                dropped = kind.DropFirstWindow && !kind.Cut && !meter.Receiving() &&
                          ReadsAlone(type, piece);
            }
            if (meter.Receiving()) {
                portReading.Reached();
                if (dropped)
                    droppedFirst.Reached();
            }
        }
    }
    meter.Stop();
    meter.SetComPort(0);
}

// A cable whose input reports are the pieces, then nothing.
class TFuzzCable : public IHidDevice {
public:
    explicit TFuzzCable(std::string_view bytes)
    {
        for (std::string_view piece : Pieces(bytes))
            m_reports.emplace_back(piece);
    }
    int32_t Write(const uint8_t*, int32_t size) override { return size; }
    int32_t Read(uint8_t* data, int32_t size, int32_t) override
    {
        if (m_reports.empty())
            return 0;
        const std::string report = std::move(m_reports.front());
        m_reports.pop_front();
        const int32_t n = std::min<int32_t>(size, int32_t(report.size()));
        std::copy_n(report.data(), n, data);
        return n;
    }
    int32_t SetFeature(const uint8_t*, int32_t size) override { return size; }
    void FlushQueue() override {}
    bool Empty() const { return m_reports.empty(); }

private:
    std::deque<std::string> m_reports;
};

void HidMeter(int type, std::string_view bytes, TFakeClock& clock)
{
    THidMeter meter(HidMeterKind(type));
    auto cable = std::make_shared<TFuzzCable>(bytes);
    meter.SetDevice(cable);
    meter.Start();
    for (int tick = 0; tick < 2 + int(bytes.size()) && (tick < 2 || !cable->Empty()); ++tick) {
        clock.AdvanceMs(THidMeter::TickMs);
        meter.Poll();
        if (meter.Receiving())
            hidReading.Reached();
    }
    meter.Stop();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TScopedMessageResponder& boxes = FuzzSetUp();
    static TScopedFakeClock* clock = new TScopedFakeClock();
    static const bool lines = [] {
        SetSerialLineMaker([] { return std::make_unique<TFuzzLine>(); });
        return true;
    }();
    (void)lines;
    if (size < 1)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const int choice = data[0] % (kSerialTypes + kHidTypes);
    if (choice < kSerialTypes) {
        SerialMeter(choice, bytes);
        SerialMeterOnPort(choice, bytes, clock->clock);
    }
    else
        HidMeter(choice - kSerialTypes, bytes, clock->clock);
    boxes.Clear();
    return 0;
}
