/*
 * Keeps one digit value and shows it as a large character above two buttons. Buttons, wheel, keys,
 * hotkeys, the published page, a loaded state and the start value all end in SetStand, which wraps
 * or limits the number, derives the character and asks for a repaint. Plus and Minus also call
 * ClickFocus, while hotkeys set the digit without it. The digit mode decides the largest value, so
 * a change of mode has to pass the digit through SetStand again.
 */
#include "frontpanel/elements/controls/HexInput.h"

#include "core/model/FormatVersion.h"
#include "frontpanel/web/WebPublishing.h"
#include "widgets/SpeedButton.h"

#include "frontpanel/elements/controls/OperatorTools.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The button refuses keyboard focus, so a click on it does not take the operating keys away from
// the element. The owner is its Qt parent and deletes it.
TWLXSpeedButton* NewButton(QWidget* owner, const QString& caption)
{
    auto* b = new TWLXSpeedButton(owner);
    b->setText(caption);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

THexInput::THexInput(QWidget* owner)
    : TFP_Element(owner)
{
    BevelOuter = bvLowered;
    BevelWidth = 1;
    // Both buttons must exist before the first layout, because LayoutButtons uses them without a
    // null check.
    MinusTaste = NewButton(this, QStringLiteral("-"));
    PlusTaste = NewButton(this, QStringLiteral("+"));
    QObject::connect(PlusTaste, &TWLXSpeedButton::clicked, this, [this] { Plus(); });
    QObject::connect(MinusTaste, &TWLXSpeedButton::clicked, this, [this] { Minus(); });
    resize(27, 41);
    LayoutButtons();
    SetHintergrundFarbe(0);
    Hint = Lang3Q("Einsteller (HEX)", "HEX selector", "Sélecteur HEX");
    setFocusPolicy(Qt::StrongFocus);
    AddActionHotkeys(*this, operator_tools::kHotkeyCount, [this](int action) { HotkeyAction(action); });
    // A name's place in the list is the action number that HotkeyAction switches on: place 4, "=
    // INC", is case 4.
    ActionNames = {QStringLiteral(" ---"), QStringLiteral("= MIN"), QStringLiteral("= MAX"),
                   QStringLiteral("= RST"), QStringLiteral("= INC"), QStringLiteral("= DEC")};
    UpdateButtonColours();
}

QChar THexInput::DigitChar(int32_t v)
{
    return v < 10 ? QChar(u'0' + v) : QChar(u'A' + (v - 10));
}

// Callers may pass Stand + 1 or Stand - 1 unchecked. In decimal mode 10 becomes 0 and -1 becomes
// 9, but 12 is clamped to 9 and -5 to 0, since only the direct neighbours of the range wrap.
void THexInput::SetStand(int32_t v)
{
    const int32_t top = Largest();
    if (v == -1)
        v = top;
    else if (v == top + 1)
        v = 0;
    Stand = std::clamp(v, 0, top);
    Zeichen = DigitChar(Stand);
    update();
}

void THexInput::SetDezimal(bool decimal)
{
    Dezimal = decimal;
    // The minimum is taken first because SetStand alone would see a digit of 10 as one past the
    // top and wrap it to 0 instead of stopping at 9.
    SetStand(std::min(Stand, Largest()));
}

void THexInput::SetZeichenFarbe(int32_t c)
{
    ZeichenFarbe = c;
    UpdateButtonColours();
    update();
}

void THexInput::UpdateButtonColours()
{
    const int32_t c = GetBisteTransparent() ? ZeichenFarbe : clBlack;
    for (TWLXSpeedButton* b : {PlusTaste, MinusTaste})
        if (b)
            b->SetFontColor(c);
}

void THexInput::Plus()
{
    ClickFocus();
    SetStand(Stand + 1);
}

void THexInput::Minus()
{
    ClickFocus();
    SetStand(Stand - 1);
}

// Steps go straight to SetStand, so they wrap like the buttons. Numbers outside 1 to 5 do nothing.
void THexInput::HotkeyAction(int action)
{
    switch (action) {
    case 1: SetStand(0); break;
    case 2: SetStand(Largest()); break;
    case 3: SetStand(Vorgabe); break;
    case 4: SetStand(Stand + 1); break;
    case 5: SetStand(Stand - 1); break;
    default: break;
    }
}

void THexInput::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    LayoutButtons();
}

