/*
 * Shows a number, or a free text, in fixed-width character cells, with a variant that hands the
 * string to an LED label. Setters only store the new value and mark the text as due; formatting
 * waits until AktText, SkalierterWert or PraefixEinheit is read. RepaintChanged then compares the
 * new text and unit with those last taken as painted and invalidates just the cells that differ,
 * so it must use the same cell geometry as Paint. A change made while hidden sets a flag instead,
 * and the next paint takes over the whole state. The LED variant hooks into TextChanged and
 * refreshes its child label when it repaints.
 */
#include "frontpanel/elements/indicators/NumDisplay.h"

#include "core/model/FormatVersion.h"
#include "frontpanel/elements/PanelRepaint.h"
#include "core/model/Translator.h"
#include "platform/Canvas.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/WidgetHelpers.h"
#include "widgets/Gradient.h"
#include "widgets/LEDLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

// A unit no shown unit equals: the next update repaints the unit.
const QString kNoUnit = QString(7, QChar(0xA7));

// The rows must stay sorted by falling limit, because the search stops at the first one that fits.
struct TPrefix {
    double limit;
    double factor;
    const char* prefix;
};

// SI prefix and scaled value for AutoRange: the first line whose limit the magnitude reaches.
void ScaleToPrefix(double v, double& scaled, QString& prefix)
{
    static const TPrefix table[] = {{1e9, 1e9, "G"},  {1e6, 1e6, "M"},     {1000, 1000, "k"},
                                    {1, 1, ""},       {0.001, 0.001, "m"}, {1e-6, 1e-6, "\u00B5"},
                                    {1e-9, 1e-9, "n"}};
    // The magnitude picks the row but the signed value is divided: -2500 gives -2.5 with "k", and
    // 0.0047 gives 4.7 with "m".
    const double a = std::fabs(v);
    // Written as a negated comparison so that NaN lands here too and is shown as 0 without a
    // prefix, like magnitudes up to 1e-12.
    if (!(a > 1e-12)) {
        scaled = 0;
        prefix.clear();
        return;
    }
    for (const TPrefix& p : table)
        if (a >= p.limit) {
            scaled = v / p.factor;
            prefix = QString::fromUtf8(p.prefix);
            return;
        }
    // What is left lies between 1e-12 and 1e-9: 5e-10 becomes 500 with "p".
    scaled = v / 1e-12;
    prefix = QStringLiteral("p");
}

} // namespace

TNumDisplay::TNumDisplay(QWidget* owner)
    : TFP_Element(owner)
{
    Zahlenformat.Options = TFormatOptions{TFormatOption::Float};
    Zahlenformat.Digits = 6;
    Zahlenformat.Decimals = 2;
    HintergrundFarbe = 0xC0C0C0;
    BevelOuter = bvLowered;
    BevelWidth = 2;
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    SetFontHeight(f, -20);
    setFont(f);
    FontColor = 0;
    resize(160, 32);
    Hint = Lang3Q("Anzeige", "Display", "Afficheur");
    setFocusPolicy(Qt::NoFocus);
    // The cell width depends on the font, so it is measured after setFont; a resize of a hidden
    // widget does not deliver its resize event at once.
    MeasureCells();
}

TNumDisplay::~TNumDisplay() = default;

// Takes the widest digit plus 10 percent, cut to whole pixels, as the width of every cell, so
// digits keep their place while the value changes. An advance of 11 gives a cell of 12.
// Hexadecimal letters count without the extra 10 percent. Has to run again whenever the font
// changes.
void TNumDisplay::MeasureCells()
{
    const QFontMetrics m(font());
    int w = 0;
    for (char c = '0'; c <= '9'; ++c)
        w = std::max(w, int(1.1 * m.horizontalAdvance(QLatin1Char(c))));
    if (Zahlenformat.Options.Contains(TFormatOption::Hexadecimal))
        for (char c = 'A'; c <= 'F'; ++c)
            w = std::max(w, m.horizontalAdvance(QLatin1Char(c)));
    ZeichenBreite = w;
}

// Origin of the cell grid, half a cell left of the frame's inner edge. The first character goes
// one cell further right: with a frame of 2 and cells of 12, x0 is -4 and the first character
// starts at 8.
int TNumDisplay::x0() const
{
    return FrameWidth() + (-ZeichenBreite) / 2;
}

