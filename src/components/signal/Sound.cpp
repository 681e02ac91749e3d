#include "components/signal/Sound.h"

#include "components/core/BlockSupport.h"
#include "components/signal/AudioDevices.h"
#include "components/signal/SignalSupport.h"
#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "platform/Filer.h"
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
    FileName = FindDataFile(FileName).left(MaxFileName);
}

int TBTSound::EditProperties()
{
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

void TBTSound::Calculate()
{
    if (InputFell(0, LastLevel) && m_loaded)
        m_player->Play();
}

void TBTSound::SimPrepare()
{
    PlayName = FileName;
    if (!m_player)
        m_player = AudioSystem().CreatePlayer();
    m_loaded = m_player->Load(PlayName);
    // The start does not wait for the sound output: an edge before it answered plays once it
    // has. Without one the module stays silent for the run, told once.
    AudioSystem().AskOutputDevice([this, alive = std::weak_ptr<char>(m_alive)](bool present) {
        if (alive.expired() || present)
            return;
        m_loaded = false;
        ReportMissingAudioDevice(TAudioKind::Output);
    });
}

void TBTSound::SimReset()
{
    LastLevel = false;
    PlayName = FileName;
}
