/*
 * Runs a one-line entry whose text counts only once it is accepted. Key, focus and mouse events
 * reach TEntryEdit first, which hands Enter, text-changing keys, leaving and the double click to
 * its TEntryField; the derived class does the accepting in AcceptInput. The state that ties this
 * together is m_editing: a text change sets it and recolours the edit, and ShowAccepted clears it
 * and restores the colours. Stream, dialog and web form use the same fields, with the start value
 * left to the derived class through virtual calls.
 */
#include "frontpanel/elements/entries/EntryField.h"

#include "core/model/FormatVersion.h"
#include "core/model/Translator.h"
#include "frontpanel/ElementRows.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/Colors.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "widgets/SpeedButton.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace {

constexpr int kButtonWidth = 17;

// The accept button's picture: a return arrow on the glyph key colour.
QImage ReturnGlyph()
{
    QImage glyph(11, 9, QImage::Format_RGB32);
    glyph.fill(QColor(255, 0, 255));
    QPainter p(&glyph);
    p.setPen(QColor(0, 0, 0));
    p.drawLine(9, 0, 9, 5);
    p.drawLine(2, 5, 9, 5);
    p.setBrush(QColor(0, 0, 0));
    p.drawPolygon(QPolygon({QPoint(0, 5), QPoint(3, 2), QPoint(3, 8)}));
    return glyph;
}

} // namespace

// --- The edit --------------------------------------------------------------------------------

TEntryEdit::TEntryEdit(TEntryField* owner)
    : TWLXEdit(owner)
    , m_owner(owner)
{
}

void TEntryEdit::keyPressEvent(QKeyEvent* event)
{
    // The owner is null after Detach; the edit then acts as a plain TWLXEdit.
    if (!m_owner) {
        TWLXEdit::keyPressEvent(event);
        return;
    }
    // Enter ends here: the base class does not see it, and accepting the event keeps it from going
    // on to the parent widget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_owner->AcceptInput();
        event->accept();
        return;
    }
    // Keys that only move the caret or are modifiers leave an accepted value alone.
    if (!event->text().isEmpty() || event->key() == Qt::Key_Delete)
        m_owner->EditKeyDown();
    // Has to come after EditKeyDown: when the owner empties the text there, this key's character
    // becomes the first of the new text.
    TWLXEdit::keyPressEvent(event);
}

void TEntryEdit::focusInEvent(QFocusEvent* event)
{
    TWLXEdit::focusInEvent(event);
    // Set after the base handler, so that a selection made there when the focus arrives is dropped
    // too.
    SetSelLength(0);
}

void TEntryEdit::focusOutEvent(QFocusEvent* event)
{
    TWLXEdit::focusOutEvent(event);
    // Another window taking the focus is no leaving of the edit.
    if (m_owner && event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        m_owner->EditLeft();
}

void TEntryEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    TWLXEdit::mouseDoubleClickEvent(event);
    // Taken here: passed on to the element, it would open the same dialog a second time.
    event->accept();
    if (m_owner)
        m_owner->DblClickEdit();
}

// --- The element -----------------------------------------------------------------------------

TEntryField::TEntryField(QWidget* owner)
    : TFP_Element(owner)
{
    BevelOuter = bvLowered;
    BevelWidth = 1;
    BorderWidth = 0;
    Edit = new TEntryEdit(this);
    Edit->Bevel().SetMode(TWLXBevelMode::bmCustom);
    QFont font(QStringLiteral("Arial"));
    Edit->setFont(font);
    Edit->OnChange = [this](void*) { EditTextChanged(); };
    AcceptButton = new TWLXSpeedButton(this);
    AcceptButton->SetGlyph(ReturnGlyph());
    AcceptButton->ButtonLayout().SetAlignment(TWLXAlignment::agBottomCenter);
    AcceptButton->ButtonLayout().SetSpacing(0);
    // A click must not take the focus from the edit; otherwise leaving the edit would accept the
    // entry and the click would accept it a second time.
    AcceptButton->setFocusPolicy(Qt::NoFocus);
    connect(AcceptButton, &QToolButton::clicked, this, [this] { AcceptInput(); });
    HintergrundFarbe = -1;  // so that the first colour reaches the edit
    SetHintergrundFarbe(0);
    ApplyEditColors(HintergrundFarbe, ZeichenFarbe);
}

TEntryField::~TEntryField()
{
    // The edit loses the focus while it goes: no value is announced any more.
    OnSetWert = nullptr;
    Edit->OnChange = nullptr;
    // The derived part is already destroyed here and AcceptInput is pure virtual in this class, so
    // a late focus event must find no owner to call.
    Edit->Detach();
}

QString TEntryField::EditText() const
{
    return Edit->Text();
}

void TEntryField::SetEditText(const QString& text)
{
    Edit->SetText(text);
}

void TEntryField::FireSetWert()
{
    if (OnSetWert)
        OnSetWert();
}

// Colours only the edit; the stored HintergrundFarbe and ZeichenFarbe stay as they are, which is
// how ShowAccepted can return to them.
void TEntryField::ApplyEditColors(int32_t background, int32_t text)
{
    Edit->SetColor(background);
    QPalette pal = Edit->palette();
    pal.setColor(QPalette::Text, TColorToQColor(text));
    Edit->setPalette(pal);
    Edit->update();
}