// Cell i of the grid over the full inner height. Character k of the text, counted from 0, sits in
// cell k + 1. QRect includes both corner points, so neighbouring cells share one pixel column.
QRect TNumDisplay::CellRect(int i) const
{
    const int f = FrameWidth();
    return QRect(QPoint(x0() + i * ZeichenBreite, f), QPoint(x0() + (i + 1) * ZeichenBreite, height() - f - 1));
}

// Marks the text as due without formatting it, so several values set between two repaints cost one
// formatting. A hidden display only notes that it changed. TextChanged comes last, as the hook for
// derived classes.
void TNumDisplay::UpdateText()
{
    m_textDue = true;
    if (isVisible())
        RequestRepaintChanged(*this, *this);
    else
        m_changedHidden = true;
    TextChanged();
}

// Does the postponed formatting behind the const getters and returns at once when nothing is due.
// The scaled value and the prefixed unit are refreshed only with AutoRange on; otherwise they keep
// their former content.
void TNumDisplay::FormatDue() const
{
    if (!m_textDue)
        return;
    m_textDue = false;
    if (AutoRange) {
        ScaleToPrefix(NDValue, m_skaliert, m_praefixEinheit);
        m_praefixEinheit += NDEinheit;
    }
    m_aktText = Zahlenformat.FormatValue(AutoRange ? m_skaliert : NDValue);
}

const QString& TNumDisplay::AktText() const
{
    FormatDue();
    return m_aktText;
}

double TNumDisplay::SkalierterWert() const
{
    FormatDue();
    return m_skaliert;
}

const QString& TNumDisplay::PraefixEinheit() const
{
    FormatDue();
    return m_praefixEinheit;
}

void TNumDisplay::TakeShownAsPainted()
{
    // Shown again, it paints everything: what it asks for later compares with this.
    LetzterText = AktText();
    LetzteEinheit = ShownUnit();
    m_changedHidden = false;
}

// Invalidates the smallest area that covers the difference between the text and unit shown last
// and the present ones. From "12.30" to "12.40" only the fourth character differs, so only cell 4
// is repainted.
void TNumDisplay::RepaintChanged()
{
    // A display that paints its own ground hides whatever lies below it.
    setAttribute(Qt::WA_OpaquePaintEvent, !GetBisteTransparent() && !BackgroundFromPanel);
    if (m_changedHidden) {
        TakeShownAsPainted();
        update();
        return;
    }
    const QString& text = AktText();
    const int f = FrameWidth();
    const QRect inner(QPoint(f, f), QPoint(width() - f - 1, height() - f - 1));
    QRect dirty;
    int unitFrom = x0() + 2 * ZeichenBreite;
    // Cells can be compared one by one only when both texts have the same length; otherwise the
    // unit moves as well and the whole inside is repainted.
    if (text.size() == LetzterText.size()) {
        for (int i = 0; i < text.size(); ++i)
            if (text[i] != LetzterText[i])
                dirty |= CellRect(i + 1);
        // Must match the place where Paint puts the unit, two cells after the last character: for
        // five characters that is x0 plus seven cells.
        unitFrom = x0() + (int(text.size()) + 2) * ZeichenBreite;
    } else {
        dirty = inner;
    }
    const QString unit = ShownUnit();
    if (unit != LetzteEinheit)
        dirty |= QRect(QPoint(unitFrom, f), QPoint(width() - f - 1, height() - f - 1));
    LetzterText = text;
    LetzteEinheit = unit;
    if (!dirty.isEmpty())
        update(dirty);
}

void TNumDisplay::SetNDValue(double v)
{
    NDValue = v;
    UpdateText();
}

// The remembered text and unit are spoiled on purpose, so that a later comparison in
// RepaintChanged does not take the old picture for the current one.
void TNumDisplay::SetNDUserText(const QString& text)
{
    NDUserText = text;
    LetzteEinheit = kNoUnit;
    LetzterText.clear();
    RequestRepaint(*this);
    TextChanged();
}

void TNumDisplay::SetNDEingeschaltet(bool on)
{
    if (on == NDEingeschaltet)
        return;
    NDEingeschaltet = on;
    UpdateText();
    // Switching on or off leaves the formatted text the same, so the cell comparison would find
    // nothing to repaint; the whole widget is invalidated instead.
    update();
}

