// The meter types of the COM list: line settings, request, frame timing, decoder and channels
// of each.
#include "hardware/meters/SerialMeter.h"

#include "hardware/meters/frames/AnnunciatorFrames.h"
#include "hardware/meters/frames/DigitFrames.h"
#include "hardware/meters/frames/EnvironmentFrames.h"
#include "hardware/meters/frames/FrameCutters.h"
#include "hardware/meters/frames/FreeTextFrames.h"
#include "hardware/meters/frames/NibbleFrames.h"
#include "hardware/meters/frames/RangeFunctionFrames.h"
#include "hardware/meters/frames/SegmentFrames.h"
#include "hardware/meters/frames/TextLineFrames.h"
#include "platform/Context.h"

namespace {

using B = TBaudRate;
using D = TDataBits;
using P = TParity;

TSerialMeterKind Kind(B baud, D databits, P parity, int channels,
                      decltype(TSerialMeterKind::Decode) decode)
{
    TSerialMeterKind kind;
    kind.Baud = baud;
    kind.Databits = databits;
    kind.Parity = parity;
    kind.Channels = channels;
    kind.Decode = std::move(decode);
    return kind;
}

// A meter with a reading and an overrange channel.
TSerialMeterKind WithOverrange(B baud, D databits, P parity,
                               decltype(TSerialMeterKind::Decode) decode)
{
    TSerialMeterKind kind = Kind(baud, databits, parity, 2, std::move(decode));
    kind.OverrangeChannel = 2;
    return kind;
}

// A decoder that keeps state between frames, shared by the kind's copies.
template <class Frames>
decltype(TSerialMeterKind::Decode) Stateful()
{
    auto frames = std::make_shared<Frames>();
    return [frames](std::string_view frame) { return frames->Decode(frame); };
}

// A frame cutter, shared by the kind's copies.
template <class Cutter, class... Args>
TFrameCutter CutBy(Args... args)
{
    auto cutter = std::make_shared<Cutter>(args...);
    return [cutter](std::string_view bytes, std::vector<std::string>& frames) {
        cutter->Cut(bytes, frames);
    };
}

QByteArray Request(std::string_view bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// The Metex text meters and their kin: seven data bits, two stop bits, asked with "D" (twice
// when the port opens).
TSerialMeterKind MetexKind(B baud, int displays, decltype(TSerialMeterKind::Decode) decode,
                           bool overrange = true)
{
    TSerialMeterKind kind = Kind(baud, D::_7, P::None, displays + (overrange ? 1 : 0),
                                 std::move(decode));
    kind.OverrangeChannel = overrange ? displays + 1 : 0;
    kind.Stopbits = TStopBits::_2;
    kind.Request = QByteArrayLiteral("D");
    kind.RequestsOnOpen = 2;
    return kind;
}

TSerialMeterKind MetexKind(B baud, int displays)
{
    return MetexKind(baud, displays,
                     [displays](std::string_view frame) { return DecodeMetex(frame, displays); });
}

// Meters read by polling: "receiving" only with decoded frames, and it ends, with the values
// going to 0, after `limit` silent periods of 300 ms.
TWatchdogRule Polled(int limit)
{
    return {300, limit, true, true, false};
}

} // namespace

TSerialMeterKind SerialMeterKind(int type)
{
    switch (type) {
    case 0: // M 3610 D and the other one-display Metex meters
        return MetexKind(B::Baud1200, 1);
    case 1: // M 3860 M and the other four-display Metex meters
        return MetexKind(B::Baud9600, 4);
    case 2: { // Protek 506
        TSerialMeterKind kind = WithOverrange(B::Baud1200, D::_7, P::None, DecodePR506);
        kind.Stopbits = TStopBits::_2;
        kind.Request = QByteArrayLiteral("D");
        return kind;
    }
    case 3: // GDM 703/704/705 (powered from RTS) and DMM 750: frames between STX bytes
    case 19: {
        TSerialMeterKind kind = Kind(B::Baud9600, D::_8, P::None, 2, DecodeGDM70x);
        kind.RtsPowered = type == 3;
        kind.Cut = CutBy<TStxCutter>();
        // One second without a frame ends "receiving"; the values stay.
        kind.Watchdog = {1000, 1, false, true, false};
        return kind;
    }
    case 4: // ME-22; ME-32, ME-42, MAS-345: slower, with a longer frame window
    case 5:
    case 11: {
        TSerialMeterKind kind = MetexKind(type == 4 ? B::Baud2400 : B::Baud600, 1);
        kind.RequestDelayMs = 400;
        if (type != 4)
            kind.FrameMs = 400;
        return kind;
    }
    case 6: // VC 350, older and newer request
    case 8: {
        TSerialMeterKind kind = WithOverrange(B::Baud1200, D::_8, P::None, DecodeVC350);
        kind.Request = Request(type == 6 ? VC350OldRequest : VC350NewRequest);
        kind.Watchdog.PeriodMs = 300;
        return kind;
    }
    case 7: // VC 630, VC 650, VC 670
        return MetexKind(B::Baud4800, 1, DecodeVC6x0, false);
    case 9: { // anemometer
        TSerialMeterKind kind = Kind(B::Baud2400, D::_8, P::None, 2, DecodeAnemometer8903);
        kind.Watchdog.PeriodMs = 3000;
        return kind;
    }
    case 10: { // hygrometer
        TSerialMeterKind kind = Kind(B::Baud1200, D::_7, P::None, 2, DecodeHygrometer8711);
        kind.FrameMs = 300;
        kind.Watchdog.PeriodMs = 3000;
        return kind;
    }
    case 13: { // VC 635, VC 655, VC 675: lines up to LF
        TSerialMeterKind kind = Kind(B::Baud2400, D::_8, P::None, 1, DecodeVC6x5);
        kind.Cut = CutBy<TLineFeedCutter>();
        kind.Watchdog.ReceivingOnBytes = false;
        return kind;
    }
    case 14: // VC 820, VC 840, UT60E
        return Kind(B::Baud2400, D::_8, P::None, 1, DecodeVC8x0);
    case 15: { // VC 608: hexadecimal pairs in brackets
        TSerialMeterKind kind = Kind(B::Baud9600, D::_7, P::None, 1, Stateful<THC608Frames>());
        kind.Cut = CutBy<TBracketHexCutter>();
        return kind;
    }
    case 12: { // Sartorius balance, asked for each weighing (twice when the port opens)
        TSerialMeterKind kind = Kind(B::Baud1200, D::_7, P::Odd, 2, DecodeSartorius);
        kind.Request = QByteArray(SartoriusRequest.data(), qsizetype(SartoriusRequest.size()));
        kind.RequestsOnOpen = 2;
        kind.Names = {{1, Lang3Q("Wert", "Value", "Valeur"), QStringLiteral("Z")},
                      {2, QStringLiteral("Ready"), QStringLiteral("RDY")}};
        return kind;
    }
    case 16: // thermometer with one display, and with two
    case 18: {
        const int displays = type == 16 ? 1 : 2;
        return Kind(B::Baud2400, D::_8, P::None, displays, [displays](std::string_view line) {
            return DecodeThermometer8851(line, displays);
        });
    }
    case 17: // manometer (and the other meters that send one number)
        return Kind(B::Baud2400, D::_8, P::None, 1, DecodeManometer82xxx);
    case 20: { // DT 4000 ZC
        TSerialMeterKind kind = Kind(B::Baud2400, D::_8, P::None, 1, DecodeDT4000ZC);
        kind.Cut = CutBy<TSyncNibbleCutter>(true);
        kind.Watchdog.PeriodMs = 3000;
        kind.Watchdog.ReceivingOnBytes = false;
        return kind;
    }
    case 22: { // LX 1108 light meter
        TSerialMeterKind kind = Kind(B::Baud9600, D::_8, P::None, 4, DecodeLX1108);
        kind.Names = {{2, QStringLiteral("Overrange"), QStringLiteral("O")},
                      {3, QStringLiteral("Underrange"), QStringLiteral("U")},
                      {4, QStringLiteral("Lux/Fc"), QStringLiteral("Lux")}};
        return kind;
    }
    case 23: { // MS-1280: main and second display
        TSerialMeterKind kind = Kind(B::Baud9600, D::_8, P::None, 3, DecodeMS1280);
        kind.OverrangeChannel = 3;
        kind.Request = QByteArrayLiteral("D");
        return kind;
    }
    case 24: { // VA18B
        TSerialMeterKind kind = Kind(B::Baud2400, D::_8, P::None, 1, DecodeVA18B);
        kind.Cut = CutBy<TSyncNibbleCutter>(true);
        kind.Watchdog = Polled(10);
        return kind;
    }
    case 25: { // DPM821, DPM822 panel meters
        TSerialMeterKind kind = Kind(B::Baud2400, D::_7, P::Odd, 1, DecodeDPM8xx);
        kind.Cut = CutBy<TFixedLengthCutter>(false, true);
        kind.Watchdog = Polled(15);
        return kind;
    }
    case 26: { // Benning MM10
        TSerialMeterKind kind = Kind(B::Baud19200, D::_8, P::None, 1, DecodeBenningMM10);
        kind.Cut = CutBy<TFixedLengthCutter>(true, true);
        kind.Watchdog = Polled(20);
        return kind;
    }
    case 21: // VC 920, VC 940, VC 960
        return Kind(B::Baud2400, D::_8, P::None, 1, DecodeVC9x0);
    case 27: return WithOverrange(B::Baud19200, D::_7, P::Odd, DecodeUT803);
    case 28: { // UT70D, asked for each frame
        TSerialMeterKind kind = WithOverrange(B::Baud9600, D::_8, P::None, DecodeUT70D);
        kind.Request = QByteArray(1, UT70DRequest);
        return kind;
    }
    case 29: return WithOverrange(B::Baud2400, D::_7, P::Odd, DecodeUT70B);
    case 30: { // VC 870: the decoder keeps the last function, range and display flag
        TSerialMeterKind kind = Kind(B::Baud9600, D::_8, P::None, 3, Stateful<TVC870Frames>());
        kind.OverrangeChannel = 3;
        return kind;
    }
    case 31: // VC 830, VC 850
        return WithOverrange(B::Baud2400, D::_8, P::Odd, DecodeVC850);
    default: {
        TSerialMeterKind kind;
        kind.Request = QByteArrayLiteral("D");
        return kind;
    }
    }
}
