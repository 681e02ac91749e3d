#include "frontpanel/elements/media/MediPlayer.h"

#include "core/model/Translator.h"
#include "frontpanel/ElementRows.h"
#include "frontpanel/elements/media/DottedFrame.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MediaBackend.h"
#include "platform/MediaSource.h"
#include "ui/Hotkey.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/ShownValue.h"
#include "ui/Formats.h"

#include <QAudioOutput>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPainter>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <cmath>

namespace {

constexpr int kHotkeys = 10;
enum : int32_t { kActionNone = 0, kActionRun, kActionStop, kActionReset };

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
    m_sink = new QVideoSink(m_player);
    m_player->setVideoSink(m_sink);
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
                             m_failed = true;
                         } else if (status == QMediaPlayer::LoadedMedia && m_seekMiddle) {
                             m_seekMiddle = false;
                             m_player->setPosition(m_player->duration() / 2);
                             // Paused there, a video shows that picture.
                             m_player->pause();
                         }
                     });
    QObject::connect(m_player, &QMediaPlayer::errorOccurred, m_player, [this] {
        m_failed = true;
        m_seekMiddle = false;
        m_frame = QImage();
        update();
    });
}

void TMediPlayer::OpenMedia()
{
    m_failed = false;
    m_seekMiddle = false;
    m_frame = QImage();
    update();
    // Cleared first: the player lets go of what it read, and the same file is opened anew.
    if (m_player)
        m_player->setSource(QUrl());
    m_source.reset();
    if (FileName.isEmpty())
        return;
    MakePlayer();
    m_source = TMediaSource::Open(FileName);
    if (!m_source) {
        m_failed = true;
        return;
    }
    m_seekMiddle = true;
    m_player->setSourceDevice(m_source.get(), m_source->Hint());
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
    // The video fills the frame: a resized element shows it at its new size.
    if (!m_frame.isNull() && !m_failed) {
        const int f = FrameWidth();
        canvas.Painter()->drawImage(QRect(f, f, width() - 2 * f, height() - 2 * f), m_frame);
    }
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
