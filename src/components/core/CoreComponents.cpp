/*
 * Implements small circuit blocks that sit between the simulation, the front panel and the
 * keyboard. Most of them work in Calculate, which reads the inputs and writes outputs, a linked
 * panel element or a request; the clock generator also counts in ClockTick, and the hotkey
 * receiver is driven by key events instead. Blocks that react to a change keep the previous level
 * in LastInput, which SimReset clears for the next run. Live hotkey receivers share one list,
 * filled by their constructor and emptied by their destructor. The jump's arrow and narrowed
 * bounds are free functions, so that other flat symbols can use them.
 */
#include "components/core/CoreComponents.h"

#include "components/core/BlockSupport.h"
#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/Led.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <algorithm>

std::function<void(uint32_t request)> OnActivateFrontPanelPage;

namespace {

constexpr int32_t kGrey = 8421504;

} // namespace

// --- TBTLed --------------------------------------------------------------------------------

const TComponentDescription TBTLed::Description{
    .Name = "TBTLed", .Prefix = {"LED"}, .HelpContext = 18005,
    .TypeName = {"LED", "LED", "Led"}, .Inputs = {1}, .Outputs = {0, 0, 3}, .InputNames = "-",
    .OutputNames = "S R L", .Category = TPaletteCategory::Anzeigen};

TBTLed::TBTLed()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TPLed"));
    Editable = true;
}

// Counts as dark when no LED element is linked, so callers need no null check of their own.
bool TBTLed::ElementLit() const
{
    const auto* led = ElementAs<TPLED>();
    return led && led->Eingeschaltet;
}

void TBTLed::Calculate()
{
    auto* led = ElementAs<TPLED>();
    const bool v = GetInputDigital(0);
    // The element is set only when the level changes, not at every calculation step.
    if (v != LastInput) {
        if (led)
            led->SetEingeschaltet(v);
        LastInput = v;
    }
    // The order follows the output names S, R, L. Without a linked element all three outputs go
    // low.
    if (OutputCount == 3) {
        SetOutputDigital(0, led && led->MausUeber);
        SetOutputDigital(1, led && led->MausRechts);
        SetOutputDigital(2, led && led->MausLinks);
    }
}

void TBTLed::SimReset()
{
    TBTPanelComponent::SimReset();
    // Element and LastInput are cleared together. If only the element were switched off, an input
    // that stays high would show no change in Calculate and the LED would remain dark.
    if (auto* led = ElementAs<TPLED>())
        led->SetEingeschaltet(false);
    LastInput = false;
}

int TBTLed::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(GetTypeName(), HelpContext);
    // Any output count above 0 shows as a ticked box. On the way back the box gives 3 or 0, the
    // two counts that CheckStoredPins accepts.
    bool sensors = OutputCount > 0;
    dlg.PropScrollbox->AddCheckProp(Translate(QStringLiteral("Sensorausgänge")), sensors);
    const int result = dlg.Execute();
    SetOutputCount(sensors ? 3 : 0);
    return result;
}

void TBTLed::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY() - 12;
    canvas.Pen = TCanvasPen{Selected ? clRed : SymbolColor, 2, Qt::SolidLine, TPenMode::Copy};
    const auto* led = ElementAs<TPLED>();
    // Grey stands for an unknown state: either states are not being shown or no element is linked.
    // Otherwise the symbol takes the element's own current colour.
    const int32_t fill = (ShowStates && led) ? led->GetLEDColor() : kGrey;
    canvas.Brush = TCanvasBrush{fill, Qt::SolidPattern};
    canvas.Ellipse(cx - 10, cy - 10, cx + 11, cy + 11);
}

void TBTLed::PaintPinStates(TCanvas& canvas)
{
    const bool lit = ElementLit();
    // The whole symbol is repainted only when the lit state differs from the one last drawn; the
    // pin states are handled on each call. LastLit is set before painting so that one change
    // causes one repaint.
    if (lit != LastLit) {
        LastLit = lit;
        Paint(canvas);
    }
    TBTPanelComponent::PaintPinStates(canvas);
}

void TBTLed::CheckStoredPins(int32_t inputs, int32_t outputs) const
{
    TBTPanelComponent::CheckStoredPins(inputs, outputs);
    if (outputs != 0)  // sensor outputs: all three or none
        TReader::CheckCount(outputs, 3, 3, "OutputCount");
}

// --- TBTTaktgeber --------------------------------------------------------------------------

