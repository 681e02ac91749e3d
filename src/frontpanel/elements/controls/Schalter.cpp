#include "frontpanel/elements/controls/Schalter.h"

#include "core/model/FormatVersion.h"
#include "frontpanel/ElementRows.h"
#include "widgets/Bitmaps.h"
#include "frontpanel/elements/BitmapRotate.h"
#include "frontpanel/elements/NotShown.h"
#include "frontpanel/elements/controls/GradBtn.h"
#include "frontpanel/elements/controls/OperatorTools.h"
#include "frontpanel/elements/indicators/LampWidget.h"
#include "frontpanel/elements/controls/SchalterDlg.h"
#include "frontpanel/elements/controls/SwitchPictures.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "platform/Picture.h"
#include "platform/PictureStore.h"
#include "ui/Hotkey.h"

#include <QBuffer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace {

constexpr uint32_t kPulseMs = 250;

// Virtual keys that operate a focused switch.
constexpr uint16_t vkSpace = 32, vkPrior = 33, vkNext = 34, vkEnd = 35, vkHome = 36;

uint16_t OperatingKey(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Space: return vkSpace;
    case Qt::Key_PageUp: return vkPrior;
    case Qt::Key_PageDown: return vkNext;
    case Qt::Key_End: return vkEnd;
    case Qt::Key_Home: return vkHome;
    default: return 0;
    }
}

// The picture with the colour of its top-left pixel left out.
QImage KeyedOut(const QImage& picture)
{
    return WithoutKeyColor(picture, QPoint(0, 0));
}

// The size of a BMP file's own header; a file image of no more is an empty picture.
constexpr uint32_t kBmpFileHeader = 14;

// A picture is written as the bytes it was read from where they are kept and it is not given
// anew: not shown (null), or the very picture they gave (`keptPicture`, its cache key), so that
// a stored picture goes back as it came, whatever its depth. Else a picture not given is written
// as an empty one, and one given as a BMP of its own depth.
void WriteBmp(TWriter& writer, const QImage& picture, const QByteArray& kept, qint64 keptPicture)
{
    QByteArray bytes;
    if (!kept.isEmpty() && (picture.isNull() || picture.cacheKey() == keptPicture)) {
        bytes = kept;
    } else if (picture.isNull()) {
        // "BM", the whole size, two reserved words, where the pixels would start.
        bytes = QByteArray("BM", 2) + QByteArray(12, '\0');
        bytes[2] = char(kBmpFileHeader);
        bytes[10] = char(kBmpFileHeader);
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "BMP");
    }
    writer.WriteBuffer(bytes.constData(), bytes.size());
}

// Whether a stored picture starts here.
bool PictureFollows(TReader& reader)
{
    return reader.PeekBytes(2) == QByteArrayLiteral("BM");
}

// A BMP file image's bytes: its file header gives the whole size; of the header alone, an empty
// picture (no bytes). Where no "BM" follows, nothing is read: this program once wrote nothing
// for a picture not given, and what follows belongs to the next record. A stream that ends here
// is cut short.
QByteArray ReadBmp(TReader& reader)
{
    const QByteArray head = reader.PeekBytes(2);
    if (head.size() < 2)
        throw EFilerError::streamReadError();
    if (head != QByteArrayLiteral("BM"))
        return QByteArray();
    QByteArray bytes = reader.ReadBytes(kBmpFileHeader);
    const uint32_t size = uint32_t(uint8_t(bytes[2])) | uint32_t(uint8_t(bytes[3])) << 8
        | uint32_t(uint8_t(bytes[4])) << 16 | uint32_t(uint8_t(bytes[5])) << 24;
    if (size < kBmpFileHeader || size > uint32_t(reader.BytesLeft()) + kBmpFileHeader)
        throw EFilerError::streamReadError();
    if (size == kBmpFileHeader)
        return QByteArray();
    bytes += reader.ReadBytes(qint64(size) - kBmpFileHeader);
    return bytes;
}

} // namespace