void TEntryField::ShowAccepted()
{
    m_editing = false;
    ApplyEditColors(HintergrundFarbe, ZeichenFarbe);
    update();
}

void TEntryField::EditTextChanged()
{
    m_editing = true;
    // The complement also sets the top byte, so the mask cuts it back to 24 bits. The default text
    // colour 0xFFFF00 gives 0x0000FF, red behind cyan text.
    ApplyEditColors(~ZeichenFarbe & 0xFFFFFF, ZeichenFarbe);
}

// Accepts even when the text was not changed, so merely passing through the edit announces the
// value again.
void TEntryField::EditLeft()
{
    AcceptInput();
}

void TEntryField::resizeEvent(QResizeEvent* event)
{
    // At 96 by 21 with a frame of 1, the edit is 15 high and 75 wide at (2, 3), and the button is
    // 17 by 19 at (78, 1), which leaves one pixel between them. The clamps to 0 keep a very small
    // element from producing negative sizes.
    const int f = FrameWidth();
    const int editHeight = std::max(0, height() - 6);
    Edit->setGeometry(f + 1, (height() - editHeight) / 2, std::max(0, width() - 21), editHeight);
    AcceptButton->setGeometry(width() - f - kButtonWidth, f, kButtonWidth, std::max(0, height() - 2 * f));
    TFP_Element::resizeEvent(event);
    QFont font = Edit->font();
    // The font follows the height: an edit 15 high gets 11 pixels. Qt takes only pixel sizes above
    // 0, hence the lower limit.
    font.setPixelSize(std::max(1, editHeight - 4));
    Edit->setFont(font);
}

void TEntryField::SetHintergrundFarbe(int32_t color)
{
    // An entry not yet accepted keeps its colours until it is accepted.
    if (!m_editing && color != HintergrundFarbe)
        Edit->SetColor(color);
    // Runs in either case, so the new colour is stored even during an entry and ShowAccepted can
    // apply it later. The comparison above needs the old colour and must stay before this call.
    TFP_Element::SetHintergrundFarbe(color);
}

// ReadElementData takes the fields back in exactly this order and with the matching calls; a
// change here needs the same change there.
void TEntryField::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    writer.WriteInteger(width());
    writer.WriteInteger(height());
    WriteVorgabe(writer);
    writer.WriteRawInt32(HintergrundFarbe);
    writer.WriteRawInt32(ZeichenFarbe);
}

void TEntryField::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    const int w = std::max(0, reader.ReadInteger());
    const int h = std::max(0, reader.ReadInteger());
    // Negative sizes from the stream were raised to 0 above. Resizing also lays out the edit and
    // its font when the size changes.
    resize(w, h);
    ReadVorgabe(reader);
    SetHintergrundFarbe(reader.ReadRawInt32());
    ZeichenFarbe = reader.ReadRawInt32();
    ShowVorgabe();
    // Must follow ShowVorgabe: setting the text can count as a change and mark the entry as being
    // edited, which this call undoes. It also brings the text colour, assigned directly above, to
    // the edit.
    ShowAccepted();
    // Records older than this version get a bevel one narrower, but not below 0: 2 becomes 1, and
    // 0 stays 0.
    if (version < FormatVersion::kWebPublishing)
        BevelWidth = std::max(0, BevelWidth - 1);
    update();
}

int TEntryField::RunPropertyDialog(int helpContext, const std::function<void(TPropScrollbox&)>& addVorgabeRow)
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, helpContext);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    // The rows work on local copies, so any result other than 1 leaves the element's colours
    // untouched. The copies must live until Execute has returned.
    int32_t colour = ZeichenFarbe;
    sheet.AddColorProp(Translate(QStringLiteral("Farbe")), colour);
    int32_t background = HintergrundFarbe;
    const bool ownBackground = AddBackgroundRow(*this, sheet, background);
    addVorgabeRow(sheet);
    AddHotkeyAndOptionRows(*this, sheet, ActionNames);
    const int result = dlg.Execute();
    if (result == 1) {
        ZeichenFarbe = colour;
        if (ownBackground)
            SetHintergrundFarbe(background);
        ShowAccepted();
    }
    return result;
}

// --- Web -------------------------------------------------------------------------------------

void TEntryField::WriteWebElement(QStringList& lines)
{
    WriteWebTitle(lines);
    lines << QStringLiteral("</BR>");
    lines << WebFormStart();
    // The field shows the edit's present text, including an entry not yet accepted. Name and text
    // go through HtmlText because they stand inside quoted attributes.
    lines << QStringLiteral("<input style=\"width:") + QString::number(width()) +
                 QStringLiteral("px;\" name=\"") + HtmlText(WebFieldName()) +
                 QStringLiteral("\" type=\"text\" size=\"30\" maxlength=\"30\" Value=\"") +
                 HtmlText(EditText()) + QStringLiteral("\">");
    lines << WebFormEnd();
}

void TEntryField::WriteWebSnapshot(QStringList& lines)
{
    WriteWebImageMap(lines);
}

void TEntryField::WriteWebImageMap(QStringList& lines)
{
    WriteWholeElementImageMap(*this, lines);
}