const TComponentDescription TBTTaktgeber::Description{
    .Name = "TBTTaktgeber", .Prefix = {"G"}, .HelpContext = 18270,
    .TypeName = {"Taktgenerator\r0,1s...1000s", "Pulse generator\r0,1s...1000s",
                 "Impulsion\r0,1s...1000s"},
    .Outputs = {1}, .OutputNames = "-", .Category = TPaletteCategory::Zeitgeber};

TBTTaktgeber::TBTTaktgeber()
{
    Describe(Description);
    Clocked = true;
    Editable = true;
}

// Advances the half period by one tick and flips the level when it is full. With Interval 3 the
// count runs 1, 2, 3 and the level flips on the third tick, so a full period takes 6 ticks, or 300
// ms. Only State changes here; Calculate puts it on the output.
void TBTTaktgeber::ClockTick()
{
    ++Count;
    // An interval lowered below the count during a run toggles at the next tick.
    if (Count >= Interval) {
        State = !State;
        Count = 0;
    }
}

void TBTTaktgeber::Calculate()
{
    SetOutputDigital(0, State);
}

void TBTTaktgeber::SimReset()
{
    TGrundBT::SimReset();
    // Gives the first half period of a run its full length, whatever count the last run stopped
    // at.
    Count = 0;
}

QString TBTTaktgeber::GetHint() const
{
    // Shows the full period, not the half: two times Interval times 50 ms is Interval times 100
    // ms, so Interval 3 reads 300 ms. The product is formed in 64 bits and cannot overflow for any
    // 32-bit interval.
    return TGrundBT::GetHint() + QStringLiteral("\rT = ") + QString::number(int64_t(Interval) * 100)
        + QStringLiteral(" ms");
}

void TBTTaktgeber::DescribeSettings(TSettingsFields& fields)
{
    // The unit in the caption is that of the full period, while the stored number counts 50-ms
    // ticks of a half period. Both give the same number, so no conversion is needed. The lower
    // limit 1 flips the level on every tick.
    fields.Add(Interval, TStreamKind::Integer)
        .Spin(Translate(QStringLiteral("Intervall")) + QStringLiteral(" [x100ms]"), 1, 9999);
}

int TBTTaktgeber::EditProperties()
{
    return BlockSupport::EditFields(*this);
}

void PaintClockWave(const TGrundBT& c, TCanvas& canvas)
{
    const int cx = c.CenterX();
    const int y1 = c.Body.Top + 20;
    const int y2 = c.Body.Top + 40;
    canvas.Pen = TCanvasPen{c.MarkColor(), 2, Qt::SolidLine, TPenMode::Copy};
    canvas.Polyline({{cx - 25, y1}, {cx - 20, y1}, {cx - 20, y2}, {cx - 10, y2}, {cx - 10, y1},
                     {cx, y1}, {cx, y2}, {cx + 10, y2}, {cx + 10, y1}, {cx + 20, y1},
                     {cx + 20, y2}, {cx + 25, y2}});
}

void TBTTaktgeber::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    PaintClockWave(*this, canvas);
}

// --- TBTFPActivate -------------------------------------------------------------------------

const TComponentDescription TBTFPActivate::Description{
    .Name = "TBTFPActivate", .Prefix = {"FPA"}, .HelpContext = 18580,
    .TypeName = {"Frontplatte\raktivieren/drucken", "Front Panel\rActivate/Print",
                 "Activation/Imprimer\rPanneau de contr."},
    .Inputs = {1}, .InputNames = "|CLK", .Category = TPaletteCategory::Diverses};

TBTFPActivate::TBTFPActivate()
{
    Describe(Description);
    Editable = true;
}

void TBTFPActivate::Calculate()
{
    // InputFell gets LastInput to compare with, and only a change from high to low goes on. A
    // level that stays low makes no further request.
    if (!InputFell(0, LastInput))
        return;
    // Page number and print flag travel in one number: 4099 is 4096 + 3, which asks for page 3 to
    // be shown and printed.
    const auto request = static_cast<uint32_t>(Page);
    // An installed handler replaces the panel window; the two are never both called. With neither
    // present the edge has no effect.
    if (OnActivateFrontPanelPage)
        OnActivateFrontPanelPage(request);
    else if (TFrontplatte* panel = Frontplatte())
        panel->ActivatePageRequest(request);
}

void TBTFPActivate::SimReset()
{
    TGrundBT::SimReset();
    // With the old level taken as low, an input that is low at the start of a run does not count
    // as a falling edge.
    LastInput = false;
}