void TNumDisplay::SetNDEinheit(const QString& text)
{
    // The same limit of 255 applies when the unit is written to and read from the stream.
    NDEinheit = text.left(255);
    MeasureCells();
    UpdateText();
}

void TNumDisplay::SetNDFormat(TFormatOptions options)
{
    Zahlenformat.Options = options;
    // A full repaint, since going to or from Unformatted switches Paint between its two ways of
    // drawing.
    update();
    UpdateText();
}

// Limits the count to 12 and changes only this field, not Zahlenformat.Digits; ReadElementData is
// where both counts are copied into the format.
void TNumDisplay::SetNDVorKomma(int n)
{
    NDVorKomma = std::min(n, 12);
    MeasureCells();
}

void TNumDisplay::SetNDNachKomma(int n)
{
    NDNachKomma = std::min(n, 12);
    MeasureCells();
}

void TNumDisplay::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    MeasureCells();
}

void TNumDisplay::SetBisteTransparent(bool transparent)
{
    TFP_Element::SetBisteTransparent(transparent);
}

void TNumDisplay::SetHintergrundFarbe(int32_t color)
{
    if (color == HintergrundFarbe)
        return;
    HintergrundFarbe = color;
    update();
}

void TNumDisplay::Paint(TCanvas& canvas)
{
    const int f = FrameWidth();
    const int w = width();
    const int h = height();
    if (!GetBisteTransparent() && !BackgroundFromPanel) {
        // Frame and gradient are kept as a picture: a changing value repaints only its cells.
        const TBackgroundKey key{w, h, f, HintergrundFarbe, FPState().DesignPanelColor, Color};
        // The cached picture is redrawn only when the key differs. Any further property that
        // alters the frame or the gradient has to join the key, or the old picture stays on
        // screen.
        if (!(key == m_backgroundKey)) {
            QPixmap picture(w, h);
            QPainter p(&picture);
            TCanvas c(&p);
            TFP_Element::Paint(c);
            FillGradient(c, f, f, w - f, h - f, HintergrundFarbe, ScaleColor(HintergrundFarbe, 0.92), true);
            p.end();
            m_background = picture;
            m_backgroundKey = key;
        }
        canvas.Painter()->drawPixmap(0, 0, m_background);
    } else {
        TFP_Element::Paint(canvas);
    }
    // Stands before the early return below, so the flag is cleared even when the display is
    // switched off or leaves its text to a child widget.
    if (m_changedHidden)
        TakeShownAsPainted();
    if (!NDEingeschaltet || OhneText)
        return;
    canvas.Painter()->save();
    canvas.Painter()->setClipRect(QRect(f, f, w - 2 * f, h - 2 * f), Qt::IntersectClip);
    canvas.Font = font();
    canvas.FontColor = FontColor;
    canvas.TransparentText = true;
    const int y = f + h / 10 - 2;
    const bool unformatted = Zahlenformat.Options.Contains(TFormatOption::Unformatted);
    // Free text is placed as one string. With a width of 160, a frame of 2, a text width of 60 and
    // an "I" of 5, it starts at 50 centred, 7 on the left and 93 on the right.
    if (TextModus || unformatted) {
        const QString text = unformatted ? Zahlenformat.FormatText(NDUserText) : NDUserText;
        const int iw = canvas.TextWidth(QStringLiteral("I"));
        const int tw = canvas.TextWidth(text);
        int x = w / 2 - tw / 2;
        if (Alignment == Left)
            x = iw + f;
        else if (Alignment == Right)
            x = w - f - tw - iw;
        canvas.TextOut(x, y, text);
    } else {
        int x = x0();
        const QRect clip = canvas.ClipRect();
        for (const QChar c : AktText()) {
            // Advances before the clip test, so skipped characters still count and x ends on the
            // last character, from which the unit's place is derived.
            x += ZeichenBreite;
            if (x + 2 * ZeichenBreite < clip.left() || x - ZeichenBreite > clip.right())
                continue;  // only the cells to repaint
            // A separator takes a full cell like a digit but is drawn a quarter of a cell further
            // right.
            const bool separator = c == QLatin1Char(',') || c == QLatin1Char('.');
            canvas.Painter()->drawImage(separator ? x + ZeichenBreite / 4 : x, y,
                                        CharacterPicture(canvas.Font, canvas.FontColor, c));
        }
        // The unit when it is to be painted (a changed value repaints only its cells).
        if (x + ZeichenBreite < clip.right())
            canvas.TextOut(x + 2 * ZeichenBreite, y, ShownUnit());
    }
    canvas.Painter()->restore();
}