TSchalter::TSchalter(QWidget* owner)
    : TFP_Element(owner)
{
    SetFarbe(schwarz);
    SetTyp(Kippschalter2);
    BackgroundFromPanel = true;
    BorderWidth = 3;
    const QSize picture = BildEin.size();
    resize(picture.width() + 2 * FrameWidth(), picture.height() + 2 * FrameWidth());

    Lampe = new TITemboLED(this);
    Lampe->FillsParent = true;
    Lampe->FollowParent();
    Lampe->setAttribute(Qt::WA_TransparentForMouseEvents);
    Lampe->hide();

    Schaltflaeche = new TGradBtn(this);
    Schaltflaeche->setGeometry(rect());
    Schaltflaeche->SetBeginColor(0xC0C0C0);
    Schaltflaeche->SetEndColor(0x808080);
    Schaltflaeche->SetGradientStyle(gsHorizontal);
    Schaltflaeche->SwapColors = false;
    Schaltflaeche->ShowFocus = false;
    Schaltflaeche->BisteKnopf = true;
    Schaltflaeche->SetCaption(QStringLiteral("Click"));
    // The face passes the mouse through: the element handles presses and double-clicks.
    Schaltflaeche->setAttribute(Qt::WA_TransparentForMouseEvents);
    Schaltflaeche->setFocusPolicy(Qt::NoFocus);
    Schaltflaeche->hide();

    Darstellung = dsBild;
    setCursor(Qt::PointingHandCursor);
    Hint = Lang3Q("Schalter", "Switch", "Interrupteur");
    setFocusPolicy(Qt::StrongFocus);

    AddActionHotkeys(*this, operator_tools::kHotkeyCount, [this](int32_t action) { HotkeyPressed(action); },
                     [this](int32_t action) { HotkeyReleased(action); });
    SetTaster(false);
}

TSchalter::~TSchalter() = default;

// --- State ----------------------------------------------------------------------------------

bool TSchalter::GetEingeschaltet()
{
    const bool state = m_on;
    if (m_pulse && uint32_t(Clock().TickCount() - m_pulseStart) > kPulseMs) {
        m_pulse = false;
        SetEingeschaltet(false);
    }
    return state;
}

void TSchalter::SetEingeschaltet(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    if (Darstellung == dsSchaltflaeche) {
        Schaltflaeche->SetDown(on);
        Schaltflaeche->update();
    }
    if (Darstellung == dsPlastik) {
        Lampe->SetLedOn(on);
        Lampe->SetOuterBorderStyle(on ? ixblsDown : ixblsUp);
        Lampe->update();
    }
    update();
}

void TSchalter::SetFarbe(uint8_t farbe)
{
    Farbe = farbe;
    BildAus = SwitchPicture(farbe, Typ, false);
    BildEin = SwitchPicture(farbe, Typ, true);
    RotateBitmapQuarters(BildAus, Drehung);
    RotateBitmapQuarters(BildEin, Drehung);
    BilderTransparent = IsTransparentTyp(Typ);
    if (!Scalable() && !BildEin.isNull())
        resize(BildEin.width() + 2 * FrameWidth(), BildEin.height() + 2 * FrameWidth());
    update();
}

void TSchalter::SetTyp(uint8_t typ)
{
    Typ = typ;
    SetFarbe(Farbe);
}

void TSchalter::SetTaster(bool taster)
{
    Taster = taster;
    if (taster) {
        Hint = Lang3Q("Taster", "Push button", "Bouton-poussoir");
        SetTyp(Druckschalter);
    }
    ActionNames.clear();
    if (taster)
        ActionNames << QStringLiteral(" --- ") << QStringLiteral("= PSH");
    else
        ActionNames << QStringLiteral(" ---") << QStringLiteral("= TOG") << QStringLiteral("= ON")
                    << QStringLiteral("= OFF") << QStringLiteral("= RST");
}

void TSchalter::ShowLookFaces()
{
    Schaltflaeche->setVisible(Darstellung == dsSchaltflaeche);
    Lampe->setVisible(Darstellung == dsPlastik);
    Schaltflaeche->setGeometry(rect());
    Lampe->FollowParent();
}

bool TSchalter::Scalable() const
{
    switch (Darstellung) {
    case dsBild:
        return Typ >= Wippe1 && Typ <= Wippe4;
    case dsSchaltflaeche:
    case dsBenutzerBild:
    case dsPlastik:
        return true;
    default:
        return false;
    }
}

bool TSchalter::GetBisteHSkalierbar() const
{
    return Scalable();
}

bool TSchalter::GetBisteVSkalierbar() const
{
    return Scalable();
}

// --- Operation ------------------------------------------------------------------------------

void TSchalter::Press()
{
    if (Taster)
        SetEingeschaltet(true);
    else
        SetEingeschaltet(!m_on);
}

void TSchalter::Release()
{
    if (Taster)
        SetEingeschaltet(false);
}

void TSchalter::HotkeyPressed(int32_t action)
{
    switch (action) {
    case 1:
        Press();
        break;
    case 2:
        SetEingeschaltet(true);
        break;
    case 3:
        SetEingeschaltet(false);
        break;
    case 4:
        ApplyStartValue();
        break;
    default:
        break;
    }
}

