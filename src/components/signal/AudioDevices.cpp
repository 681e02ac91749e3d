#include "components/signal/AudioDevices.h"

#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "platform/SoundCapture.h"
#include "platform/SoundConnection.h"
#include "platform/SoundSample.h"

#include <string>
#include <vector>

namespace {

class TServerCapture : public TAudioCapture {
public:
    explicit TServerCapture(const std::string& source) : m_capture(source) {}
    void Start() override { m_capture.Start(); }
    void Stop() override { m_capture.Stop(); }
    int64_t Read(char* data, int64_t maxBytes) override { return m_capture.Read(data, maxBytes); }

private:
    TSoundCapture m_capture;
};

// The program reads the file itself, once, at the run's start (platform/SoundSample.h): a
// step plays what was read, whatever the file holds by then.
class TServerPlayer : public TSoundPlayer {
public:
    bool Load(const QString& fileName) override
    {
        m_sample = ReadSoundSample(fileName);
        return m_sample != nullptr;
    }
    void Play() override
    {
        if (m_sample)
            PlaySoundSample(m_sample);
    }

private:
    std::shared_ptr<const TSoundSample> m_sample;
};

// The sound server's devices, on the program's one connection to it.
class TServerAudioSystem : public TAudioSystem {
public:
    void AskInputDevices(std::function<void(QStringList names)> answered) override
    {
        TSoundConnection::Get().AskDevices([this, answered = std::move(answered)](const TSoundDevices& devices) {
            m_inputNames = devices.inputNames;
            answered(devices.inputs);
        });
    }
    std::unique_ptr<TAudioCapture> OpenInput(int index, QString& error) override
    {
        if (index < 0 || size_t(index) >= m_inputNames.size()) {
            error = DeviceNotPresentText();
            return nullptr;
        }
        return std::make_unique<TServerCapture>(m_inputNames[size_t(index)]);
    }
    void AskOutputDevice(std::function<void(bool present)> answered) override
    {
        TSoundConnection::Get().AskDevices([answered = std::move(answered)](const TSoundDevices& devices) {
            answered(devices.server == TSoundServerAnswer::Answers && !devices.outputs.isEmpty());
        });
    }
    std::unique_ptr<TSoundPlayer> CreatePlayer() override { return std::make_unique<TServerPlayer>(); }

private:
    std::vector<std::string> m_inputNames;   // the sources last listed, by index
};

TAudioSystem* g_installed = nullptr;
bool g_reported[2] = {false, false};

} // namespace

TAudioSystem& AudioSystem()
{
    if (g_installed)
        return *g_installed;
    static TServerAudioSystem server;
    return server;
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