// The order and width of these fields are the stream format; ReadElementData has to read them in
// exactly this sequence, and derived classes append theirs after it.
void TNumDisplay::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    const QFont f = font();
    WriteFontRecord(writer, f);
    writer.WriteRawInt32(FontColor);
    writer.WriteRawInt32(HintergrundFarbe);
    writer.WriteRawByte(AutoRange ? 1 : 0);
    writer.WriteRawShortString(NDEinheit, 255);
    writer.WriteRawByte(Zahlenformat.Options.ToByte());
    // The digit counts of their own; the format's follow in its record.
    writer.WriteRawInt16(int16_t(NDVorKomma));
    writer.WriteRawInt16(int16_t(NDNachKomma));
    writer.WriteRawInt16(int16_t(width()));
    writer.WriteRawInt16(int16_t(height()));
    Zahlenformat.WriteData(writer);
    writer.WriteInteger(Alignment);
}

void TNumDisplay::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    setFont(ReadFontRecord(reader, font()));
    // A negative stored colour is ignored and the present one kept; the same holds for the
    // background.
    const int32_t fontColor = reader.ReadRawInt32();
    if (fontColor >= 0)
        FontColor = fontColor;
    const int32_t background = reader.ReadRawInt32();
    if (background >= 0)
        SetHintergrundFarbe(background);
    AutoRange = reader.ReadRawByte() != 0;
    const QString unit = reader.ReadRawShortString(255);
    Zahlenformat.Options = TFormatOptions::FromByte(reader.ReadRawByte());
    NDVorKomma = reader.ReadRawInt16();
    NDNachKomma = reader.ReadRawInt16();
    // Gives the format its digit counts for streams older than kPrintSettings, which carry no
    // format record. In newer ones that record is read afterwards.
    Zahlenformat.Digits = NDVorKomma;
    Zahlenformat.Decimals = NDNachKomma;
    const int w = std::max<int>(reader.ReadRawInt16(), 0);
    const int h = std::max<int>(reader.ReadRawInt16(), 0);
    if (version >= FormatVersion::kPrintSettings) {
        Zahlenformat.ReadData(reader);
        const int32_t a = reader.ReadInteger();
        Alignment = a >= Left && a <= Center ? TAlignment(a) : Center;
    }
    MeasureCells();
    // The unit is applied only now because SetNDEinheit also marks the text as due, which should
    // happen with the format complete.
    SetNDEinheit(unit);
    resize(w, h);
}

// Adds the rows for numeric displays. The caller owns `unit` and must keep it alive until
// FinishDialog has run, while the format and AutoRange are bound directly to the members.
void TNumDisplay::AddFormatRows(QString& unit)
{
    TPropScrollbox& sheet = *Default_Dlg().PropScrollbox;
    sheet.AddCaptionProp(Tr("Anzeige"));
    sheet.AddFormatProp(Tr("Format"), Zahlenformat);
    sheet.AddEditProp(Tr("Einheit"), unit, 10, 64);
    sheet.AddCheckProp(QStringLiteral("AutoRange"), AutoRange);
}

int TNumDisplay::FinishDialog(int helpContext, QString& unit)
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, helpContext);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    sheet.AddCaptionProp(Tr("Optionen"));
    sheet.AddEditProp(Tr("Hinweistext"), Hint, 0, 190);
    if (userEdit)
        sheet.AddCheckProp(Tr("Zur Laufzeit einstellbar"), LaufzeitEinstellbar);
    const int result = dlg.Execute();
    // Runs whatever the result. Through UpdateText it also makes the text due again after the
    // format or AutoRange rows were edited.
    SetNDEinheit(unit);
    return result;
}

