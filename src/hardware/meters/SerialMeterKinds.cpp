// The meter types of the COM list: line settings, request, frame timing, decoder and channels
// of each.
#include "hardware/meters/SerialMeter.h"

#include "hardware/meters/frames/AnnunciatorFrames.h"
#include "hardware/meters/frames/EnvironmentFrames.h"
#include "hardware/meters/frames/NibbleFrames.h"
#include "hardware/meters/frames/RangeFunctionFrames.h"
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

} // namespace

TSerialMeterKind SerialMeterKind(int type)
{
    switch (type) {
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
        auto frames = std::make_shared<TVC870Frames>();
        TSerialMeterKind kind = Kind(B::Baud9600, D::_8, P::None, 3,
                                     [frames](std::string_view frame) {
                                         return frames->Decode(frame);
                                     });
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
