#include "frontpanel/elements/media/MediPlayer.h"

#include "core/model/Translator.h"
#include "frontpanel/ElementRows.h"
#include "frontpanel/elements/NotShown.h"
#include "frontpanel/elements/media/DottedFrame.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MediaPlayback.h"
#include "platform/MessageBox.h"
#include "platform/NotShownNotice.h"
#include "widgets/PlainText.h"
#include "ui/Hotkey.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/ShownValue.h"
#include "ui/Formats.h"

#include <QEvent>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kHotkeys = 10;
enum : int32_t { kActionNone = 0, kActionRun, kActionStop, kActionReset };

using TProblem = TMediaPlayback::TProblem;

// Why a file is not played, naming it as %1, in the order of TMediaPlayback::TProblem from
// CannotOpen on; %2 and %3 are a picture's size, the megabytes or the reason a start failed.
const char* const kNotPlayed[][3] = {
    {"Die Datei „%1“ kann nicht geöffnet werden.", "The file \"%1\" cannot be opened.",
     "Le fichier « %1 » ne peut pas être ouvert."},
    {"„%1“ ist kein Ton- oder Videoformat, das die Medienwiedergabe abspielt.",
     "\"%1\" is not a sound or video format the player takes.",
     "« %1 » n'est pas un format audio ou vidéo que le lecteur prend en charge."},
    {"„%1“ konnte nicht gelesen werden.", "\"%1\" could not be read.", "« %1 » n'a pas pu être lu."},
    {"„%1“ wird nicht abgespielt: Seine Bilder sind mit %2 × %3 Pixeln größer, als die Medienwiedergabe "
     "zeigt.",
     "\"%1\" is not played: its pictures of %2 x %3 pixels are larger than the player shows.",
     "« %1 » n'est pas lu : ses images de %2 x %3 pixels sont plus grandes que ce que le lecteur "
     "affiche."},
    {"Die Bilder des Videos „%1“ konnten nicht gelesen werden; nur sein Ton wird abgespielt.",
     "The pictures of the video \"%1\" could not be read; only its sound plays.",
     "Les images de la vidéo « %1 » n'ont pas pu être lues ; seul le son est joué."},
    {"„%1“ wird ohne Ton abgespielt: Es ist kein Gerät zur Tonausgabe vorhanden. Ist eines angeschlossen "
     "und läuft der Sound-Server des Systems, ist sein Ton ab dem nächsten Abspielen zu hören.",
     "\"%1\" plays without sound: there is no sound output device. Once one is connected and the "
     "system's sound server runs, its sound is heard from the next time it is played.",
     "« %1 » est lu sans son : aucun périphérique de sortie audio n'est présent. Dès qu'un périphérique "
     "est branché et que le serveur de son du système fonctionne, son son est audible à partir de sa "
     "prochaine lecture."},
    {"„%1“ wird ohne Ton abgespielt: Die Tonausgabe hat seinen Ton nicht angenommen. Wählen Sie in den "
     "Toneinstellungen des Systems ein Ausgabegerät; beim nächsten Abspielen wird es erneut versucht.",
     "\"%1\" plays without sound: the sound output did not take its sound. Choose an output device in "
     "the system's sound settings; it is tried again the next time it is played.",
     "« %1 » est lu sans son : la sortie audio n'a pas accepté son flux sonore. Choisissez un "
     "périphérique de sortie dans les réglages audio du système ; un nouvel essai a lieu à sa prochaine lecture."},
    {"„%1“ wird ohne Ton abgespielt: Die Tonausgabe antwortet nicht mehr. Antwortet sie wieder, ist sein "
     "Ton wieder zu hören, ab der Stelle, an der es dann spielt, oder ab dem nächsten Abspielen.",
     "\"%1\" plays without sound: the sound output no longer answers. Once it answers again, its sound is "
     "heard again, from where it then plays or from the next time it is played.",
     "« %1 » est lu sans son : la sortie audio ne répond plus. Dès qu'elle répond à nouveau, son son est "
     "de nouveau audible, là où il en est alors ou à partir de sa prochaine lecture."},
    {"„%1“ wird ohne Ton abgespielt: Der Sound-Server des Systems antwortet nicht. Starten Sie ihn neu; "
     "sein Ton ist dann ab dem nächsten Abspielen zu hören.",
     "\"%1\" plays without sound: the system's sound server does not answer. Restart it; its sound is "
     "then heard from the next time it is played.",
     "« %1 » est lu sans son : le serveur de son du système ne répond pas. Redémarrez-le ; son son est "
     "alors audible à partir de sa prochaine lecture."},
    {"„%1“ wird ohne Ton abgespielt: Der Sound-Server des Systems wurde beendet. Läuft er wieder, ist sein "
     "Ton ab dem nächsten Abspielen zu hören.",
     "\"%1\" plays without sound: the system's sound server ended. Once it runs again, its sound is heard "
     "from the next time it is played.",
     "« %1 » est lu sans son : le serveur de son du système s'est arrêté. Dès qu'il fonctionne à nouveau, "
     "son son est audible à partir de sa prochaine lecture."},
    {"„%1“ konnte nicht abgespielt werden: Der Medienprozess des Programms ist dabei abgebrochen.",
     "\"%1\" could not be played: the program's media process broke off while playing it.",
     "« %1 » n'a pas pu être lu : le processus multimédia du programme s'est interrompu pendant sa "
     "lecture."},
    {"„%1“ konnte nicht abgespielt werden: Der Medienprozess des Programms hat nicht rechtzeitig "
     "geantwortet.",
     "\"%1\" could not be played: the program's media process did not answer in time.",
     "« %1 » n'a pas pu être lu : le processus multimédia du programme n'a pas répondu à temps."},
    {"„%1“ konnte nicht abgespielt werden: Der Medienprozess des Programms brauchte mehr als %2 MB "
     "Speicher.",
     "\"%1\" could not be played: the program's media process needed more than %2 MB of memory.",
     "« %1 » n'a pas pu être lu : le processus multimédia du programme demandait plus de %2 Mo de "
     "mémoire."},
    {"„%1“ konnte nicht abgespielt werden: Der Medienprozess des Programms hat Ungültiges gesendet.",
     "\"%1\" could not be played: the program's media process sent what it may not.",
     "« %1 » n'a pas pu être lu : le processus multimédia du programme a envoyé des données non "
     "valables."},
    {"„%1“ konnte nicht abgespielt werden: Der Medienprozess des Programms konnte nicht gestartet "
     "werden. %2",
     "\"%1\" could not be played: the program's media process could not be started. %2",
     "« %1 » n'a pas pu être lu : le processus multimédia du programme n'a pas pu être lancé. %2"},
};

} // namespace

