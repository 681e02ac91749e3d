#include "components/signal/AudioDevices.h"

#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/MessageBox.h"
#include "platform/SoundServer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QFile>
#include <QIODevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

QAudioFormat RecordingFormat()
{
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

class TQtCapture : public TAudioCapture {
public:
    TQtCapture(const QAudioDevice& device, const QAudioFormat& format)
        : m_source(device, format)
    {
        // Room for a second of sound between two polls.
        m_source.setBufferSize(176400);
    }
    void Start() override { m_stream = m_source.start(); }
    void Stop() override
    {
        m_source.stop();
        m_stream = nullptr;
    }
    int64_t Read(char* data, int64_t maxBytes) override
    {
        if (!m_stream)
            return 0;
        const qint64 n = m_stream->read(data, maxBytes);
        return n > 0 ? n : 0;
    }

private:
    QAudioSource m_source;
    QIODevice* m_stream = nullptr;
};

// Qt's sound effect opens the name it is given itself, in a thread of its own: a pipe named
// there held the program's end, a device (a serial line) was opened and read. And it reads
// what it opens to its end, whatever the file holds then: a large file (a sparse one costs no
// disk) took gigabytes and held the program's end for minutes, also when it grew only after
// the program had looked at it. So the program reads the file itself, a regular file of at
// most kSoundMost bytes (platform/FileIO.h), into a sealed copy in memory that no one can
// change, and the effect gets the name of a descriptor that leads to that copy
// (/proc/self/fd/N).
//
// Qt opens that name some time after it was given, so N must not lead elsewhere meanwhile: a
// number closed before would come again for the next file the program opens (a serial line, a
// pipe), and Qt would read that. So a player keeps one number for its life and points it at
// each copy it loads (dup3), which lives until the next; when it goes, the number points at /dev/null and waits for the next
// player. No number handed to Qt is ever closed.
//
// Qt keeps sounds by their name; each load adds its own count to the name (a query, which the
// file name ignores), so a file changed between two loads is read again.

// The most of a sound file read: six minutes of CD sound.
constexpr qint64 kSoundMost = qint64(64) << 20;
// The fewest frames a second Qt's output plays (a piece of 20 ms holds one).
constexpr quint32 kLeastSoundRate = 50;

// Qt's sound effect takes a WAV's chunk sizes as they stand: a few bytes whose header says 4 GB
// kept its loading thread busy for seconds and took more than a gigabyte. The copy it gets says
// what it holds: the RIFF size and each chunk's size up to the sound's end where the bytes read
// end. The sound is the first data chunk after the format, as Qt reads it. Qt reads no pad byte
// after a chunk of odd size, and loads for ever a sound of an odd number of bytes: a copy with
// such a chunk before its sound would be read two ways, so it gets none, and the sound's last odd
// byte is left out. False when the bytes are no WAV with a sound Qt would find, or one Qt's
// output cannot play.
bool FitWave(QByteArray& bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return false;
    const auto put = [&](qsizetype at, qint64 value) {
        qToLittleEndian<quint32>(quint32(value), bytes.data() + at);
    };
    put(4, bytes.size() - 8);
    bool format = false;
    for (qint64 at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qint64 size =
            std::min<qint64>(qFromLittleEndian<quint32>(bytes.constData() + at + 4), bytes.size() - at - 8);
        if (format && id == "data") {
            put(at + 4, size & ~qint64(1));
            return true;
        }
        if (size & 1)
            return false;
        put(at + 4, size);
        // Qt's output plays a sound in pieces of 20 ms and divides by their size: at fewer than
        // 50 frames a second a piece holds none, and the program ended (SIGFPE) at the first
        // play.
        if (id == "fmt " && (size < 8 || qFromLittleEndian<quint32>(bytes.constData() + at + 12) < kLeastSoundRate))
            return false;
        format = format || id == "fmt ";
        at += 8 + size;
    }
    return false;
}

// A memory file holding bytes, sealed so that neither this program nor another can write,
// grow or shrink it any more; -1 when none can be made.
int SealedCopy(const QByteArray& bytes)
{
    const int copy = ::memfd_create("tavrinol-sound", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (copy < 0)
        return -1;
    QFile file;
    if (!file.open(copy, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)
        || !WriteAllBytes(file, bytes.constData(), bytes.size()) || !file.flush()
        || ::fcntl(copy, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        ::close(copy);
        return -1;
    }
    return copy;
}

// Numbers of players that went, each pointing at /dev/null. The window's thread alone makes
// and ends players.
std::vector<int>& SpareDescriptors()
{
    static std::vector<int> spare;
    return spare;
}

// Points descriptor at /dev/null, or a new descriptor when it is -1; -1 when none can be made.
int PointAtNull(int descriptor = -1)
{
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 || null < 0)
        return null;
    ::dup3(null, descriptor, O_CLOEXEC);
    ::close(null);
    return descriptor;
}

class TQtPlayer : public TSoundPlayer {
public:
    TQtPlayer()
    {
        std::vector<int>& spare = SpareDescriptors();
        if (spare.empty()) {
            m_descriptor = PointAtNull();
        } else {
            m_descriptor = spare.back();
            spare.pop_back();
        }
    }
    ~TQtPlayer() override
    {
        if (m_descriptor >= 0)
            SpareDescriptors().push_back(PointAtNull(m_descriptor));
    }
    bool Load(const QString& fileName) override
    {
        static quint64 loads = 0;
        QByteArray bytes;
        const int copy =
            ReadWholeFile(fileName, kSoundMost, &bytes) && FitWave(bytes) ? SealedCopy(bytes) : -1;
        m_loaded = copy >= 0 && m_descriptor >= 0 && ::dup3(copy, m_descriptor, O_CLOEXEC) == m_descriptor;
        if (copy >= 0)
            ::close(copy);
        QUrl name;
        if (m_loaded) {
            name = QUrl::fromLocalFile(QStringLiteral("/proc/self/fd/") + QString::number(m_descriptor));
            name.setQuery(QString::number(++loads));
        }
        m_effect.setSource(name);
        return m_loaded;
    }
    void Play() override
    {
        if (m_loaded)
            m_effect.play();
    }
    QString SourceName() const override { return m_effect.source().toString(); }

private:
    int m_descriptor = -1;
    bool m_loaded = false;
    QSoundEffect m_effect;
};

class TQtAudioSystem : public TAudioSystem {
public:
    QStringList InputDevices() override
    {
        QStringList names;
        for (const QAudioDevice& device : QMediaDevices::audioInputs())
            names << device.description();
        return names;
    }
    void AskInputDevices(std::function<void(QStringList names)> answered) override
    {
        AskSoundServer([this, answered = std::move(answered)](bool answers) {
            answered(answers ? InputDevices() : QStringList());
        });
    }
    std::unique_ptr<TAudioCapture> OpenInput(int index, QString& error) override
    {
        const QList<QAudioDevice> devices = QMediaDevices::audioInputs();
        if (index < 0 || index >= devices.size()) {
            error = DeviceNotPresentText();
            return nullptr;
        }
        const QAudioFormat format = RecordingFormat();
        if (!devices[index].isFormatSupported(format)) {
            error = Lang3Q("Das Gerät nimmt nicht in Stereo mit 44100 Hz und 16 Bit auf.",
                           "The device does not record in stereo at 44100 Hz with 16 bits.",
                           "Le périphérique n'enregistre pas en stéréo à 44100 Hz sur 16 bits.");
            return nullptr;
        }
        return std::make_unique<TQtCapture>(devices[index], format);
    }
    void AskOutputDevice(std::function<void(bool present)> answered) override
    {
        if (m_present) {
            answered(true);
            return;
        }
        // Qt is asked only once the server answered, which it then does at once.
        AskSoundServer([this, answered = std::move(answered)](bool answers) {
            m_present = m_present || (answers && !QMediaDevices::audioOutputs().isEmpty());
            answered(m_present);
        });
    }
    std::unique_ptr<TSoundPlayer> CreatePlayer() override
    {
        return std::make_unique<TQtPlayer>();
    }

private:
    bool m_present = false;   // a device was there: the players made play on it
};

TAudioSystem* g_installed = nullptr;
bool g_reported[2] = {false, false};

} // namespace

TAudioSystem& AudioSystem()
{
    if (g_installed)
        return *g_installed;
    static TQtAudioSystem qt;
    return qt;
}

void SetAudioSystem(TAudioSystem* system)
{
    g_installed = system;
}

void ReportMissingAudioDevice(TAudioKind kind, const QString& detail)
{
    bool& reported = g_reported[kind == TAudioKind::Output ? 0 : 1];
    if (reported)
        return;
    reported = true;
    QString text = kind == TAudioKind::Output
                       ? Lang3Q("Es ist kein Gerät zur Tonausgabe vorhanden; "
                                "das Soundmodul bleibt stumm.",
                                "There is no sound output device; the sound module stays silent.",
                                "Aucun périphérique de sortie audio n'est présent ; "
                                "le module sonore reste muet.")
                       : Lang3Q("Das Aufnahmegerät kann nicht geöffnet werden; "
                                "der Audioeingang liefert keine Werte.",
                                "The recording device cannot be opened; "
                                "the audio input gives no values.",
                                "Le périphérique d'enregistrement ne peut pas être ouvert ; "
                                "l'entrée audio ne fournit aucune valeur.");
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    MessageBoxText(text, QStringLiteral("Audio Device"), mbOK, mtWarning);
}

QString DeviceNotPresentText()
{
    return Lang3Q("Das Gerät ist nicht vorhanden.", "The device is not present.",
                  "Le périphérique n'est pas présent.");
}

void ResetAudioReports()
{
    g_reported[0] = g_reported[1] = false;
}