QString TBTFPActivate::GetTypeName() const
{
    switch (Ctx().CurrentLanguage) {
    case 1:
        return QStringLiteral("Front Panel\rActivate/Print");
    case 2:
        return QStringLiteral("Activation/") + Translate(QStringLiteral("Drucken"))
            + QStringLiteral("\rPanneau de contr.");
    default:
        return QStringLiteral("Frontplatte\raktivieren/drucken");
    }
}

QString TBTFPActivate::GetHint() const
{
    // The mask drops the print flag, so a stored 4099 reads as "# 3".
    return TGrundBT::GetHint() + QStringLiteral("\r# ") + QString::number(Page & 4095);
}

int TBTFPActivate::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(GetTypeName(), HelpContext);
    // Page is split into two locals for the rows and joined again after the dialog. The row's
    // range of 1 to 50 stays below 4096, so adding the flag cannot disturb the page bits.
    bool print = (Page & kPrintFlag) != 0;
    int32_t page = Page & 4095;
    dlg.PropScrollbox->AddSpinProp(Translate(QStringLiteral("Frontplatte")) + QStringLiteral(" #"),
                                   page, 1, 50, 64);
    dlg.PropScrollbox->AddCheckProp(Translate(QStringLiteral("Drucken")), print);
    const int result = dlg.ExecuteWithOptions(*this);
    Page = page + (print ? kPrintFlag : 0);
    return result;
}

void TBTFPActivate::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    DrawMarkText(canvas, CenterX() - 30, CenterY() - 34, 35, QStringLiteral("FPA"));
}

void TBTFPActivate::DescribeSettings(TSettingsFields& fields)
{
    // Added without a row, since the dialog builds its own two rows from the parts of this number.
    fields.Add(Page, TStreamKind::Integer);
}

// --- TBTHotkey_Empfangen -------------------------------------------------------------------

std::vector<TBTHotkey_Empfangen*>& HotkeyReceivers()
{
    // Created at the first call, so the list exists before the first receiver enters itself,
    // whatever the order in which static objects are built.
    static std::vector<TBTHotkey_Empfangen*> receivers;
    return receivers;
}

void HotkeyReceiversKeyDown(uint16_t key, uint8_t shift)
{
    // A copy: a handler may create or free receivers.
    const std::vector<TBTHotkey_Empfangen*> receivers = HotkeyReceivers();
    for (TBTHotkey_Empfangen* r : receivers) {
        // The live list is searched again for each receiver, because an earlier handler in this
        // loop may have freed it. The pointer is only compared until it is found, never followed
        // before. A receiver created during the loop is not in the copy and does not get this key
        // press.
        auto& list = HotkeyReceivers();
        if (std::find(list.begin(), list.end(), r) != list.end())
            r->Hotkey->KeyDown(key, shift);
    }
}

void HotkeyReceiversKeyUp(uint16_t key)
{
    // Same scheme as for the key press: walk a copy, and call a receiver only while it is still in
    // the live list.
    const std::vector<TBTHotkey_Empfangen*> receivers = HotkeyReceivers();
    for (TBTHotkey_Empfangen* r : receivers) {
        auto& list = HotkeyReceivers();
        if (std::find(list.begin(), list.end(), r) != list.end())
            r->Hotkey->KeyUp(key);
    }
}

const TComponentDescription TBTHotkey_Empfangen::Description{
    .Name = "TBTHotkey_Empfangen", .Prefix = {"HKR"}, .HelpContext = 18865,
    .TypeName = {"Hotkey empfangen", "Receive Hotkey", "Réception\rtouche raccourci"},
    .Outputs = {1}, .OutputNames = "-", .Category = TPaletteCategory::Hotkeys};

// The hotkey is created before the constructor body of any derived block runs, so that block can
// attach its handlers at once.
THotkeyBlock::THotkeyBlock(const TComponentDescription& description)
    : Hotkey(std::make_unique<THotkey>())
{
    Describe(description);
    Editable = true;
}

TBTHotkey_Empfangen::TBTHotkey_Empfangen() : THotkeyBlock(Description)
{
    // The output is written straight from the key event and stays high until the release. Both
    // handlers check OutputCount, as there may be no output to write to.
    Hotkey->OnPress = [this](THotkey*) {
        if (OutputCount > 0)
            SetOutputDigital(0, true);
    };
    Hotkey->OnRelease = [this](THotkey*) {
        if (OutputCount > 0)
            SetOutputDigital(0, false);
    };
    // Done last, so that a receiver has its handlers in place before key events can reach it.
    HotkeyReceivers().push_back(this);
}