// At 27 x 41 with a frame of 1, w is 25 / 2 - 1 = 11 and h is 11 too. "-" then starts at x 2 and
// "+" at x 14, both at y 29. In a low element h shrinks to the inner height; the lower limit of 1
// keeps sizes and the font's pixel size positive.
void THexInput::LayoutButtons()
{
    const int fw = FrameWidth();
    const int w = std::max((width() - 2 * fw) / 2 - 1, 1);
    const int inner = height() - 2 * fw;
    const int h = std::max(inner > w ? w : inner, 1);
    MinusTaste->setGeometry(fw + 1, height() - fw - h, w, h);
    PlusTaste->setGeometry(fw + w + 2, height() - fw - h, w, h);
    for (TWLXSpeedButton* b : {PlusTaste, MinusTaste}) {
        QFont f = b->font();
        f.setPixelSize(std::max(h, 1));
        b->setFont(f);
    }
}

void THexInput::wheelEvent(QWheelEvent* event)
{
    // One event is one step, however large its delta. A purely horizontal turn has a delta of 0
    // here and changes nothing.
    const int delta = event->angleDelta().y();
    if (delta > 0)
        Plus();
    else if (delta < 0)
        Minus();
    event->accept();
}

void THexInput::keyPressEvent(QKeyEvent* event)
{
    switch (operator_tools::OperatingKeyOf(*event)) {
    case operator_tools::okUp: Plus(); break;
    case operator_tools::okDown: Minus(); break;
    case operator_tools::okEnd: SetStand(Largest()); break;
    case operator_tools::okHome: SetStand(0); break;
    case operator_tools::okNone: TFP_Element::keyPressEvent(event); break;
    }
}

void THexInput::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    UpdateButtonColours();
    const int fw = FrameWidth();
    const int bh = PlusTaste->height();
    const bool focused = hasFocus();
    const int32_t fill = focused ? clHighlight : HintergrundFarbe;
    // The focus fill is drawn even on a transparent element, because the digit then takes the
    // highlight text colour that belongs to it.
    if (focused || !GetBisteTransparent()) {
        canvas.Pen = TCanvasPen{fill, 1, Qt::SolidLine, TPenMode::Copy};
        canvas.Brush = TCanvasBrush{fill, Qt::SolidPattern};
        canvas.FillRect(fw, fw, width() - fw, height() - bh - fw - 1);
    }
    canvas.Brush.Style = Qt::NoBrush;
    canvas.Font = QFont(QStringLiteral("Arial"));
    canvas.Font.setBold(true);
    canvas.SetFontHeight(std::max(height() - 2 * fw - bh, 1));
    canvas.FontColor = focused ? clHighlightText : ZeichenFarbe;
    canvas.TransparentText = true;
    // Stand is a public field, so the character is derived again here in case it was set without
    // SetStand.
    Zeichen = DigitChar(Stand);
    const QString text(Zeichen);
    canvas.TextOut((width() - canvas.TextWidth(text)) / 2,
                   fw + (height() - 2 * fw - bh) / 2 - canvas.TextHeight(text) / 2, text);
}

void THexInput::SetBisteTransparent(bool transparent)
{
    TFP_Element::SetBisteTransparent(transparent);
    for (TWLXSpeedButton* b : {PlusTaste, MinusTaste})
        if (b)
            b->SetButtonStyle(transparent ? TWLXUserButtonStyle::ubsFlat
                                          : TWLXUserButtonStyle::ubsWin40);
    // Setting the unchanged colour again recolours the buttons for the new transparency and
    // repaints.
    SetZeichenFarbe(ZeichenFarbe);
}