int TNumDisplay::EditProperties()
{
    TPropScrollbox& sheet = *Default_Dlg().PropScrollbox;
    sheet.AddCaptionProp(Tr("Farbe"));
    int32_t fontColor = FontColor;
    sheet.AddColorProp(Tr("Text"), fontColor);
    int32_t background = HintergrundFarbe;
    const bool ownBackground = !GetBisteTransparent() && !BackgroundFromPanel;
    if (ownBackground)
        sheet.AddColorProp(Tr("Hintergrund"), background);
    sheet.AddCaptionProp(Tr("Schriftart"));
    QFont f = font();
    sheet.AddFontNameProp(Tr("Schriftart"), f);
    sheet.AddFontStyleProp(Tr("Stil"), f);
    // Row order of the list: left, centre, right.
    static constexpr TAlignment kOrder[] = {Left, Center, Right};
    // Translates the alignment to its row in the list; kOrder translates it back after the dialog,
    // with the index clamped to 0..2.
    int32_t alignment = Alignment == Left ? 0 : Alignment == Center ? 1 : 2;
    if (TextModus)
        sheet.AddComboProp(Tr("Ausrichtung"), alignment, {Tr("Links"), Tr("Mitte"), Tr("Rechts")}, 80);
    QString unit = NDEinheit;
    if (!TextModus)
        AddFormatRows(unit);
    // TTDisplay is tested first because it also has TextModus set and would otherwise get the
    // general text help.
    const int help = ClassName() == QLatin1String("TTDisplay") ? 18042 : TextModus ? 18035 : 18030;
    const int result = FinishDialog(help, unit);
    if (result == 1) {
        FontColor = fontColor;
        if (ownBackground)
            SetHintergrundFarbe(background);
        setFont(f);
        MeasureCells();
        Alignment = kOrder[std::clamp(alignment, 0, 2)];
        // A new font or colour leaves the text itself equal, so the remembered text is cleared to
        // stop the comparison from finding no change.
        LetzterText.clear();
        UpdateText();
    }
    update();
    return result;
}

// --- LED display ------------------------------------------------------------------------------

TLEDDisplay::TLEDDisplay(QWidget* owner)
    : TNumDisplay(owner)
{
    Zahlenformat.Digits = 4;
    SetInitialText(QStringLiteral(" 0,000"));
    // Keeps TNumDisplay::Paint from drawing characters; it still paints the background, and the
    // label above it shows the text.
    OhneText = true;
    LedLabel = new TWLXLEDLabel(this);
    LedLabel->SetTransparent(true);
    LedLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    LedLabel->Bevel().SetBorderInnerWidth(3);
    LedLabel->Bevel().SetBorderColor(0);
    LedLabel->LED().SetActiveColor(0xFFFFFF);
    LedLabel->LED().SetInActiveColor(0x808080);
    LedLabel->LED().SetVertsize(5);
    LedLabel->LED().SetHorzsize(8);
    LedLabel->setGeometry(rect());
    UpdateCaption();
}

QString TLEDDisplay::LedText() const
{
    QString text = Zahlenformat.Options.Contains(TFormatOption::Unformatted) ? Zahlenformat.FormatText(NDUserText)
                                                                             : AktText();
    if (AutoRange) {
        text += QLatin1Char(' ') + PraefixEinheit();
        // Equal lengths mean that no prefix was added. The extra blank keeps the caption length
        // steady when the range changes: "V " takes as many places as "kV".
        if (PraefixEinheit().size() == NDEinheit.size())
            text += QLatin1Char(' ');
    } else {
        text += QLatin1Char(' ') + NDEinheit;
    }
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    // Switched off, the caption keeps its length but consists of blanks, so no character is lit.
    if (!NDEingeschaltet)
        text.fill(QLatin1Char(' '));
    return text;
}

// Only sets a flag; the caption is built in UpdateCaption, once for any number of changes before
// the next repaint.
void TLEDDisplay::TextChanged()
{
    m_captionDue = true;
}

void TLEDDisplay::UpdateCaption()
{
    if (!m_captionDue || !LedLabel)
        return;
    m_captionDue = false;
    LedLabel->SetCaption(LedText());
}

void TLEDDisplay::RepaintChanged()
{
    TNumDisplay::RepaintChanged();
    UpdateCaption();
}

