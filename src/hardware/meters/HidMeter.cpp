/*
 * Turns a table of USB-HID meter types into running meters. HidMeterKind copies the table row of a
 * type into a THidMeterKind, and the THidMeter constructor wires cable parser, frame cutter and
 * decoder by callbacks according to it. During a run a timer calls Poll, which lets a due tick
 * write the request and read reports; bytes pass from Report through the cable's parser to Frame,
 * which fills the channels. The counter m_silence ties both ends together: Frame refills it and
 * SendRequest counts it down. SetDevice comes before Start, as only Start sends the set-up report.
 */
#include "hardware/meters/HidMeter.h"

#include "hardware/framework/kit/StepDeadline.h"
#include "hardware/meters/FrameTiming.h"
#include "hardware/meters/frames/AnnunciatorFrames.h"
#include "hardware/meters/frames/DigitFrames.h"
#include "hardware/meters/frames/MetexHidFrames.h"
#include "hardware/meters/frames/NibbleFrames.h"
#include "hardware/meters/frames/RangeFunctionFrames.h"
#include "hardware/meters/frames/SegmentFrames.h"

#include <span>

namespace {

// At most this many reports are taken per tick, so a flooding cable cannot hold the program.
constexpr int MaxReportsPerTick = 100;

using C = THidMeterKind::TCable;

// One HID meter type. The decoder is made afresh for every meter, as some keep state between
// frames; the cable's set-up report is made when the meter is.
struct THidMeterModel {
    int32_t Type;                    // the number the device's type stands for
    std::vector<const char*> Names;  // in the device list
    C Cable = C::None;
    std::vector<unsigned char> (*Setup)() = nullptr;
    int Channels = 1;
    int OverrangeChannel = 0;
    int SilenceTicks = 20;
    bool (*FrameEnd)(const std::string&) = nullptr;
    std::vector<unsigned char> Request = {};
    size_t (*Count)(unsigned char) = nullptr;
    bool (*Accept)(size_t) = nullptr;
    // HidMeterKind calls this without a null test, so every row must set it; Setup, FrameEnd,
    // Count and Accept may stay null.
    TMeterDecode (*Decoder)() = nullptr;
};

// Baud and mode are template arguments so that the result is a plain function without parameters,
// as the Setup field needs.
template <unsigned Baud, unsigned Mode>
std::vector<unsigned char> CountCable()
{
    return CountCableSetup(Baud, Mode);
}

std::vector<unsigned char> VC1008Setup()
{
    return {0x00, 0x80, 0x25, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00};
}

// The upper four bits are no part of the count: 0xF3 announces 3 bytes.
size_t LowNibble(unsigned char c) { return c & 0x0F; }

// On the count-byte cables the meter's serial bytes are counted in the first byte of a report,
// the channels end with the overrange channel and a meter is silent after 30 ticks.
std::span<const THidMeterModel> HidMeterModels()
{
    // Built once at the first call and kept until the program ends, so the returned span stays
    // valid.
    static const THidMeterModel models[] = {
        // Three displays and overrange.
        {.Type = 0, .Names = {"Multimeter M-3890D USB"},
         .Cable = C::Metex, .Channels = 4, .OverrangeChannel = 4,
         .Decoder = DecodeBy<DecodeMetexHid>},
        {.Type = 1,
         .Names = {"VC920 (@USB via Voltcraft 121598)", "VC960 (@USB via Voltcraft 121598)",
                   "VC940 (@USB via Voltcraft 121598)"},
         .Cable = C::StatusByte, .Setup = VC9x0CableSetup, .Decoder = DecodeBy<DecodeVC9x0>},
        // The frame ends at 0xE1 or 0xE8 once it is long enough.
        {.Type = 2,
         .Names = {"VC820 (@USB via Voltcraft 121598)", "VC840 (@USB via Voltcraft 121598)"},
         .Cable = C::StatusByte, .Setup = VC9x0CableSetup,
         .FrameEnd = [](const std::string& frame) {
             // Where char is signed, 0xE1 would read as -31 and never match without the cast.
             // back() needs at least one byte in the frame.
             const auto last = static_cast<unsigned char>(frame.back());
             // Frames have 14 bytes or more, so an equal byte value earlier in the frame does not
             // cut it.
             return (last == 0xE1 || last == 0xE8) && frame.size() > 13;
         },
         .Decoder = DecodeBy<DecodeVC8x0>},
        // Asked each tick; "Z" ends the frame.
        {.Type = 3, .Names = {"VC1008"},
         .Cable = C::StatusByte, .Setup = VC1008Setup,
         .FrameEnd = [](const std::string& frame) { return frame.back() == 'Z'; },
         .Request = {0x00, 0x02, 0x5A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         .Decoder = DecodeStatefully<TVC1008Frames>},
        {.Type = 4, .Names = {"UNI-T UT803"},
         .Cable = C::CountByte, .Setup = UT803CableSetup, .Channels = 2, .OverrangeChannel = 2,
         .SilenceTicks = 30, .Count = [](unsigned char c) { return size_t(c); },
         .Accept = [](size_t n) { return n == 9; }, .Decoder = DecodeBy<DecodeUT803>},
        {.Type = 5, .Names = {"VC830 (@USB via Voltcraft 120317)"},
         .Cable = C::CountByte, .Setup = CountCable<2400, 5>, .Channels = 2,
         .OverrangeChannel = 2, .SilenceTicks = 30, .Count = LowNibble,
         .Accept = [](size_t n) { return n > 10; }, .Decoder = DecodeBy<DecodeVC850>},
        {.Type = 6, .Names = {"VC850 (@USB via Voltcraft 120317)"},
         .Cable = C::CountByte, .Setup = CountCable<2400, 5>, .Channels = 2,
         .OverrangeChannel = 2, .SilenceTicks = 30, .Count = LowNibble,
         .Accept = [](size_t n) { return n > 10; }, .Decoder = DecodeBy<DecodeVC850>},
        {.Type = 7, .Names = {"VC870 (@USB via Voltcraft 120317)"},
         .Cable = C::CountByte, .Setup = CountCable<9600, 8>, .Channels = 3,
         .OverrangeChannel = 3, .SilenceTicks = 30, .Count = LowNibble,
         .Accept = [](size_t n) { return n > 20; }, .Decoder = DecodeStatefully<TVC870Frames>},
    };
    return models;
}

} // namespace

// Searches by Type, so the rows may stand in any order. An unknown type returns the default kind,
// with no cable and no decoder.
THidMeterKind HidMeterKind(int type)
{
    THidMeterKind kind;
    for (const THidMeterModel& model : HidMeterModels()) {
        if (model.Type != type)
            continue;
        kind.Cable = model.Cable;
        if (model.Setup)
            kind.Setup = model.Setup();
        kind.Channels = model.Channels;
        kind.OverrangeChannel = model.OverrangeChannel;
        kind.SilenceTicks = model.SilenceTicks;
        // Whether FrameEnd is set matters later: the THidMeter constructor chooses the frame
        // cutter by it.
        if (model.FrameEnd)
            kind.FrameEnd = model.FrameEnd;
        kind.Request = model.Request;
        if (model.Count)
            kind.Count = model.Count;
        if (model.Accept)
            kind.Accept = model.Accept;
        // A stateful decoder is held by a shared pointer, so copies of one kind share its state.
        // Call HidMeterKind anew for each meter.
        kind.Decode = model.Decoder();
        break;
    }
    return kind;
}

// The 0 for an unknown name is also the type of the M-3890D, so the result alone does not tell the
// two apart.
int32_t HidMeterType(const QString& name)
{
    for (const THidMeterModel& model : HidMeterModels())
        for (const char* modelName : model.Names)
            if (name == QLatin1String(modelName))
                return model.Type;
    return 0;
}

// The position in this list is not the type, as a row may hold several names: "VC820 (@USB via
// Voltcraft 121598)" is at index 4 and has type 2.
QStringList HidMeterNames()
{
    QStringList names;
    for (const THidMeterModel& model : HidMeterModels())
        for (const char* modelName : model.Names)
            names << QString::fromLatin1(modelName);
    return names;
}

THidMeter::THidMeter(THidMeterKind kind) : m_kind(std::move(kind))
{
    // Not localized: the names are "Kanal n" in every language. Renaming comes after this, because
    // SetCount builds all names anew.
    m_channels.SetCount(m_kind.Channels, false);
    if (m_kind.OverrangeChannel > 0)
        m_channels.Rename(m_kind.OverrangeChannel, QStringLiteral("Overrange"),
                          QStringLiteral("OL"));
    // Exactly one cutter gets the bytes of a status-byte cable: the one with the meter's own end
    // test, or the CR cutter.
    if (m_kind.FrameEnd) {
        m_endByteFrames = std::make_unique<TEndByteFrames>(m_kind.FrameEnd);
        m_endByteFrames->Frame = [this](const std::string& frame) { Frame(frame); };
        m_statusCable.Byte = [this](unsigned char byte) { m_endByteFrames->Byte(byte); };
    } else {
        m_statusCable.Byte = [this](unsigned char byte) { m_vc9x0Frames.Byte(byte); };
    }
    m_vc9x0Frames.Frame = [this](const std::string& frame) { Frame(frame); };
    // Report uses m_countCable without a null test, which holds because both decide by the same
    // m_kind.Cable.
    if (m_kind.Cable == THidMeterKind::TCable::CountByte) {
        m_countCable = std::make_unique<TCountByteCable>(m_kind.Count, m_kind.Accept);
        m_countCable->Frame = [this](const std::string& frame) { Frame(frame); };
    }
    // Much shorter than TickMs, so that a tick starts soon after it is due; Poll returns at once
    // in between.
    m_poll.setInterval(10);
    connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
}

THidMeter::~THidMeter()
{
    m_poll.stop();
}

// Only stores the cable. A device given during a run gets no set-up report until the next Start.
void THidMeter::SetDevice(std::shared_ptr<IHidDevice> device)
{
    m_device = std::move(device);
}

void THidMeter::Start()
{
    m_channels.Zero();
    m_channels.ClearDisplay();
    // With 0 the meter reads as not receiving until Frame accepts a first frame.
    m_silence = 0;
    m_receiving = false;
    m_metexFrame.clear();
    m_running = true;
    // The cable is set up before the first request is written to it.
    if (m_device && !m_kind.Setup.empty())
        m_device->SetFeature(m_kind.Setup.data(), int32_t(m_kind.Setup.size()));
    SendRequest();
    // The first due tick, after 200 ms, only empties the queue; reports are first read at the
    // second, about 400 ms after the start.
    m_flushDue = true;
    m_nextTick = ClockMs() + TickMs;
    m_poll.start();
}

// Values, display and m_receiving keep their last state; the next Start resets them.
void THidMeter::Stop()
{
    m_poll.stop();
    m_running = false;
}

void THidMeter::Poll()
{
    const int64_t now = ClockMs();
    if (!m_running || now < m_nextTick)
        return;
    // A long stall runs one tick, not a burst of them.
    m_nextTick += TickMs;
    // With a tick due at 1000 and run at 1010, the next is due at 1200. Run at 1450, 1200 has
    // already passed, so it becomes 1650.
    if (m_nextTick <= now)
        m_nextTick = now + TickMs;
    if (m_flushDue) {
        // What the cable sent before it was set up is no frame of the meter.
        m_flushDue = false;
        if (m_device)
            m_device->FlushQueue();
        return;
    }
    Tick();
}

// The silence count in SendRequest comes first, so a frame read in this tick refills it and has
// the last word on m_receiving.
void THidMeter::Tick()
{
    SendRequest();
    ReadReports();
}

void THidMeter::SendRequest()
{
    if (!m_kind.Request.empty() && m_device)
        m_device->Write(m_kind.Request.data(), int32_t(m_kind.Request.size()));
    // Tested before the countdown: after a frame sets 20, the next 20 calls still read as
    // receiving, and the 21st sets the values to 0.
    m_receiving = m_silence > 0;
    if (m_silence > 0)
        --m_silence;
    else
        m_channels.Zero();
    if (m_kind.Cable != THidMeterKind::TCable::Metex || !m_device)
        return;
    static constexpr uint8_t request[] = {0x00, 0x41, 0x41};
    // A failed write counts as silence at once, without waiting for the countdown to run out.
    if (m_device->Write(request, int32_t(sizeof request)) < 0) {
        m_receiving = false;
        m_channels.Zero();
    }
}

// Takes reports until the queue is empty; what exceeds the limit per tick waits for the next one.
void THidMeter::ReadReports()
{
    uint8_t report[65];
    for (int i = 0; i < MaxReportsPerTick && m_device; ++i) {
        const int32_t n = m_device->Read(report, int32_t(sizeof report), 0);
        // A negative count is taken as a pulled cable. The return matters, as Lost has already let
        // go of the device.
        if (n < 0) {
            Lost();
            return;
        }
        if (n == 0)
            return;
        Report(report, size_t(n));
    }
}

// Hands one report to the parser of the cable; complete frames come back to Frame through the
// callbacks set in the constructor.
void THidMeter::Report(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    switch (m_kind.Cable) {
    case THidMeterKind::TCable::StatusByte:
        m_statusCable.Feed(bytes);
        break;
    case THidMeterKind::TCable::CountByte:
        m_countCable->Feed(bytes);
        break;
    case THidMeterKind::TCable::Metex:
        m_metexFrame.append(bytes.substr(0, 9));
        // Two reports of 9 bytes make 18 and fit; a third makes 27, so the end was missed and the
        // collected bytes are dropped.
        if (m_metexFrame.size() > 20)
            m_metexFrame.clear();
        // The size is tested first, as a shorter report has no data[8].
        if (size >= 9 && data[8] == MetexHidFrameEnd) {
            Frame(m_metexFrame);
            m_metexFrame.clear();
        }
        break;
    case THidMeterKind::TCable::None:
        break;
    }
}

// Bytes that do not decode change nothing and do not refill m_silence, so a meter sending only
// such bytes falls silent too.
void THidMeter::Frame(std::string_view frame)
{
    const auto reading = m_kind.Decode ? m_kind.Decode(frame) : std::nullopt;
    if (!reading)
        return;
    m_channels.Apply(*reading);
    m_silence = m_kind.SilenceTicks;
    m_receiving = true;
}

// Resetting m_device keeps later ticks from reading, so the loss is told once. OnLost comes last
// and finds the values at 0 and Receiving() false.
void THidMeter::Lost()
{
    m_device.reset();
    m_channels.Zero();
    m_receiving = false;
    m_silence = 0;
    if (OnLost)
        OnLost();
}