void THexInput::ApplyStartValue()
{
    SetStand(Vorgabe);
}

void THexInput::SaveSettings(TIniFile& ini, const QString& path)
{
    ini.WriteInteger(path + QLatin1Char('.') + ElementName, QStringLiteral("Value"), Stand);
}

bool THexInput::LoadSettings(TIniFile& ini, const QString& path, bool checkOnly)
{
    const QString section = path + QLatin1Char('.') + ElementName;
    if (checkOnly)
        return ini.ValueExists(section, QStringLiteral("Value"));
    // A missing entry gives the start value. A stored number goes through the rules of SetStand,
    // so 40 is shown as the largest digit.
    SetStand(ini.ReadInteger(section, QStringLiteral("Value"), Vorgabe));
    return true;
}

void THexInput::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    writer.WriteRawInt32(ZeichenFarbe);
    writer.WriteRawInt32(HintergrundFarbe);
    writer.WriteInteger(Vorgabe);
    writer.WriteBoolean(Dezimal);
}

void THexInput::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    ZeichenFarbe = reader.ReadRawInt32();
    HintergrundFarbe = reader.ReadRawInt32();
    Vorgabe = std::clamp(reader.ReadInteger(), 0, 15);
    SetStand(Vorgabe);
    // Older streams lack this flag, and reading it there would consume bytes of whatever follows.
    // It comes after the start value, so a start of 12 in decimal mode ends as digit 9.
    if (version >= FormatVersion::kPanelPages)
        SetDezimal(reader.ReadBoolean());
    UpdateButtonColours();
    update();
}

int THexInput::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, 18120);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    int32_t colour = ZeichenFarbe;
    sheet.AddColorProp(Tr("Farbe"), colour);
    int32_t background = HintergrundFarbe;
    if (!BackgroundFromPanel)
        sheet.AddColorProp(Tr("Hintergrund"), background);
    // The index follows the order of the list: 0 is decimal, 1 is the full range.
    int32_t range = Dezimal ? 0 : 1;
    sheet.AddComboProp(Tr("Bereich"), range, {QStringLiteral("0..9"), QStringLiteral("0..15")}, 64);
    int32_t start = Vorgabe;
    sheet.AddSpinProp(Tr("Vorgabe"), start, 0, 15, 64);
    AddHotkeyRows(*this, sheet, ActionNames);
    AddOptionRows(*this, sheet, nullptr);
    const int result = dlg.Execute();
    if (result == 1) {
        SetZeichenFarbe(colour);
        if (!BackgroundFromPanel)
            SetHintergrundFarbe(background);
        Vorgabe = std::clamp(start, 0, 15);
        // The current digit is only limited to the chosen range and does not jump to the new start
        // value.
        SetDezimal(range == 0);
    }
    update();
    return result;
}

void THexInput::WriteWebElement(QStringList& lines)
{
    operator_tools::WriteMapElementPage(*this, lines);
}

void THexInput::WriteWebSnapshot(QStringList& lines)
{
    WriteWebImageMap(lines);
}

void THexInput::WriteWebImageMap(QStringList& lines)
{
    WriteWebImageMapHead(*this, lines);
    lines << WriteWebAreaRect(4, ControlRectInElement(PlusTaste), PlusTaste->toolTip());
    lines << WriteWebAreaRect(5, ControlRectInElement(MinusTaste), MinusTaste->toolTip());
    // The area for the whole element must come last, since in an HTML image map the earlier of two
    // overlapping areas wins. Areas 4 and 5 are the actions that WebAction answers.
    lines << WriteWebAreaRect(0, rect(), Hint);
    lines << QStringLiteral("</map>");
}

void THexInput::WebAction(int32_t action)
{
    if (action == 4)
        Plus();
    else if (action == 5)
        Minus();
}