void TSchalter::HotkeyReleased(int32_t action)
{
    if (action == 1 && Taster)
        SetEingeschaltet(false);
}

void TSchalter::mousePressEvent(QMouseEvent* event)
{
    ClickFocus();
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A held push button keeps the mouse (Qt's implicit grab) also when the pointer leaves.
    Press();
    event->accept();
}

void TSchalter::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Release();
    QWidget::mouseReleaseEvent(event);
}

void TSchalter::wheelEvent(QWheelEvent* event)
{
    if (!Taster) {
        const int delta = event->angleDelta().y();
        if (delta > 0)
            SetEingeschaltet(true);
        else if (delta < 0)
            SetEingeschaltet(false);
    }
    event->accept();
}

void TSchalter::keyPressEvent(QKeyEvent* event)
{
    const uint16_t key = OperatingKey(*event);
    if (key == 0) {
        TFP_Element::keyPressEvent(event);
        return;
    }
    if (event->isAutoRepeat())
        return;
    if (Taster) {
        SetEingeschaltet(true);
    } else if (key == vkSpace) {
        SetEingeschaltet(!m_on);
    } else {
        SetEingeschaltet(key == vkPrior || key == vkEnd);
    }
}

void TSchalter::keyReleaseEvent(QKeyEvent* event)
{
    const uint16_t key = OperatingKey(*event);
    if (key == 0) {
        TFP_Element::keyReleaseEvent(event);
        return;
    }
    if (!event->isAutoRepeat() && Taster)
        SetEingeschaltet(false);
}

void TSchalter::WriteWebSnapshot(QStringList& lines)
{
    // A click on the published picture operates the switch (action 2); no image map.
    SaveSnapshot();
    lines << WriteWebImageLink(WebPictureUrl(GetRelativeName()), Hint, 2);
}

void TSchalter::WebAction(int32_t action)
{
    if (action != 2) {
        TFP_Element::WebAction(action);
        return;
    }
    if (Taster) {
        SetEingeschaltet(true);
        m_pulse = true;
        m_pulseStart = Clock().TickCount();
    } else {
        SetEingeschaltet(!m_on);
    }
}

void TSchalter::ApplyStartValue()
{
    SetEingeschaltet(Vorgabe);
}

// --- Painting -------------------------------------------------------------------------------

void TSchalter::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    if (Schaltflaeche)
        Schaltflaeche->setGeometry(rect());
    if (Lampe)
        Lampe->FollowParent();
}

QImage TSchalter::ShownPicture() const
{
    const QImage& picture = m_on ? BildEin : BildAus;
    if (BilderTransparent || (Darstellung == dsBild && IsTransparentTyp(Typ)))
        return KeyedOut(picture);
    return picture;
}

void TSchalter::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    const int f = FrameWidth();
    const QRect inner(f, f, width() - 2 * f, height() - 2 * f);
    QPainter* painter = canvas.Painter();
    if (painter && (Darstellung == dsBild || Darstellung == dsBenutzerBild)) {
        const QImage& picture = m_on ? BildEin : BildAus;
        if (!picture.isNull()) {
            const QRect at = Darstellung == dsBenutzerBild || Scalable() ? inner : QRect(QPoint(f, f), picture.size());
            const bool keyed = BilderTransparent || (Darstellung == dsBild && IsTransparentTyp(Typ));
            // A picture of colour numbers leaves its key colour out as it is drawn.
            if (keyed && !IsPictureOfNumbers(picture))
                painter->drawImage(at, KeyedOut(picture));
            else
                (m_on ? m_drawingOn : m_drawingOff)
                    .Draw(*painter, at, picture, keyed ? std::optional<QRgb>(picture.pixel(0, 0)) : std::nullopt);
        } else if (Darstellung == dsBenutzerBild) {
            PaintNotShown(*this, canvas);
        }
    }
    if (hasFocus())
        DrawFocusMark(canvas);
}

void TSchalter::SetBisteTransparent(bool transparent)
{
    TFP_Element::SetBisteTransparent(transparent);
    if (Darstellung == dsBild || Darstellung == dsBenutzerBild)
        BilderTransparent = transparent || Darstellung == dsBild;
    update();
}

void TSchalter::ApplyPictureTransparency()
{
    SetBisteTransparent(GetBisteTransparent());
}

void TSchalter::EditFrameAndBackground()
{
    TFP_Element::EditFrameAndBackground();
    SetFarbe(Farbe);
}

