#pragma once
// A meter on a COM port: its own serial port object (a meter holds its port alone), the frame
// window and watchdog, one frame decoder, and the channels it fills. Everything runs in the
// GUI thread: a 10-ms timer takes the bytes that have arrived and ends due frame windows, so
// the values the step reads are never written by another thread.

#include "hardware/meters/FrameTiming.h"
#include "hardware/meters/MeterChannels.h"
#include "hardware/transport/ComPort.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

// A channel's own name (channels are counted from 1).
struct TChannelName {
    int Channel;
    QString Name;
    QString ShortName;
};

// Cuts frames out of the bytes as they arrive, for meters whose frames are marked by sync bytes,
// delimiters or a fixed length instead of a pause. Keeps what it has not cut yet.
using TFrameCutter = std::function<void(std::string_view bytes, std::vector<std::string>& frames)>;

// How a meter type talks: line settings, request, frame timing, decoder and channels.
struct TSerialMeterKind {
    TBaudRate Baud = TBaudRate::Baud9600;
    TDataBits Databits = TDataBits::_8;
    TParity Parity = TParity::None;
    int OverrangeChannel = 0; // the channel named "Overrange"/"OL", 0 for none
    TStopBits Stopbits = TStopBits::_1;
    bool RtsPowered = false;  // RTS on (and DTR off) instead of DTR on
    QByteArray Request;       // sent after each frame and to a silent meter; empty: it streams
    int RequestDelayMs = 0;   // a due request goes out this much later (a slow meter)
    int RequestsOnOpen = 1;   // requests sent when the port opens
    int Channels = 1;
    std::vector<TChannelName> Names; // channels with names of their own
    int64_t FrameMs = 200;    // the frame window
    TWatchdogRule Watchdog;
    TFrameCutter Cut;         // set: frames are cut by it, not by the window
    TMeterDecode Decode;
    // The first frame window after the start is not read: the meter sends unasked lines without
    // a mark of their start, and the port may have opened within one (its tail reads as a value).
    bool DropFirstWindow = false;
};

// The kind of a meter type of the COM list; a type without a meter asks "D" and reads nothing.
TSerialMeterKind SerialMeterKind(int type);
// The type of a name of the COM list (exact comparison); 0 for a name not in it.
int32_t SerialMeterType(const QString& name);
// The names of the COM list, grouped by type.
QStringList SerialMeterNames();

class TSerialMeter : public QObject, public TMultimeter {
public:
    explicit TSerialMeter(TSerialMeterKind kind);
    ~TSerialMeter() override;

    // Opens the port on that COM number (0 closes it) and sends the first request. The port
    // stays closed, without an exception, when it cannot be opened (Port().LastError()).
    void SetComPort(int32_t number);
    int32_t ComPort() const { return m_comPort; }
    // Run start and end: the watchdog and the polling timer.
    void Start();
    void Stop();
    // Takes what arrived and runs the frame window and watchdog (the timer calls it).
    void Poll();

    bool Receiving() const override { return m_timing.Receiving(); }
    TCate& Port() { return *m_port; }
    const TSerialMeterKind& Kind() const { return m_kind; }

private:
    void SendRequest();
    void WriteRequest();
    bool Decode(std::string_view frame);

    TSerialMeterKind m_kind;
    std::unique_ptr<TCate> m_port;
    TSerialFrameTiming m_timing;
    QTimer m_poll;
    int32_t m_comPort = 0;
    int64_t m_requestDue = -1; // a delayed request, on the program's clock (ms); -1: none
    bool m_firstWindowDropped = true;  // see TSerialMeterKind::DropFirstWindow
    std::vector<std::string> m_cut;
};
