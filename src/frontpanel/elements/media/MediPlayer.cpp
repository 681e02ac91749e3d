#include "frontpanel/elements/media/MediPlayer.h"

#include "core/model/Translator.h"
#include "frontpanel/ElementRows.h"
#include "frontpanel/elements/media/BackendVideo.h"
#include "frontpanel/elements/NotShown.h"
#include "frontpanel/elements/media/DottedFrame.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MediaBackend.h"
#include "platform/MediaSource.h"
#include "platform/MessageBox.h"
#include "widgets/PlainText.h"
#include "ui/Hotkey.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/ShownValue.h"
#include "ui/Formats.h"

#include <QAudioOutput>
#include <QAudioDevice>
#include <QEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPainter>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kHotkeys = 10;
enum : int32_t { kActionNone = 0, kActionRun, kActionStop, kActionReset };

// Why a file is not played, naming it as %1; in the order of TMediPlayer::TNotPlayed.
const char* const kNotPlayed[][3] = {
    {"Die Datei „%1“ kann nicht geöffnet werden.", "The file \"%1\" cannot be opened.",
     "Le fichier « %1 » ne peut pas être ouvert."},
    {"„%1“ ist kein Ton- oder Videoformat, das die Medienwiedergabe abspielt.",
     "\"%1\" is not a sound or video format the player takes.",
     "« %1 » n'est pas un format audio ou vidéo que le lecteur prend en charge."},
    {"„%1“ konnte nicht gelesen werden.", "\"%1\" could not be read.", "« %1 » n'a pas pu être lu."},
    {"Das Video „%1“ konnte nicht gelesen werden: Es gibt keine Bildrate an.",
     "The video \"%1\" could not be read: it gives no frame rate.",
     "La vidéo « %1 » n'a pas pu être lue : elle n'indique pas de fréquence d'images."},
    {"Die Bilder des Videos „%1“ konnten nicht gelesen werden (es gibt keine Bildrate an); nur sein "
     "Ton wird abgespielt.",
     "The pictures of the video \"%1\" could not be read (it gives no frame rate); only its sound "
     "plays.",
     "Les images de la vidéo « %1 » n'ont pas pu être lues (elle n'indique pas de fréquence "
     "d'images) ; seul le son est joué."},
};

} // namespace

TMediPlayer::TMediPlayer(QWidget* owner)
    : TFP_Element(owner)
{
    resize(128, 96);
    Hint = QStringLiteral("Media");
    setFocusPolicy(Qt::NoFocus);
    BackgroundFromPanel = true;
    ActionNames = {QStringLiteral(" ---"), QStringLiteral("= RUN"), QStringLiteral("= STP"),
                   QStringLiteral("= RST")};
    AddActionHotkeys(*this, kHotkeys, [this](int32_t action) { HotkeyAction(action); });
}

TMediPlayer::~TMediPlayer()
{
    // The player goes before the sink it shows its video in.
    delete m_player;
    m_player = nullptr;
}

void TMediPlayer::MakePlayer()
{
    if (m_player)
        return;
    TellMediaBackendNotUsed();
    m_player = new QMediaPlayer;
    // Sound only where the system has an output: without one, Qt's player thread writes the
    // sound into a sink that never opened and crashes; the picture and the position run on.
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        m_audio = new QAudioOutput(m_player);
        m_player->setAudioOutput(m_audio);
    }
    // The sink is the player's only once the medium's video can be shown (OpenMedia).
    m_sink = new QVideoSink(m_player);
    QObject::connect(m_sink, &QVideoSink::videoFrameChanged, m_player, [this](const QVideoFrame& frame) {
        // Video is opaque; some formats decode with an empty alpha channel, which is ignored.
        m_frame = frame.toImage();
        if (m_frame.format() == QImage::Format_ARGB32 || m_frame.format() == QImage::Format_ARGB32_Premultiplied)
            m_frame.reinterpretAsFormat(QImage::Format_RGB32);
        update();
    });
    QObject::connect(m_player, &QMediaPlayer::mediaStatusChanged, m_player,
                     [this](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::InvalidMedia) {
                             NotRead();
                         } else if (status == QMediaPlayer::LoadedMedia && m_seekMiddle) {
                             m_seekMiddle = false;
                             m_player->setPosition(m_player->duration() / 2);
                             // Paused there, a video shows that picture.
                             m_player->pause();
                         }
                     });
    QObject::connect(m_player, &QMediaPlayer::errorOccurred, m_player, [this] { NotRead(); });
}