void TSchalter::SayStoredPicturesNotShown(bool told)
{
    // A stored picture given anew, or of another look, holds no more.
    const auto replaced = [this](const QImage& picture, qint64 stored) {
        return Darstellung != dsBenutzerBild || (!picture.isNull() && picture.cacheKey() != stored);
    };
    if (Darstellung != dsBenutzerBild || !BildEin.isNull())
        m_whyOn.clear();
    if (Darstellung != dsBenutzerBild || !BildAus.isNull())
        m_whyOff.clear();
    if (replaced(BildEin, m_storedOnPicture))
        m_storedOn.clear();
    if (replaced(BildAus, m_storedOffPicture))
        m_storedOff.clear();
    if (Darstellung != dsBenutzerBild || !BildEin.isNull())
        m_lonePicture = false;
    // A stored picture that is not shown says so, as a picture file does; one still coming says
    // that, and the box waits until every picture is there.
    QStringList word, coming;
    const QString name = ElementName.isEmpty() ? Hint : ElementName;
    if (m_lonePicture)
        word << LoneStoredPictureWord(name);
    for (const auto& [on, why] : {std::pair(true, m_whyOn), std::pair(false, m_whyOff)}) {
        const QByteArray& stored = on ? m_storedOn : m_storedOff;
        if (!why.isEmpty())
            word << StoredPictureNotShownWord(name, on, why);
        else if (!stored.isEmpty() && (on ? BildEin : BildAus).isNull())
            coming << StoredPictureComingWord(name, on);
    }
    const QString said = word.join(u'\n');
    SetNotShown((word + coming).join(u'\n'), told && coming.isEmpty() ? said : QString());
}

void TSchalter::TakeStoredPictures()
{
    // Decoded away from the window; each is taken when it comes if it is still the one read.
    for (const bool on : {true, false}) {
        const QByteArray stored = on ? m_storedOn : m_storedOff;
        QImage& picture = on ? BildEin : BildAus;
        if (stored.isEmpty() || !picture.isNull() || Darstellung != dsBenutzerBild)
            continue;
        const TFilePicture found =
            PictureStore().Find(TPictureSource(QString(), TPictureUse::Shown, stored), this, [this, stored, on] {
                if ((on ? m_storedOn : m_storedOff) == stored) {
                    TakeStoredPictures();
                    SayStoredPicturesNotShown(true);
                    update();
                }
            });
        QString& why = on ? m_whyOn : m_whyOff;
        why = found.State == TPictureState::NotShown ? found.Why : QString();
        if (found.State == TPictureState::Shown) {
            picture = found.Picture;
            (on ? m_storedOnPicture : m_storedOffPicture) = picture.cacheKey();
        }
    }
}

// --- Stream ---------------------------------------------------------------------------------

void TSchalter::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    writer.WriteRawByte(Farbe);
    writer.WriteRawByte(Typ);
    writer.WriteBoolean(Vorgabe);
    writer.WriteBoolean(Darstellung == dsSchaltflaeche);
    writer.WriteString(Schaltflaeche->Caption());
    // The face shows its colours exchanged while on; the stream keeps the off order.
    const int32_t begin = Schaltflaeche->BeginColor();
    const int32_t end = Schaltflaeche->EndColor();
    const bool swapped = Schaltflaeche->Down();
    writer.WriteRawInt32(swapped ? end : begin);
    writer.WriteRawInt32(swapped ? begin : end);
    writer.WriteRawByte(Schaltflaeche->GradientStyle());
    writer.WriteRawByte(Schaltflaeche->TextStyle());
    writer.WriteInteger(width());
    writer.WriteInteger(height());
    const QFont faceFont = Schaltflaeche->font();
    WriteFontRecord(writer, faceFont);
    writer.WriteRawInt32(Schaltflaeche->FontColor());
    writer.WriteRawInt16(Darstellung);
    writer.WriteRawByte(Drehung);
    if (Darstellung == dsBenutzerBild) {
        // Such a record is written as it was read, until ON's picture is given.
        if (!m_lonePicture)
            WriteBmp(writer, BildEin, m_storedOn, m_storedOnPicture);
        WriteBmp(writer, BildAus, m_storedOff, m_storedOffPicture);
    } else if (Darstellung == dsPlastik) {
        writer.WriteRawInt32(Lampe->LedPlasticColor());
        writer.WriteRawByte(Lampe->LedClass());
        writer.WriteInteger(Lampe->Angle());
        writer.WriteInteger(Lampe->OuterBorderDepth());
    }
}

