/*
 * Plays a wave file through a player that is made and loaded at the start of a run, so that a step
 * has nothing to do but start it. SimPrepare copies FileName to PlayName, loads it and asks for
 * the output device; Calculate then plays on each falling edge as long as m_player exists. Both
 * callbacks may come after the component is gone, so they hold a weak pointer to m_alive and test
 * it before doing anything else.
 */
#include "components/signal/Sound.h"

#include "components/core/BlockSupport.h"
#include "components/signal/AudioDevices.h"
#include "components/signal/SignalSupport.h"
#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "platform/NotShownNotice.h"
#include "ui/Formats.h"
#include "ui/PropertySheet.h"

#include <QFileInfo>

const TComponentDescription TBTSound::Description{
    .Name = "TBTSound", .Prefix = {"SND"}, .HelpContext = 18550,
    .TypeName = {"Soundmodul", "Sound module", "Module sonore"}, .Inputs = {1},
    .InputNames = "|E", .Category = TPaletteCategory::AllgemeinPC};

TBTSound::TBTSound()
{
    Describe(Description);
    SignalSupport::MakeBlock(*this, true);
}

// Defined here and not in the header, because the unique_ptr can delete a TSoundPlayer only where
// that type is complete.
TBTSound::~TBTSound() = default;

void TBTSound::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    SignalSupport::PaintSpeaker(*this, canvas);
}

void TBTSound::DescribeSettings(TSettingsFields& fields)
{
    fields.Add(FileName, TStreamKind::RawShortString).MaxLength(MaxFileName);
}

void TBTSound::ReadData(TReader& reader, uint8_t version)
{
    TGrundBT::ReadData(reader, version);
    // The name is cut after the lookup, as the path found can be longer than the name stored, and
    // the record holds no more than 255 characters.
    FileName = FindDataFile(FileName).left(MaxFileName);
}

int TBTSound::EditProperties()
{
    // The dialog edits a copy that outlives the row lambda; the copy is taken back below whatever
    // the result, cut to the length the record can hold.
    QString name = FileName;
    const int result = BlockSupport::ShowSettings(*this, [&](TPropScrollbox& sheet) {
        sheet.AddFileProp(Translate(QStringLiteral("Datei")) + QStringLiteral(" [*.wav]"), name,
                          0, 300, QStringLiteral("Wave (*.wav)|*.wav"), QStringLiteral("WAV"));
    });
    FileName = name.left(MaxFileName);
    return result;
}

QString TBTSound::GetHint() const
{
    QString hint = TGrundBT::GetHint();
    if (!FileName.isEmpty())
        hint += QLatin1Char('\r') + QFileInfo(FileName).fileName();
    return hint;
}

namespace {

// A WAV's format as the person may look it up: its kind, bits, channels and rate.
QString FormatText(const TSoundFormat& f)
{
    QString kind;
    switch (f.tag) {
    case 1: kind = QStringLiteral("PCM"); break;
    case 2: kind = QStringLiteral("Microsoft ADPCM"); break;
    case 3: kind = Lang3Q("Fließkomma", "floating point", "virgule flottante"); break;
    case 6: kind = QStringLiteral("A-law"); break;
    case 7: kind = QStringLiteral("µ-law"); break;
    case 0x11: kind = QStringLiteral("IMA ADPCM"); break;
    case 0x50: kind = QStringLiteral("MPEG"); break;
    case 0x55: kind = QStringLiteral("MP3"); break;
    default:
        // The tag is padded to four hex digits, so 0x161 reads "0x0161".
        kind = Lang3Q("Formatkennung 0x%1", "format tag 0x%1", "code de format 0x%1")
                   .arg(f.tag, 4, 16, QLatin1Char('0'));
        break;
    }
    const QString bits = Lang3Q("%1 Bit", "%1 bits", "%1 bits").arg(f.bits);
    const QString channels = f.channels == 1 ? Lang3Q("1 Kanal", "1 channel", "1 canal")
                                             : Lang3Q("%1 Kanäle", "%1 channels", "%1 canaux").arg(f.channels);
    return QStringLiteral("%1, %2, %3, %4 Hz").arg(kind, bits, channels).arg(f.rate);
}

} // namespace

void TBTSound::Calculate()
{
    // InputFell stands first so that it runs in every step, even without a player. Were the order
    // swapped, LastLevel would not be kept up in a run without sound.
    if (InputFell(0, LastLevel) && m_player)
        m_player->Play();
}

void TBTSound::SimPrepare()
{
    PlayName = FileName;
    if (!m_player)
        m_player = AudioSystem().CreatePlayer();
    // The weak pointer expires when the component is destroyed, since m_alive is held by this
    // object alone.
    const std::weak_ptr<char> alive = m_alive;
    // The name is captured by value, so the message names the file that was loaded even if
    // FileName or PlayName has changed by then.
    m_player->Load(PlayName, [alive, name = PlayName](const TSoundFormat& format) {
        if (alive.expired())
            return;
        TellNotShownOnce(QStringLiteral("sound format ") + name,
                         Lang3Q("Das Soundmodul spielt „%1“ nicht ab: Sein Format (%2) liest es nicht. Speichern Sie "
                                "den Ton als PCM-WAV mit 8, 16, 24 oder 32 Bit (bis 32 Kanäle, bis 384000 Hz).",
                                "The sound module does not play \"%1\": it does not read its format (%2). Save the "
                                "sound as a PCM WAV of 8, 16, 24 or 32 bits (up to 32 channels, up to 384000 Hz).",
                                "Le module sonore ne lit pas « %1 » : il ne lit pas son format (%2). Enregistrez le "
                                "son en WAV PCM de 8, 16, 24 ou 32 bits (jusqu'à 32 canaux, jusqu'à 384000 Hz).")
                             .arg(QuotedHead(QFileInfo(name).fileName()), FormatText(format)));
    });
    // The start does not wait for the sound output: an edge before it answered plays once it
    // has. Without one the module stays silent for the run, told once.
    AudioSystem().AskOutputDevice([this, alive](TOutputDevice output) {
        // The expiry test has to come first: this may be used only while the component lives.
        if (alive.expired() || output == TOutputDevice::Present)
            return;
        // With the player gone, Calculate finds a null pointer and later edges do nothing. The
        // next SimPrepare creates a new player and asks again.
        m_player.reset();
        ReportMissingAudioDevice(output == TOutputDevice::Unanswered ? TAudioKind::OutputUnanswered
                                                                     : TAudioKind::Output);
    });
}

void TBTSound::SimReset()
{
    // Starting from low means that an input which is low in the first step does not count as a
    // falling edge; it must have been high in a step of this run first.
    LastLevel = false;
    PlayName = FileName;
}
