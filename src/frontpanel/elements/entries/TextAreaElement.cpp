/*
 * Runs the text area that a derived element hands over with SetArea: its colours, font, place,
 * clearing and reading back. SetArea has to come first, because clearing, reading the lines, the
 * stream methods and the dialog use the area without a check. The two colours are kept in the
 * element and reach the area through ApplyAreaColors, while the font is kept in the area alone.
 */
#include "frontpanel/elements/entries/TextAreaElement.h"

#include "core/model/Translator.h"
#include "frontpanel/ElementRows.h"
#include "platform/Colors.h"
#include "platform/FontStyle.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace {
constexpr int kTextAreaHotkeys = 5;
} // namespace

TTextAreaElement::TTextAreaElement(QWidget* owner)
    : TFP_Element(owner)
{
    ActionNames = {QStringLiteral(" ---"), QStringLiteral("= CLR")};
}

void TTextAreaElement::SetArea(QPlainTextEdit* area)
{
    m_area = area;
    m_area->setFrameShape(QFrame::NoFrame);
    // Qt delivers the mouse events of a QPlainTextEdit to its viewport, so the filter has to sit
    // there and not on the area.
    m_area->viewport()->installEventFilter(this);
    // ClearText is virtual, so the hotkey also runs a derived class's own clearing.
    AddActionHotkeys(*this, kTextAreaHotkeys, [this](int32_t action) {
        if (action == 1)
            ClearText();
    });
    ApplyAreaColors();
}

void TTextAreaElement::SetAreaFontColor(int32_t colour)
{
    m_fontColor = colour;
    ApplyAreaColors();
}

void TTextAreaElement::ClearText()
{
    if (!m_area->document()->isEmpty())
        m_area->clear();
}

// Pending text is brought in first. Blocks "AB", "CD" marked kLineGoesOn and "EF" give the lines
// "ABCD" and "EF". A marked first block still starts a line, and an empty area gives one empty
// line.
QStringList TTextAreaElement::Lines() const
{
    ApplyPending();
    QStringList lines;
    for (QTextBlock block = m_area->document()->begin(); block.isValid(); block = block.next()) {
        if (block.userState() == kLineGoesOn && !lines.isEmpty())
            lines.back() += block.text();
        else
            lines << block.text();
    }
    return lines;
}

QString TTextAreaElement::Text() const
{
    return Lines().join(u'\n');
}

void TTextAreaElement::ApplyAreaColors()
{
    // A background set before SetArea is not lost: SetArea calls this again.
    if (!m_area)
        return;
    QPalette pal = m_area->palette();
    pal.setColor(QPalette::Base, TColorToQColor(HintergrundFarbe));
    pal.setColor(QPalette::Text, TColorToQColor(m_fontColor));
    m_area->setPalette(pal);
}

void TTextAreaElement::SetHintergrundFarbe(int32_t color)
{
    // Compared before the base class takes the colour; afterwards the two could no longer differ.
    const bool changed = color != HintergrundFarbe;
    TFP_Element::SetHintergrundFarbe(color);
    if (changed)
        ApplyAreaColors();
}

void TTextAreaElement::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    const int f = FrameWidth();
    // The area fills what the frame leaves: 128 x 32 with a frame of 2 gives 124 x 28 at (2, 2).
    // An element smaller than its frame gets an area of size 0, not a negative one.
    if (m_area)
        m_area->setGeometry(f, f, std::max(0, width() - 2 * f), std::max(0, height() - 2 * f));
}

bool TTextAreaElement::eventFilter(QObject* watched, QEvent* event)
{
    if (m_area && watched == m_area->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        DblClickEdit();
        // The event ends here, so a double click does not also select a word in the area.
        return true;
    }
    return TFP_Element::eventFilter(watched, event);
}

// ReadElementData takes the fields in this same order and width; a change to one needs the same
// change in the other.
void TTextAreaElement::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    writer.WriteInteger(width());
    writer.WriteInteger(height());
    const QFont font = m_area->font();
    writer.WriteString(font.family());
    writer.WriteInteger(int16_t(FontHeightOf(font)));
    writer.WriteRawByte(FontStyleBits(font));
    writer.WriteRawInt32(m_fontColor);
    writer.WriteRawInt32(HintergrundFarbe);
}

void TTextAreaElement::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    const int w = std::max(0, reader.ReadInteger());
    const int h = std::max(0, reader.ReadInteger());
    resize(w, h);
    // Starts from the present font, so an empty family or a height of 0 in the stream keeps that
    // part as it is.
    QFont font = m_area->font();
    const QString family = reader.ReadString();
    if (!family.isEmpty())
        font.setFamily(family);
    const int16_t height = int16_t(reader.ReadInteger());
    if (height != 0)
        SetFontHeight(font, height);
    SetFontStyleBits(font, reader.ReadRawByte());
    m_area->setFont(font);
    // System colours (negative) are kept out.
    const int32_t fontColor = reader.ReadRawInt32();
    // Both colours are read before either is tested, so a rejected one still moves the stream on.
    const int32_t areaColor = reader.ReadRawInt32();
    if (fontColor >= 0)
        SetAreaFontColor(fontColor);
    if (areaColor >= 0)
        SetHintergrundFarbe(areaColor);
    ApplyAreaColors();  // the common data may have set the background without the area
    update();
}

int TTextAreaElement::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, 0);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    sheet.AddCaptionProp(Translate(QStringLiteral("Farbe")));
    int32_t colour = m_fontColor;
    sheet.AddColorProp(Translate(QStringLiteral("Text")), colour);
    int32_t background = HintergrundFarbe;
    const bool ownBackground = AddBackgroundRow(*this, sheet, background);
    sheet.AddCaptionProp(Translate(QStringLiteral("Schriftart")));
    QFont font = m_area->font();
    sheet.AddFontNameProp(Translate(QStringLiteral("Schriftart")), font);
    sheet.AddFontStyleProp(Translate(QStringLiteral("Stil")), font);
    AddHotkeyAndOptionRows(*this, sheet, ActionNames);
    const int result = dlg.Execute();
    // The colour and font rows work on copies, which reach the element on OK; the background is
    // taken over only if its row was added.
    if (result == 1) {
        SetAreaFontColor(colour);
        m_area->setFont(font);
        if (ownBackground)
            SetHintergrundFarbe(background);
        update();
    }
    return result;
}
