/*
 * Shows a whole number as a row of digit cells and steps, loads or restores it. TCounter is the
 * element on the panel; the count, the preset and the digit colour live in its child strip,
 * TZiffern, which paints them. Changes of the count go through SetCZaehlerstand, which wraps the
 * value and then tells the strip. The strip postpones both the text and the repaint, and later
 * compares the new text with the one last asked for. The width follows from height, font and digit
 * count, so each change of these has to end in FitWidth.
 */
#include "frontpanel/elements/indicators/Counter.h"

#include "core/model/FormatVersion.h"
#include "frontpanel/elements/PanelRepaint.h"
#include "core/model/Translator.h"
#include "frontpanel/ElementRows.h"
#include "platform/Canvas.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "ui/Hotkey.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/WidgetHelpers.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr int kHotkeys = 10;

// Ten to the power of digits, less one: 4 digits give 10000 - 1 = 9999. The 1 to 8 digits that
// SetCStellen lets through stay far below the int32_t limit.
int32_t LargestOf(int digits)
{
    int32_t m = 1;
    for (int i = 0; i < digits; ++i)
        m *= 10;
    return m - 1;
}

} // namespace

TZiffern::TZiffern(QWidget* owner)
    : QWidget(owner)
{
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    setFont(f);
}

int TZiffern::CellLeft(int i) const
{
    // Each edge is rounded from the whole width, not added up from a rounded cell width, so
    // rounding errors do not pile up and the last cell ends at the strip's edge. A width of 50
    // with 3 cells gives the edges 0, 17, 33 and 50.
    return int(RoundHalfEven(double(width()) / Stellen * i));
}

void TZiffern::CountChanged()
{
    m_textDue = true;
    m_textDigits = Stellen;
    // A hidden strip asks for no repaint. The flag makes the next paint or tick take the text of
    // that moment as the new basis for comparing.
    if (isVisible())
        RequestRepaintChanged(*this, *this);
    else
        m_changedHidden = true;
}

const QString& TZiffern::ZiffernText() const
{
    if (m_textDue) {
        m_textDue = false;
        // Padding never shortens: 42 with 4 digits becomes "0042", while a number longer than the
        // digit count keeps all its digits.
        m_text = QString::number(Zaehlerstand).rightJustified(m_textDigits, QLatin1Char('0')).left(255);
    }
    return m_text;
}

void TZiffern::TakeShownAsPainted()
{
    m_painted = ZiffernText();
    m_changedHidden = false;
}

void TZiffern::RepaintChanged()
{
    if (m_changedHidden) {
        TakeShownAsPainted();
        update();
        return;
    }
    const QString& text = ZiffernText();
    // More digits without a new count leave the old, shorter text in place: "0042" with 6 cells.
    // Comparing cell by cell would then read past its end, so the whole strip is repainted.
    if (m_painted.size() < Stellen || text.size() < Stellen) {
        update();
    } else {
        // Cells compare right-aligned, as they are painted.
        const QString shown = text.right(Stellen);
        const QString before = m_painted.right(Stellen);
        // Going from "0199" to "0200" marks cells 1 to 3 and leaves cell 0 alone. The rectangle
        // includes the column at the next cell's left edge, and so the separator just before it.
        QRect dirty;
        for (int i = 0; i < Stellen; ++i)
            if (shown[i] != before[i])
                dirty |= QRect(QPoint(CellLeft(i), 0), QPoint(CellLeft(i + 1), height()));
        if (!dirty.isEmpty())
            update(dirty);
    }
    m_painted = text;
}

void TZiffern::SetDurchsichtig(bool transparent)
{
    Durchsichtig = transparent;
    // Opaque cells hide the counter's ground: Qt need not paint it below them.
    setAttribute(Qt::WA_OpaquePaintEvent, !transparent);
}