TMediPlayer::TMediPlayer(QWidget* owner)
    : TFP_Element(owner)
    , m_playback(std::make_unique<TMediaPlayback>())
{
    resize(128, 96);
    Hint = QStringLiteral("Media");
    setFocusPolicy(Qt::NoFocus);
    BackgroundFromPanel = true;
    ActionNames = {QStringLiteral(" ---"), QStringLiteral("= RUN"), QStringLiteral("= STP"),
                   QStringLiteral("= RST")};
    AddActionHotkeys(*this, kHotkeys, [this](int32_t action) { HotkeyAction(action); });
    // Once loaded, a medium goes to its middle, where it stays paused: a video shows that picture.
    m_playback->OnLoaded = [this] { m_playback->Seek(m_playback->Length() / 2); };
    m_playback->OnChange = [this] {
        TellProblem();
        update();
    };
}

TMediPlayer::~TMediPlayer() = default;

QSize TMediPlayer::Box() const
{
    const int f = FrameWidth();
    return QSize(std::max(1, width() - 2 * f), std::max(1, height() - 2 * f));
}

void TMediPlayer::OpenMedia()
{
    SayNotPlayed(QString());
    update();
    if (FileName.isEmpty()) {
        m_playback->Close();
        return;
    }
    m_playback->Open(FileName, Box());
    TellProblem();
}

void TMediPlayer::TellProblem()
{
    const TProblem problem = m_playback->Problem();
    if (problem == TProblem::None) {
        SayNotPlayed(QString());
        return;
    }
    const char* const* texts = kNotPlayed[int(problem) - int(TProblem::CannotOpen)];
    QString said = Lang3Q(texts[0], texts[1], texts[2]).arg(QuotedHead(QFileInfo(FileName).fileName()));
    if (problem == TProblem::TooLarge)
        said = said.arg(m_playback->ProblemSize().width()).arg(m_playback->ProblemSize().height());
    else if (problem == TProblem::Memory)
        said = said.arg(MediaProcessBounds().memoryBytes >> 20);
    else if (problem == TProblem::NotStarted)
        said = said.arg(m_playback->ProblemText());
    SayNotPlayed(said);
    // A medium that plays without sound still shows its pictures: the word is told once in a box,
    // for every medium without sound of that reason, and stays in the tool tip.
    if (m_playback->Silent())
        TellNotShownOnce(QStringLiteral("media without sound %1").arg(int(problem)), said);
}

void TMediPlayer::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    m_playback->Resize(Box());
}

const QImage& TMediPlayer::Frame() const
{
    return m_playback->Picture();
}

bool TMediPlayer::Loaded() const
{
    return m_playback->Loaded();
}

void TMediPlayer::Play()
{
    m_playback->Play();
}

void TMediPlayer::Stop()
{
    m_playback->Pause();
}

int64_t TMediPlayer::Length() const
{
    return m_playback->Length();
}

int64_t TMediPlayer::Position() const
{
    return m_playback->Position();
}

bool TMediPlayer::Playing() const
{
    return m_playback->Playing();
}

void TMediPlayer::SetPosition(Extended ms)
{
    const int64_t length = Length();
    int64_t target = 0;
    if (ms >= Extended(length))
        target = length;
    else if (ms > 0)
        target = RoundHalfEven(ms);
    m_playback->Seek(target);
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
    if (!Frame().isNull() && !m_playback->Failed())
        canvas.Painter()->drawImage(inside, Frame());
    // Why the file is not played, whole where it fits, else its head; the tool tip tells it whole.
    // Not over the pictures of a medium that plays without sound.
    if (!m_playback->Silent())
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
        if (file.TakeInto(FileName) || m_playback->Failed())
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