TBTHotkey_Empfangen::~TBTHotkey_Empfangen()
{
    // The hotkey goes first, while the block is still whole, because its handlers hold this and
    // write to the output. Removing the list entry then keeps later key events from reaching a
    // freed block.
    Hotkey.reset();
    auto& list = HotkeyReceivers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

int THotkeyBlock::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(GetTypeName(), HelpContext);
    dlg.PropScrollbox->AddHotkeyProp(Translate(QStringLiteral("Hotkey")), *Hotkey);
    return dlg.ExecuteWithOptions(*this);
}

void THotkeyBlock::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    DrawMarkText(canvas, CenterX() - 30, CenterY() - 34, 40, QStringLiteral("Key"));
}

void THotkeyBlock::WriteData(TWriter& writer)
{
    TGrundBT::WriteData(writer);
    // The hotkey follows the base block's data. ReadData has to take both in the same order, or
    // the rest of the stream is read out of step.
    Hotkey->WriteData(writer);
}

void THotkeyBlock::ReadData(TReader& reader, uint8_t version)
{
    TGrundBT::ReadData(reader, version);
    Hotkey->ReadData(reader);
}

// --- TBTJump -------------------------------------------------------------------------------

const TComponentDescription TBTJump::Description{
    .Name = "TBTJump", .Prefix = {"JMP"}, .HelpContext = 18532,
    .TypeName = {"Sprung", "Jump", "Saut"}, .Inputs = {1}, .InputNames = "-",
    .Category = TPaletteCategory::Diverses};

TBTJump::TBTJump()
{
    Describe(Description);
    Editable = true;
}

void TBTJump::Calculate()
{
    // The block has no output pin. A jump target with the same label holds a pointer to this block
    // and fetches the text from here.
    JumpText = m_inputText.Of(*this, 0);
}

QString TBTJump::GetTypeName() const
{
    return Translate(QStringLiteral("Sprung"));
}

int TBTJump::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Translate(QStringLiteral("Sprung")), HelpContext);
    // The row edits a copy, which is written back as the label after the dialog whatever its
    // result.
    QString label = GetLabel();
    dlg.PropScrollbox->AddEditProp(Translate(QStringLiteral("Name")), label, 6, 80);
    const int result = dlg.Execute();
    SetLabel(label);
    return result;
}

// Works on its own copy of the rectangle: top 0 and bottom 100 become 20 and 80. The arrow is
// drawn with the same inset of 20, so the two have to change together.
TRect NarrowedBounds(TRect bounds)
{
    bounds.Top += 20;
    bounds.Bottom -= 20;
    return bounds;
}

void PaintJumpArrow(TCanvas& canvas, const TIOBauteil& component)
{
    const int L = component.Body.Left;
    const int T = component.Body.Top;
    const int R = component.Body.Right;
    const int B = component.Body.Bottom;
    const int cy = (T + B) / 2;
    std::vector<QPoint> arrow{{L, T + 20}, {R - 15, T + 20}, {R, cy}, {R - 15, B - 20}, {L, B - 20}};
    if (component.Mirrored) {
        // Reflects each point about the middle of the body. With L = 0 and R = 100 the tip moves
        // from 100 to 0 and the shoulders from 85 to 15.
        for (QPoint& p : arrow)
            p.setX(L + R - p.x());
    }
    canvas.Polygon(arrow);
    const QString label = component.GetLabel();
    // Centres the label on the straight part, leaving out the 15 pixels of the tip. With L = 0 and
    // R = 100 the centre is 42, or 57 when mirrored.
    const int centre = component.Mirrored ? L + (R - L + 15) / 2 : L + (R - L - 15) / 2;
    canvas.TextOut(centre - canvas.TextWidth(label) / 2, cy - 12, label);
}

TRect TBTJump::GetBounds() const
{
    return NarrowedBounds(TGrundBT::GetBounds());
}

void TBTJump::Paint(TCanvas& canvas)
{
    // The base class's Paint is not called, so the pin has to be drawn here. Font, pen and brush
    // are set after it and before the arrow, which uses whatever the canvas holds.
    if (!Inputs.empty())
        DrawPin(canvas, *Inputs[0], true);
    // DrawPin left the brush in the pin's colour.
    canvas.Brush.Style = Qt::SolidPattern;
    canvas.Font.setFamily(QStringLiteral("ARIAL"));
    canvas.Font.setItalic(false);
    canvas.Font.setBold(false);
    canvas.SetFontHeight(25);
    canvas.FontColor = clBlack;
    canvas.Pen = TCanvasPen{MarkColor(), 3, Qt::SolidLine, TPenMode::Copy};
    canvas.TransparentText = true;
    PaintJumpArrow(canvas, *this);
}