void TZiffern::paintEvent(QPaintEvent* event)
{
    // Painting after a hidden change shows the current count, so later ticks must compare with
    // that text.
    if (m_changedHidden)
        TakeShownAsPainted();
    QPainter painter(this);
    painter.setClipRect(event->rect());  // the cells outside it are skipped
    TCanvas canvas(&painter);
    // The cast relies on the strip's parent being a TFP_Element; TCounter passes itself when it
    // creates the strip.
    auto* owner = static_cast<TFP_Element*>(parentWidget());
    canvas.Font = font();
    canvas.SetFontHeight(height());
    canvas.FontColor = ZiffernFarbe;
    canvas.Brush = TCanvasBrush{owner->HintergrundFarbe, Durchsichtig ? Qt::NoBrush : Qt::SolidPattern};
    canvas.Pen = TCanvasPen{owner->HintergrundFarbe, 1, Qt::SolidLine, TPenMode::Copy};
    canvas.TransparentText = true;
    const QString digits = QString::number(Zaehlerstand);
    const int h = height();
    const QRect clip = canvas.ClipRect();
    for (int i = 0; i < Stellen; ++i) {
        const int x0 = CellLeft(i);
        const int x1 = CellLeft(i + 1);
        // One pixel of slack on both sides keeps a cell whose separator, drawn one pixel left of
        // it, falls into the clip.
        if (x1 < clip.left() - 1 || x0 > clip.right() + 1)
            continue;  // only the cells to repaint
        if (!Durchsichtig)
            canvas.FillRect(x0, 0, x1, h);
        // The digit is looked up from the right end. With a count of 42 in 4 cells, cell 2 gets
        // index 0, the "4", and cell 0 gets index -2, which stands for a leading zero.
        const int fromRight = Stellen - 1 - i;
        const int at = int(digits.size()) - 1 - fromRight;
        canvas.Painter()->drawImage(x0 + 1, 0, CharacterPicture(canvas.Font, ZiffernFarbe,
                                                               at >= 0 ? digits[at] : QLatin1Char('0')));
        if (!Durchsichtig && i > 0) {
            canvas.Pen = TCanvasPen{owner->Color, 1, Qt::SolidLine, TPenMode::Copy};
            canvas.MoveTo(x0 - 1, 0);
            canvas.LineTo(x0 - 1, h);
        }
    }
}

TCounter::TCounter(QWidget* owner)
    : TFP_Element(owner)
{
    BevelOuter = bvLowered;
    BevelInner = bvLowered;
    Ziffern = new TZiffern(this);
    Ziffern->setAttribute(Qt::WA_TransparentForMouseEvents);
    Ziffern->SetDurchsichtig(false);
    SetHintergrundFarbe(0);
    Hint = Lang3Q("Zähler", "Counter", "Compteur");
    // The action number is also the index into ActionNames, so that list and the cases in
    // HotkeyAction must keep the same order.
    AddActionHotkeys(*this, kHotkeys, [this](int32_t action) { HotkeyAction(action); });
    ActionNames = {QStringLiteral(" ---"), QStringLiteral("= NUL"), QStringLiteral("= RST"),
                   QStringLiteral("= INC"), QStringLiteral("= DEC")};
    resize(width(), 32);
    // Qt holds back the resize event of a widget not yet shown, so the width is fitted here
    // directly.
    FitWidth();
    Ziffern->CountChanged();
}

void TCounter::SetCZaehlerstand(int32_t v)
{
    if (v == Ziffern->Zaehlerstand)
        return;
    // With 4 digits 10000 becomes 0 and -1 becomes 9999. Values far outside wrap the same way, not
    // by remainder: 12345 also gives 0.
    const int32_t m = LargestOf(Ziffern->Stellen);
    if (v > m)
        v = 0;
    if (v < 0)
        v = m;
    Ziffern->Zaehlerstand = v;
    Ziffern->CountChanged();
}

void TCounter::SetCStellen(int n)
{
    Ziffern->Stellen = int16_t(std::clamp(n, 1, 8));
    SetCZaehlerstand(GetCZaehlerstand());
    FitWidth();
    Ziffern->update();
}

void TCounter::HotkeyAction(int32_t action)
{
    switch (action) {
    case 1: SetCZaehlerstand(0); break;
    case 2: SetCZaehlerstand(Ziffern->Vorgabe); break;
    case 3: Increment(); break;
    case 4: Decrement(); break;
    default: break;
    }
}