void TSchalter::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    // What was said of pictures read before holds no more.
    m_whyOn.clear();
    m_whyOff.clear();
    m_storedOn.clear();
    m_storedOff.clear();
    m_storedOnPicture = m_storedOffPicture = 0;
    m_lonePicture = false;
    // The state is taken back to off first, so that every face is in its off order.
    SetEingeschaltet(false);
    const uint8_t farbe = reader.ReadRawByte();
    const uint8_t typ = reader.ReadRawByte();
    Vorgabe = reader.ReadBoolean();
    Typ = typ;
    SetFarbe(farbe);
    SetEingeschaltet(Vorgabe);
    if (version >= FormatVersion::kSwitchButtons) {
        if (reader.ReadBoolean())
            Darstellung = dsSchaltflaeche;
        Schaltflaeche->SetCaption(reader.ReadString());
        int32_t begin = reader.ReadRawInt32();
        int32_t end = reader.ReadRawInt32();
        if (Schaltflaeche->Down())
            std::swap(begin, end);
        Schaltflaeche->SetBeginColor(begin);
        Schaltflaeche->SetEndColor(end);
        const uint8_t gradient = reader.ReadRawByte();
        Schaltflaeche->SetGradientStyle(TGradientStyle(gradient <= gsHorizCenter ? gradient : uint8_t(gsHorizontal)));
        const uint8_t textStyle = reader.ReadRawByte();
        Schaltflaeche->SetTextStyle(TTextStyle(textStyle <= tsInset ? textStyle : uint8_t(tsNormal)));
        const int32_t w = reader.ReadInteger();
        const int32_t h = reader.ReadInteger();
        resize(std::clamp(w, 0, 32767), std::clamp(h, 0, 32767));
        Schaltflaeche->setVisible(Darstellung == dsSchaltflaeche);
        Schaltflaeche->SetTxtHiliteClr(Schaltflaeche->BeginColor());
        Schaltflaeche->SetTxtShadowClr(Schaltflaeche->EndColor());
        Schaltflaeche->setFont(ReadFontRecord(reader, Schaltflaeche->font()));
        Schaltflaeche->SetFontColor(reader.ReadRawInt32());
    }
    if (version >= FormatVersion::kPanelPages) {
        const int16_t look = reader.ReadRawInt16();
        Darstellung = look >= dsBild && look <= dsPlastik ? look : int16_t(dsBild);
        const uint8_t turns = reader.ReadRawByte();
        Drehung = turns <= 3 ? turns : 0;
        SetFarbe(Farbe);
        if (Darstellung == dsBenutzerBild) {
            const bool first = PictureFollows(reader);
            m_storedOn = ReadBmp(reader);
            const bool second = PictureFollows(reader);
            m_storedOff = ReadBmp(reader);
            // An older save wrote nothing for a picture not given, so which of the two its one
            // picture is cannot be told: it is taken as OFF's, as the switch starts off.
            m_lonePicture = first && !second;
            if (m_lonePicture)
                std::swap(m_storedOn, m_storedOff);
            BildEin = BildAus = QImage();
            TakeStoredPictures();
            ApplyPictureTransparency();
        } else if (Darstellung == dsPlastik) {
            Lampe->SetLedPlasticColor(reader.ReadRawInt32());
            const uint8_t shape = reader.ReadRawByte();
            Lampe->SetLedClass(TIxLedClass(shape <= ixlcTrapezium ? shape : uint8_t(ixlcRect)));
            Lampe->SetAngle(reader.ReadInteger());
            Lampe->SetOuterBorderDepth(reader.ReadInteger());
        }
    }
    SayStoredPicturesNotShown(true);
    // Every face shows the state: it is turned over and back.
    const bool state = m_on;
    SetEingeschaltet(!state);
    SetEingeschaltet(state);
    ShowLookFaces();
    update();
}

// --- Settings -------------------------------------------------------------------------------

void TSchalter::SaveSettings(TIniFile& ini, const QString& path)
{
    if (!Taster)
        ini.WriteBool(path + u'.' + ElementName, QStringLiteral("Status"), m_on);
}

bool TSchalter::LoadSettings(TIniFile& ini, const QString& path, bool checkOnly)
{
    if (Taster)
        return true;
    const QString section = path + u'.' + ElementName;
    if (checkOnly)
        return ini.ValueExists(section, QStringLiteral("Status"));
    SetEingeschaltet(ini.ReadBool(section, QStringLiteral("Status"), Vorgabe));
    return true;
}

// --- Dialog ---------------------------------------------------------------------------------

int TSchalter::EditProperties()
{
    TSchalterDlg dialog(*this);
    const int result = dialog.Run();
    update();
    return result;
}
