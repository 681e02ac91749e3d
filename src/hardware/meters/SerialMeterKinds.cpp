// The meter types of the COM list, one row each: the names the type is chosen by, the number
// projects store for it, its line settings, request, frame timing, cutter, decoder, watchdog
// and channels.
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

#include <span>

namespace {


// A channel's own name; without an English or French text the German one stands for all.
struct TChannelText {
    int Channel;
    const char* ShortName;
    const char* German;
    const char* English = nullptr;
    const char* French = nullptr;
};

// One meter type. The cutter and the decoder are made afresh for every meter, as some keep state
// between frames.
struct TSerialMeterModel {
    int32_t Type;                        // the number projects store
    std::vector<const char*> Names;      // in the COM list; none: a type of a fixed device
    TBaudRate Baud = TBaudRate::Baud9600;
    TDataBits Databits = TDataBits::_8;
    TParity Parity = TParity::None;
    TStopBits Stopbits = TStopBits::_1;
    bool RtsPowered = false;
    std::string_view Request = {};
    int RequestDelayMs = 0;
    int RequestsOnOpen = 1;
    int Channels = 1;
    int OverrangeChannel = 0;
    std::vector<TChannelText> ChannelNames = {};
    int64_t FrameMs = 200;
    TWatchdogRule Watchdog = {};
    TFrameCutter (*Cutter)() = nullptr;  // none: the frame window cuts
    TMeterDecode (*Decoder)() = nullptr;
    bool DropFirstWindow = false;
};

template <int Displays>
TMeterDecode Metex()
{
    return [](std::string_view frame) { return DecodeMetex(frame, Displays); };
}

template <int Displays>
TMeterDecode Thermometer()
{
    return [](std::string_view line) { return DecodeThermometer8851(line, Displays); };
}

template <class Cutter, auto... Args>
TFrameCutter CutBy()
{
    auto cutter = std::make_shared<Cutter>(Args...);
    return [cutter](std::string_view bytes, std::vector<std::string>& frames) {
        cutter->Cut(bytes, frames);
    };
}

using B = TBaudRate;
using D = TDataBits;
using P = TParity;
using S = TStopBits;

constexpr char UT70DRequestBytes[] = {UT70DRequest};

// Meters read by polling: "receiving" ends, with the values going to 0, after `limit` silent
// periods of 300 ms.
constexpr TWatchdogRule Polled(int limit)
{
    return {.PeriodMs = 300, .SilentLimit = limit, .ZeroValues = true, .ClearAtLimit = true};
}

// The table; the COM list names the meters in its order. The Metex text meters and their kin
// send seven data bits and two stop bits and are asked with "D", twice when the port opens; they
// have one channel per display, then the overrange channel.
std::span<const TSerialMeterModel> SerialMeterModels()
{
    static const TSerialMeterModel models[] = {
        {.Type = 0,
         .Names = {"M 3610 D", "M 3640 D", "M 3650 D", "M 3830", "M 3850", "M 4650 CR",
                   "MS 9150", "MS 9160"},
         .Baud = B::Baud1200, .Databits = D::_7, .Stopbits = S::_2, .Request = "D",
         .RequestsOnOpen = 2, .Channels = 2, .OverrangeChannel = 2, .Decoder = Metex<1>},
        {.Type = 2, .Names = {"Protek 506"},
         .Baud = B::Baud1200, .Databits = D::_7, .Stopbits = S::_2, .Request = "D",
         .Channels = 2, .OverrangeChannel = 2, .Decoder = DecodeBy<DecodePR506>},
        {.Type = 1, .Names = {"M 3860 M", "M 4660", "MXD 4660A", "M 3850 M"},
         .Baud = B::Baud9600, .Databits = D::_7, .Stopbits = S::_2, .Request = "D",
         .RequestsOnOpen = 2, .Channels = 5, .OverrangeChannel = 5, .Decoder = Metex<4>},
        // Frames between STX bytes; one second without a frame ends "receiving", the values stay.
        {.Type = 3, .Names = {"GDM 703", "GDM 705", "GDM 704"},  // powered from RTS
         .Baud = B::Baud9600, .RtsPowered = true, .Channels = 2,
         .Watchdog = {.PeriodMs = 1000, .SilentLimit = 1, .ZeroValues = false,
                      .ClearAtLimit = true},
         .Cutter = CutBy<TStxCutter>, .Decoder = DecodeBy<DecodeGDM70x>},
        {.Type = 19, .Names = {"DMM 750"},
         .Baud = B::Baud9600, .Channels = 2,
         .Watchdog = {.PeriodMs = 1000, .SilentLimit = 1, .ZeroValues = false,
                      .ClearAtLimit = true},
         .Cutter = CutBy<TStxCutter>, .Decoder = DecodeBy<DecodeGDM70x>},
        // Slow Metex meters: the request goes out later; the slower ones with a longer window.
        {.Type = 4, .Names = {"ME-22"},
         .Baud = B::Baud2400, .Databits = D::_7, .Stopbits = S::_2, .Request = "D",
         .RequestDelayMs = 400, .RequestsOnOpen = 2, .Channels = 2, .OverrangeChannel = 2,
         .Decoder = Metex<1>},
        {.Type = 5, .Names = {"ME-32"},
         .Baud = B::Baud600, .Databits = D::_7, .Stopbits = S::_2, .Request = "D",
         .RequestDelayMs = 400, .RequestsOnOpen = 2, .Channels = 2, .OverrangeChannel = 2,
         .FrameMs = 400, .Decoder = Metex<1>},
        {.Type = 11, .Names = {"ME-42", "MAS-345", "DVM 345 DI"},
         .Baud = B::Baud600, .Databits = D::_7, .Stopbits = S::_2, .Request = "D",
         .RequestDelayMs = 400, .RequestsOnOpen = 2, .Channels = 2, .OverrangeChannel = 2,
         .FrameMs = 400, .Decoder = Metex<1>},
        {.Type = 6, .Names = {"VC 350 (alt)"},
         .Baud = B::Baud1200, .Request = VC350OldRequest, .Channels = 2, .OverrangeChannel = 2,
         .Watchdog = {.PeriodMs = 300}, .Decoder = DecodeBy<DecodeVC350>},
        {.Type = 8, .Names = {"VC 350 (neu)"},
         .Baud = B::Baud1200, .Request = VC350NewRequest, .Channels = 2, .OverrangeChannel = 2,
         .Watchdog = {.PeriodMs = 300}, .Decoder = DecodeBy<DecodeVC350>},
        {.Type = 7, .Names = {"VC 630", "VC 650", "VC 670"},
         .Baud = B::Baud4800, .Databits = D::_7, .Stopbits = S::_2, .Request = "D",
         .RequestsOnOpen = 2, .Decoder = DecodeBy<DecodeVC6x0>},
        {.Type = 9, .Names = {},  // anemometer
         .Baud = B::Baud2400, .Channels = 2, .Watchdog = {.PeriodMs = 3000},
         .Decoder = DecodeBy<DecodeAnemometer8903>, .DropFirstWindow = true},
        {.Type = 10, .Names = {},  // hygrometer
         .Baud = B::Baud1200, .Databits = D::_7, .Channels = 2, .FrameMs = 300,
         .Watchdog = {.PeriodMs = 3000}, .Decoder = DecodeBy<DecodeHygrometer8711>},
        // Lines up to LF.
        {.Type = 13, .Names = {"VC 635", "VC 655", "VC 675"},
         .Baud = B::Baud2400, .Cutter = CutBy<TLineFeedCutter>, .Decoder = DecodeBy<DecodeVC6x5>},
        {.Type = 14, .Names = {"VC 820", "VC 840", "UT60E"},
         .Baud = B::Baud2400, .Decoder = DecodeBy<DecodeVC8x0>},
        // Hexadecimal pairs in brackets.
        {.Type = 15, .Names = {"VC 608"},
         .Baud = B::Baud9600, .Databits = D::_7, .Cutter = CutBy<TBracketHexCutter>,
         .Decoder = DecodeStatefully<THC608Frames>},
        // Sartorius balance, asked for each weighing (twice when the port opens).
        {.Type = 12, .Names = {},
         .Baud = B::Baud1200, .Databits = D::_7, .Parity = P::Odd, .Request = SartoriusRequest,
         .RequestsOnOpen = 2, .Channels = 2,
         .ChannelNames = {{.Channel = 1, .ShortName = "Z", .German = "Wert", .English = "Value",
                           .French = "Valeur"},
                          {.Channel = 2, .ShortName = "RDY", .German = "Ready"}},
         .Decoder = DecodeBy<DecodeSartorius>},
        // Thermometer with one display, and with two.
        {.Type = 16, .Names = {}, .Baud = B::Baud2400, .Decoder = Thermometer<1>,
         .DropFirstWindow = true},
        {.Type = 18, .Names = {}, .Baud = B::Baud2400, .Channels = 2, .Decoder = Thermometer<2>,
         .DropFirstWindow = true},
        // Manometer and the other meters that send one number.
        {.Type = 17, .Names = {}, .Baud = B::Baud2400, .Decoder = DecodeBy<DecodeManometer82xxx>,
         .DropFirstWindow = true},
        {.Type = 20, .Names = {"DT 4000 ZC"},
         .Baud = B::Baud2400, .Watchdog = {.PeriodMs = 3000},
         .Cutter = CutBy<TSyncNibbleCutter, true>, .Decoder = DecodeBy<DecodeDT4000ZC>},
        {.Type = 21, .Names = {"VC 920", "VC 960", "VC 940"},
         .Baud = B::Baud2400, .Decoder = DecodeBy<DecodeVC9x0>},
        {.Type = 22, .Names = {"LX 1108"},  // light meter
         .Baud = B::Baud9600, .Channels = 4,
         .ChannelNames = {{.Channel = 2, .ShortName = "O", .German = "Overrange"},
                          {.Channel = 3, .ShortName = "U", .German = "Underrange"},
                          {.Channel = 4, .ShortName = "Lux", .German = "Lux/Fc"}},
         .Decoder = DecodeBy<DecodeLX1108>},
        // Main and second display.
        {.Type = 23, .Names = {"MS-1280"},
         .Baud = B::Baud9600, .Request = "D", .Channels = 3, .OverrangeChannel = 3,
         .Decoder = DecodeBy<DecodeMS1280>},
        {.Type = 24, .Names = {"VA18B"},
         .Baud = B::Baud2400, .Watchdog = Polled(10), .Cutter = CutBy<TSyncNibbleCutter, true>,
         .Decoder = DecodeBy<DecodeVA18B>},
        // DPM821, DPM822 panel meters.
        {.Type = 25, .Names = {},
         .Baud = B::Baud2400, .Databits = D::_7, .Parity = P::Odd, .Watchdog = Polled(15),
         .Cutter = CutBy<TFixedLengthCutter, false, true>, .Decoder = DecodeBy<DecodeDPM8xx>},
        {.Type = 26, .Names = {"Benning MM10"},
         .Baud = B::Baud19200, .Watchdog = Polled(20),
         .Cutter = CutBy<TFixedLengthCutter, true, true>, .Decoder = DecodeBy<DecodeBenningMM10>},
        {.Type = 27, .Names = {"UT803"},
         .Baud = B::Baud19200, .Databits = D::_7, .Parity = P::Odd, .Channels = 2,
         .OverrangeChannel = 2, .Decoder = DecodeBy<DecodeUT803>},
        // Asked for each frame.
        {.Type = 28, .Names = {"UT70D"},
         .Baud = B::Baud9600, .Request = std::string_view(UT70DRequestBytes, 1), .Channels = 2,
         .OverrangeChannel = 2, .Decoder = DecodeBy<DecodeUT70D>},
        {.Type = 29, .Names = {"UT70B"},
         .Baud = B::Baud2400, .Databits = D::_7, .Parity = P::Odd, .Channels = 2,
         .OverrangeChannel = 2, .Decoder = DecodeBy<DecodeUT70B>},
        // The decoder keeps the last function, range and display flag.
        {.Type = 30, .Names = {"VC 870"},
         .Baud = B::Baud9600, .Channels = 3, .OverrangeChannel = 3,
         .Decoder = DecodeStatefully<TVC870Frames>},
        {.Type = 31, .Names = {"VC 850", "VC 830"},
         .Baud = B::Baud2400, .Parity = P::Odd, .Channels = 2, .OverrangeChannel = 2,
         .Decoder = DecodeBy<DecodeVC850>},
    };
    return models;
}

const TSerialMeterModel* FindModel(int type)
{
    for (const TSerialMeterModel& model : SerialMeterModels())
        if (model.Type == type)
            return &model;
    return nullptr;
}

QString ChannelText(const TChannelText& text)
{
    return Lang3Q(text.German, text.English ? text.English : text.German,
                  text.French ? text.French : text.German);
}

} // namespace