void TCounter::FitWidth()
{
    const int f = FrameWidth();
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    SetFontHeight(font, std::max(1, height() - 2 * f));
    const int w = (QFontMetrics(font).horizontalAdvance(QLatin1Char('5')) + 2) * Ziffern->Stellen + 2 * f - 1;
    // Resizing leads back here through resizeEvent. The height stays the same, so the second pass
    // finds the same width and the recursion ends.
    if (w != width())
        resize(w, height());
    Ziffern->setGeometry(rect().adjusted(f, f, -f, -f));
}

void TCounter::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    FitWidth();
}

void TCounter::ApplyStartValue()
{
    SetCZaehlerstand(Ziffern->Vorgabe);
}

void TCounter::SaveSettings(TIniFile& ini, const QString& path)
{
    ini.WriteInteger(path + QLatin1Char('.') + ElementName, QStringLiteral("Count"), GetCZaehlerstand());
}

bool TCounter::LoadSettings(TIniFile& ini, const QString& path, bool checkOnly)
{
    const QString section = path + QLatin1Char('.') + ElementName;
    // A check only reports whether a count is stored and leaves the counter as it is.
    if (checkOnly)
        return ini.ValueExists(section, QStringLiteral("Count"));
    SetCZaehlerstand(ini.ReadInteger(section, QStringLiteral("Count"), Ziffern->Vorgabe));
    Ziffern->update();
    return true;
}

void TCounter::SetBisteTransparent(bool transparent)
{
    TFP_Element::SetBisteTransparent(transparent);
    // Ziffern is null until the constructor has made the strip.
    if (Ziffern)
        Ziffern->SetDurchsichtig(transparent);
}

void TCounter::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    // ReadElementData must read in this same order, height before width. The current count is not
    // part of the record; loading starts from the preset.
    writer.WriteRawInt16(Ziffern->Stellen);
    writer.WriteRawInt32(Ziffern->Vorgabe);
    writer.WriteRawInt16(int16_t(height()));
    writer.WriteRawInt16(int16_t(width()));
    writer.WriteInteger(Ziffern->ZiffernFarbe);
}

void TCounter::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    const int digits = reader.ReadRawInt16();
    Ziffern->Vorgabe = reader.ReadRawInt32();
    SetCStellen(digits);
    SetCZaehlerstand(Ziffern->Vorgabe);
    const int h = std::max<int>(reader.ReadRawInt16(), 0);
    const int w = std::max<int>(reader.ReadRawInt16(), 0);
    resize(w, h);
    // Older data holds no colour here, so reading one would eat into whatever follows; white is
    // used instead.
    Ziffern->ZiffernFarbe = version >= FormatVersion::kPrintSettings ? reader.ReadInteger() : 0xFFFFFF;
    FitWidth();
}

int TCounter::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, 18050);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    int32_t digits = Ziffern->Stellen;
    sheet.AddSpinProp(Tr("Stellen"), digits, 1, 8, 64);
    QString preset = QString::number(Ziffern->Vorgabe);
    sheet.AddEditProp(Tr("Vorgabe"), preset, 8, 64);
    int32_t colour = Ziffern->ZiffernFarbe;
    sheet.AddColorProp(Tr("Farbe"), colour);
    int32_t background = HintergrundFarbe;
    if (!BackgroundFromPanel)
        sheet.AddColorProp(Tr("Hintergrund"), background);
    AddHotkeyRows(*this, sheet, ActionNames);
    AddOptionRows(*this, sheet, nullptr);
    const int result = dlg.Execute();
    if (result == 1) {
        Ziffern->ZiffernFarbe = colour;
        if (!BackgroundFromPanel)
            SetHintergrundFarbe(background);
        bool ok = false;
        // Text that is not a whole number leaves the preset unchanged.
        const int32_t value = preset.trimmed().toInt(&ok);
        if (ok)
            Ziffern->Vorgabe = value;
        SetCStellen(digits);
        if (userEdit)
            SetCZaehlerstand(Ziffern->Vorgabe);
        // Up one and down one again: redraws the strip, and a count above the new largest
        // value wraps to 0 and from there to the largest value.
        SetCZaehlerstand(GetCZaehlerstand() + 1);
        SetCZaehlerstand(GetCZaehlerstand() - 1);
        Ziffern->update();
    }
    return result;
}