// Also catches changes made while hidden, for which UpdateText requests no repaint.
void TLEDDisplay::Paint(TCanvas& canvas)
{
    TNumDisplay::Paint(canvas);
    UpdateCaption();
}

void TLEDDisplay::resizeEvent(QResizeEvent* event)
{
    TNumDisplay::resizeEvent(event);
    if (LedLabel)
        LedLabel->setGeometry(rect());
}

void TLEDDisplay::SetBisteTransparent(bool transparent)
{
    if (LedLabel)
        LedLabel->SetTransparent(transparent);
    TNumDisplay::SetBisteTransparent(transparent);
}

// The label and its border are adjusted before the base call and independently of it, since the
// base returns early when its own colour is already the same.
void TLEDDisplay::SetHintergrundFarbe(int32_t color)
{
    if (LedLabel) {
        if (LedLabel->Color() != color)
            LedLabel->SetColor(color);
        if (LedLabel->Bevel().BorderColor() != color)
            LedLabel->Bevel().SetBorderColor(color);
    }
    TNumDisplay::SetHintergrundFarbe(color);
}

void TLEDDisplay::WriteElementData(TWriter& writer)
{
    TNumDisplay::WriteElementData(writer);
    writer.WriteInteger(LedLabel->LED().Thickness());
    writer.WriteInteger(LedLabel->LED().Vertsize());
    writer.WriteInteger(LedLabel->LED().Horzsize());
    writer.WriteInteger(LedLabel->LED().InActiveColor());
}

// Reads the four LED values in the order WriteElementData wrote them, after the base part.
void TLEDDisplay::ReadElementData(TReader& reader, uint8_t version)
{
    TNumDisplay::ReadElementData(reader, version);
    LedLabel->LED().SetThickness(reader.ReadInteger());
    LedLabel->LED().SetVertsize(reader.ReadInteger());
    LedLabel->LED().SetHorzsize(reader.ReadInteger());
    LedLabel->LED().SetInActiveColor(reader.ReadInteger());
    // Set explicitly because the base has just resized the element, and a hidden widget gets its
    // resize event only when it is shown.
    LedLabel->setGeometry(rect());
    TextChanged();
    UpdateCaption();
}

int TLEDDisplay::EditProperties()
{
    TPropScrollbox& sheet = *Default_Dlg().PropScrollbox;
    sheet.AddCaptionProp(Tr("Farbe"));
    int32_t inactive = LedLabel->LED().InActiveColor();
    sheet.AddColorProp(Tr("Inaktive Segmente"), inactive);
    int32_t background = HintergrundFarbe;
    const bool ownBackground = !GetBisteTransparent() && !BackgroundFromPanel;
    if (ownBackground)
        sheet.AddColorProp(Tr("Hintergrund"), background);
    sheet.AddCaptionProp(QStringLiteral("LED"));
    int32_t vert = LedLabel->LED().Vertsize();
    int32_t horz = LedLabel->LED().Horzsize();
    int32_t thick = LedLabel->LED().Thickness();
    sheet.AddSpinProp(Tr("Höhe"), vert, 1, 255, 64);
    sheet.AddSpinProp(Tr("Breite"), horz, 1, 255, 64);
    sheet.AddSpinProp(Tr("Dicke"), thick, 1, 255, 64);
    QString unit = NDEinheit;
    AddFormatRows(unit);
    const int result = FinishDialog(18044, unit);
    // The LED values were edited in local copies, so any other result leaves the label's segments
    // and colours as they were.
    if (result == 1) {
        LedLabel->LED().SetInActiveColor(inactive);
        LedLabel->LED().SetVertsize(vert);
        LedLabel->LED().SetHorzsize(horz);
        LedLabel->LED().SetThickness(thick);
        if (ownBackground)
            SetHintergrundFarbe(background);
        TextChanged();
        UpdateCaption();
    }
    update();
    return result;
}

// --- Text display -----------------------------------------------------------------------------

TTDisplay::TTDisplay(QWidget* owner)
    : TNumDisplay(owner)
{
    // Makes Paint draw NDUserText by Alignment instead of digit cells, and makes the dialog offer
    // the alignment row in place of the format rows.
    TextModus = true;
    SetNDUserText(Translate(QStringLiteral("Text")));
}