void TMediPlayer::OpenMedia()
{
    m_failed = false;
    m_seekMiddle = false;
    m_frame = QImage();
    SayNotPlayed(QString());
    update();
    // Cleared first: the player lets go of what it read, and the same file is opened anew.
    if (m_player) {
        m_player->setSource(QUrl());
        m_player->setVideoSink(nullptr);
    }
    m_source.reset();
    if (FileName.isEmpty())
        return;
    MakePlayer();
    TMediaRefusal refusal = TMediaRefusal::None;
    m_source = TMediaSource::Open(FileName, &refusal);
    if (!m_source) {
        Refuse(refusal == TMediaRefusal::NotOpened ? TNotPlayed::CannotOpen : TNotPlayed::NoFormat);
        return;
    }
    m_seekMiddle = true;
    m_player->setSourceDevice(m_source.get(), m_source->Hint());
    // The backend has read the medium's streams and shows nothing yet: a picture is drawn in a
    // thread the backend makes only for a video output, and only for a video whose pictures
    // it can time. Without one, a video without sound is not played, and one with sound plays
    // only its sound.
    switch (BackendVideo(*m_player, m_source->IsSound())) {
    case TBackendVideo::Moving:
        m_player->setVideoSink(m_sink);
        break;
    case TBackendVideo::Untimed:
        if (m_player->audioTracks().isEmpty())
            Refuse(TNotPlayed::VideoUnread);
        else
            SayNotPlayed(Said(TNotPlayed::PicturesUnread));
        break;
    case TBackendVideo::None:
    case TBackendVideo::Cover:
        break;
    }
}

void TMediPlayer::NotRead()
{
    if (m_failed)
        return;  // said already
    m_failed = true;
    m_seekMiddle = false;
    m_frame = QImage();
    SayNotPlayed(Said(TNotPlayed::CannotRead));
    update();
}

QString TMediPlayer::Said(TNotPlayed why) const
{
    const char* const* texts = kNotPlayed[int(why)];
    return Lang3Q(texts[0], texts[1], texts[2]).arg(QuotedHead(QFileInfo(FileName).fileName()));
}

void TMediPlayer::Refuse(TNotPlayed why)
{
    m_failed = true;
    m_seekMiddle = false;
    SayNotPlayed(Said(why));
    if (m_player && !m_player->source().isEmpty())
        m_player->setSource(QUrl());
    update();
}

bool TMediPlayer::Loaded() const
{
    if (!m_player || m_failed)
        return false;
    const auto status = m_player->mediaStatus();
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
           status == QMediaPlayer::BufferingMedia || status == QMediaPlayer::EndOfMedia;
}

void TMediPlayer::Play()
{
    if (Loaded())
        m_player->play();
}

void TMediPlayer::Stop()
{
    if (Loaded())
        m_player->pause();
}

int64_t TMediPlayer::Length() const
{
    return Loaded() ? std::max<int64_t>(0, m_player->duration()) : 0;
}

int64_t TMediPlayer::Position() const
{
    return Loaded() ? std::max<int64_t>(0, m_player->position()) : 0;
}

bool TMediPlayer::Playing() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

void TMediPlayer::SetPosition(Extended ms)
{
    if (!Loaded())
        return;
    const int64_t length = Length();
    int64_t target = 0;
    if (ms >= Extended(length))
        target = length;
    else if (ms > 0)
        target = RoundHalfEven(ms);
    m_player->setPosition(target);
}

void TMediPlayer::HotkeyAction(int32_t action)
{
    switch (action) {
    case kActionRun:
        Play();
        break;
    case kActionStop:
        Stop();
        break;
    case kActionReset:
        if (OnReset)
            OnReset();
        break;
    default:
        break;
    }
}

void TMediPlayer::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    PaintDottedFrame(*this, canvas, false);
    const int f = FrameWidth();
    const QRect inside(f, f, width() - 2 * f, height() - 2 * f);
    // The video fills the frame: a resized element shows it at its new size.
    if (!m_frame.isNull() && !m_failed)
        canvas.Painter()->drawImage(inside, m_frame);
    // Why the file is not played, whole where it fits, else its head; the tool tip tells it whole.
    PaintNotShown(*this, canvas);
}

void TMediPlayer::SayNotPlayed(const QString& text)
{
    m_notPlayed = text;
    // Painted and in the tool tip as a picture that is not shown is; no box: the element tells it.
    SetNotShown(text, QString());
}

void TMediPlayer::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    writer.WriteString(FileName);
}

void TMediPlayer::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    FileName = FindDataFile(reader.ReadString());
    OpenMedia();
}

int TMediPlayer::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, 18087);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    sheet.AddCaptionProp(QStringLiteral("Media"));
    TShown<QString> file(FileName);
    sheet.AddFileProp(Translate(QStringLiteral("Datei")) + QStringLiteral(" [*.*]"), file.Value, 0, 300,
                      QStringLiteral("Media (*.*)|*.*"), QString());
    AddHotkeyRows(*this, sheet, ActionNames);
    int32_t background = HintergrundFarbe;
    const bool withBackground = !BackgroundFromPanel && !GetBisteTransparent();
    AddOptionRows(*this, sheet, withBackground ? &background : nullptr);
    const int result = dlg.Execute();
    if (result == 1) {
        // The medium is opened anew only for another file (or one that could not be played):
        // opening rewinds it and stops what plays.
        if (file.TakeInto(FileName) || m_failed)
            OpenMedia();
        if (withBackground)
            SetHintergrundFarbe(background);
    }
    update();
    return result;
}

void TMediPlayer::SimStopped()
{
    OpenMedia();
    SetElementEnabled(false);
}

void TMediPlayer::PaintToBitmap(QImage&) {}

bool TMediPlayer::IsPublished() const
{
    return false;
}