TSerialMeterKind SerialMeterKind(int type)
{
    TSerialMeterKind kind;
    const TSerialMeterModel* model = FindModel(type);
    if (!model) {
        kind.Request = QByteArrayLiteral("D");
        return kind;
    }
    kind.Baud = model->Baud;
    kind.Databits = model->Databits;
    kind.Parity = model->Parity;
    kind.OverrangeChannel = model->OverrangeChannel;
    kind.Stopbits = model->Stopbits;
    kind.RtsPowered = model->RtsPowered;
    kind.Request = QByteArray(model->Request.data(), qsizetype(model->Request.size()));
    kind.RequestDelayMs = model->RequestDelayMs;
    kind.RequestsOnOpen = model->RequestsOnOpen;
    kind.Channels = model->Channels;
    for (const TChannelText& name : model->ChannelNames)
        kind.Names.push_back({name.Channel, ChannelText(name), QString::fromLatin1(name.ShortName)});
    kind.FrameMs = model->FrameMs;
    kind.Watchdog = model->Watchdog;
    if (model->Cutter)
        kind.Cut = model->Cutter();
    kind.Decode = model->Decoder();
    kind.DropFirstWindow = model->DropFirstWindow;
    return kind;
}

int32_t SerialMeterType(const QString& name)
{
    for (const TSerialMeterModel& model : SerialMeterModels())
        for (const char* modelName : model.Names)
            if (name == QLatin1String(modelName))
                return model.Type;
    return 0;
}

QStringList SerialMeterNames()
{
    QStringList names;
    for (const TSerialMeterModel& model : SerialMeterModels())
        for (const char* modelName : model.Names)
            names << QString::fromLatin1(modelName);
    return names;
}
