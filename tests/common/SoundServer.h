#pragma once
// A sound server of a test's own (PulseAudio, from scripts/deps.sh), which the program plays into
// and records from when PULSE_SERVER names its Address.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A PulseAudio server of the test's own, in a folder of its own, with one sink ("null") that
// plays into nothing; its monitor can be recorded (the sink does not rewrite what it played, which
// the monitor would hand on twice). Ended with the object.
class TSoundServer {
public:
    // Without its sink, it takes connections and refuses every stream to play. folder: where it
    // lives (a server started again at the same address), else a folder of its own; modules:
    // more of PulseAudio's modules it loads (a source to record).
    explicit TSoundServer(bool sink = true, const QString& folder = QString(), const QStringList& modules = {})
        : m_folder(folder.isEmpty() ? m_dir.path() : folder)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            environment.insert(QString::fromLatin1(name), m_folder);
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                              QStringLiteral("--use-pid-file=no")};
        if (sink)
            arguments << QStringLiteral("--load=module-null-sink norewinds=1");
        for (const QString& module : modules)
            arguments << QStringLiteral("--load=") + module;
        arguments << QStringLiteral("--load=module-native-protocol-unix socket=") + Socket();
        m_server.start(QStringLiteral("pulseaudio"), arguments);
    }
    ~TSoundServer()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
    // Whether the server takes players, within a few seconds.
    bool Ready()
    {
        return m_server.waitForStarted(10000) &&
               QTest::qWaitFor([this] { return QFile::exists(Socket()) || m_server.state() != QProcess::Running; },
                               10000) &&
               m_server.state() == QProcess::Running;
    }
    QString Address() const { return QStringLiteral("unix:") + Socket(); }
    qint64 Pid() const { return m_server.processId(); }
    // What the server holds of a kind pactl lists ("sink-inputs": the streams played into it,
    // "source-outputs": those recorded), a line each, its index first; none when pactl
    // (scripts/deps.sh) does not answer.
    QList<QByteArray> Holds(const QString& kind) const
    {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("--server=") + Address(), QStringLiteral("list"),
                                              QStringLiteral("short"), kind});
        if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0)
            return {};
        QList<QByteArray> lines = pactl.readAllStandardOutput().split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }

private:
    QString Socket() const { return m_folder + QStringLiteral("/native"); }

    QTemporaryDir m_dir;
    QString m_folder;
    QProcess m_server;
};

// What a server's sink plays, recorded from its monitor as 16-bit stereo at 48 kHz while it lives.
class TRecording {
public:
    explicit TRecording(const QString& server)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"), server);
        m_recorder.setProcessEnvironment(environment);
        // Into a file, which takes whatever comes while the window's thread is busy.
        m_recorder.setStandardOutputFile(m_dir.filePath(QStringLiteral("recorded")));
        m_recorder.start(QStringLiteral("parec"),
                         {QStringLiteral("-d"), QStringLiteral("null.monitor"), QStringLiteral("--raw"),
                          QStringLiteral("--format=s16le"), QStringLiteral("--rate=48000"),
                          QStringLiteral("--channels=2")});
    }
    bool Started() { return m_recorder.waitForStarted(10000); }
    // The milliseconds of the recording whose left channel is louder than a quiet sound.
    double LoudMs()
    {
        const QByteArray bytes = Recorded();
        int64_t loud = 0;
        for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4)
            loud += std::abs(qFromLittleEndian<int16_t>(bytes.constData() + at)) > 1000 ? 1 : 0;
        return double(loud) / 48;
    }
    // The loudest left sample of each 10 ms of the recording.
    std::vector<int> PeaksOf10Ms()
    {
        const QByteArray bytes = Recorded();
        std::vector<int> peaks;
        for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4) {
            if (at / 4 % 480 == 0)
                peaks.push_back(0);
            peaks.back() = std::max(peaks.back(), std::abs(int(qFromLittleEndian<int16_t>(bytes.constData() + at))));
        }
        return peaks;
    }

private:
    // What was recorded, the recording ended.
    QByteArray Recorded()
    {
        m_recorder.terminate();
        m_recorder.waitForFinished(10000);
        QFile recorded(m_dir.filePath(QStringLiteral("recorded")));
        return recorded.open(QIODevice::ReadOnly) ? recorded.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QProcess m_recorder;
};

// A sound server that takes connections and never answers (hung, or its socket left behind):
// a socket that listens and takes no one. Ok() says whether it listens.
class TSilentSoundServer {
public:
    TSilentSoundServer()
    {
        const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral("native")));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(path.size()) >= sizeof address.sun_path)
            return;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_ok = m_socket >= 0 && ::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
               ::listen(m_socket, 16) == 0;
        m_address = "unix:" + path;
    }
    ~TSilentSoundServer()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    TSilentSoundServer(const TSilentSoundServer&) = delete;
    TSilentSoundServer& operator=(const TSilentSoundServer&) = delete;
    bool Ok() const { return m_ok; }
    QByteArray Address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    int m_socket = -1;
    bool m_ok = false;
    QByteArray m_address;
};

// A 16-bit PCM WAV of a tone of 1 kHz in every channel, its amplitude a share of full scale.
inline QByteArray ToneWave(int rate, int channels, int milliseconds, double amplitude = 0.25)
{
    const int64_t frames = int64_t(rate) * milliseconds / 1000;
    QByteArray data(qsizetype(frames * channels * 2), '\0');
    for (int64_t i = 0; i < frames; ++i) {
        const auto v = int16_t(32767 * amplitude * std::sin(2 * M_PI * 1000 * double(i) / rate));
        for (int c = 0; c < channels; ++c)
            qToLittleEndian<int16_t>(v, data.data() + (i * channels + c) * 2);
    }
    QByteArray out("RIFF");
    const auto u32 = [&out](uint32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    const auto u16 = [&out](uint16_t v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    u32(uint32_t(36 + data.size()));
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    out += "data";
    u32(uint32_t(data.size()));
    return out + data;
}
