/*
 * Reaches the sound server to record, to play wave files and to ask which devices exist, and warns
 * the user when a device is missing. Callers go through AudioSystem(), which hands out an
 * installed system or else the sound server's. AskInputDevices has to be answered before OpenInput
 * can succeed, since the answer leaves behind the source names that OpenInput looks up by index.
 * Warnings pass through one flag per kind, which stays set until ResetAudioReports clears it.
 */
#include "components/signal/AudioDevices.h"

#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "platform/SoundCapture.h"
#include "platform/SoundConnection.h"
#include "platform/SoundSample.h"

#include <string>
#include <vector>

namespace {

// Forwards to a TSoundCapture held by value, so the capture lives exactly as long as the object
// OpenInput gives out.
class TServerCapture : public TAudioCapture {
public:
    explicit TServerCapture(const std::string& source) : m_capture(source) {}
    void Start() override { m_capture.Start(); }
    void Stop() override { m_capture.Stop(); }
    int64_t Read(char* data, int64_t maxBytes) override { return m_capture.Read(data, maxBytes); }

private:
    TSoundCapture m_capture;
};

// The program reads the file itself, once, as the run starts (platform/SoundSample.h): a step
// plays what was read, whatever the file holds by then.
class TServerPlayer : public TSoundPlayer {
public:
    // The old sample is moved into ReadSoundSample, so m_sample is empty until the call returns;
    // Play tests for null.
    void Load(const QString& fileName, std::function<void(const TSoundFormat&)> refused) override
    {
        // The run before's sound stays until this one is read: an unchanged file is not read again.
        m_sample = ReadSoundSample(fileName, std::move(refused), std::move(m_sample));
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
    void AskInputDevices(std::function<void(QStringList names, bool silent)> answered) override
    {
        // The lambda keeps a bare this: the object is the static in AudioSystem(), which lives
        // until the program ends.
        TSoundConnection::Get().AskDevices([this, answered = std::move(answered)](const TSoundDevices& devices) {
            // Stored before answered runs, because the callback may open a device at once, as
            // TBTAudioTrigger::OpenDevice does, and OpenInput reads this list.
            m_inputNames = devices.inputNames;
            answered(devices.inputs, devices.server == TSoundServerAnswer::Silent);
        });
    }
    std::unique_ptr<TAudioCapture> OpenInput(int index, QString& error) override
    {
        // The negative test comes first, as the cast to size_t would turn -1 into a huge number.
        // With two sources listed, 0 and 1 pass and 2 is refused; before the first answer the list
        // is empty and no index passes.
        if (index < 0 || size_t(index) >= m_inputNames.size()) {
            error = DeviceNotPresentText();
            return nullptr;
        }
        return std::make_unique<TServerCapture>(m_inputNames[size_t(index)]);
    }
    void AskOutputDevice(std::function<void(TOutputDevice output)> answered) override
    {
        TSoundConnection::Get().AskDevices([answered = std::move(answered)](const TSoundDevices& devices) {
            // Silent is tested first, so that a server that does not answer is told apart from one
            // without an output. An answer with an empty output list gives Missing, as does a
            // state that is neither Silent nor Answers.
            answered(devices.server == TSoundServerAnswer::Silent ? TOutputDevice::Unanswered
                     : devices.server == TSoundServerAnswer::Answers && !devices.outputs.isEmpty()
                         ? TOutputDevice::Present
                         : TOutputDevice::Missing);
        });
    }
    std::unique_ptr<TSoundPlayer> CreatePlayer() override { return std::make_unique<TServerPlayer>(); }

private:
    std::vector<std::string> m_inputNames;   // the sources last listed, by index
};

TAudioSystem* g_installed = nullptr;
// Indexed by the number of the TAudioKind: four kinds, four flags. A new kind needs a larger array
// here and its own case in ReportMissingAudioDevice.
bool g_reported[4] = {false, false, false, false};

} // namespace

TAudioSystem& AudioSystem()
{
    // Looked up on each call, so an installed system counts from the next call on; a reference
    // taken earlier still points to the system of that time.
    if (g_installed)
        return *g_installed;
    static TServerAudioSystem server;
    return server;
}

void SetAudioSystem(TAudioSystem* system)
{
    // The pointer is kept as it is, so the caller has to set nullptr or another system before the
    // installed one is destroyed.
    g_installed = system;
}

void ReportMissingAudioDevice(TAudioKind kind, const QString& detail)
{
    bool& reported = g_reported[int(kind)];
    if (reported)
        return;
    // Set before the box is shown, so a report of the same kind that arrives while the box is open
    // returns early.
    reported = true;
    QString text;
    switch (kind) {
    case TAudioKind::Output:
        text = Lang3Q("Es ist kein Gerät zur Tonausgabe vorhanden; das Soundmodul bleibt stumm. Ist eines "
                      "angeschlossen und läuft der Sound-Server des Systems, ist es ab dem nächsten Start der "
                      "Simulation zu hören.",
                      "There is no sound output device; the sound module stays silent. Once one is connected and "
                      "the system's sound server runs, it is heard from the next start of the simulation.",
                      "Aucun périphérique de sortie audio n'est présent ; le module sonore reste muet. Dès qu'un "
                      "périphérique est branché et que le serveur de son du système fonctionne, il est audible à "
                      "partir du prochain démarrage de la simulation.");
        break;
    case TAudioKind::OutputUnanswered:
        text = Lang3Q("Der Sound-Server des Systems antwortet nicht; das Soundmodul bleibt stumm. Starten Sie ihn "
                      "neu; ab dem nächsten Start der Simulation ist es dann zu hören.",
                      "The system's sound server does not answer; the sound module stays silent. Restart it; the "
                      "sound module is then heard from the next start of the simulation.",
                      "Le serveur de son du système ne répond pas ; le module sonore reste muet. Redémarrez-le ; "
                      "le module sonore est alors audible à partir du prochain démarrage de la simulation.");
        break;
    case TAudioKind::Input:
        text = Lang3Q("Das Aufnahmegerät kann nicht geöffnet werden; "
                      "der Audioeingang liefert keine Werte.",
                      "The recording device cannot be opened; "
                      "the audio input gives no values.",
                      "Le périphérique d'enregistrement ne peut pas être ouvert ; "
                      "l'entrée audio ne fournit aucune valeur.");
        break;
    case TAudioKind::InputUnanswered:
        text = Lang3Q("Der Sound-Server des Systems antwortet nicht; der Audioeingang liefert keine Werte. Starten "
                      "Sie ihn neu; ab dem nächsten Start der Simulation nimmt der Audioeingang dann auf.",
                      "The system's sound server does not answer; the audio input gives no values. Restart it; the "
                      "audio input then records from the next start of the simulation.",
                      "Le serveur de son du système ne répond pas ; l'entrée audio ne fournit aucune valeur. "
                      "Redémarrez-le ; l'entrée audio enregistre alors à partir du prochain démarrage de la "
                      "simulation.");
        break;
    }
    // The detail, such as the reason OpenInput gave, goes on a line of its own; an empty one adds
    // no line.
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
    for (bool& reported : g_reported)
        reported = false;
}
