/*
 * Connects the entry elements of the front panel, and a character display, with the circuit. The
 * numeric input writes its output when the element reports a value, while the other components
 * exchange data with their element in Calculate. SimReset sets the remembered levels or indexes
 * that decide whether the first step of a run acts. The selection list also fits its number of
 * outputs to its items, so its pins can change when the element's list does. Symbols are drawn
 * around the component's centre, with SymbolText for their lettering.
 */
#include "components/entry/EntryComponents.h"
#include "core/board/Platine.h"

#include "core/model/Translator.h"
#include "frontpanel/elements/entries/AsciiDisplay.h"
#include "frontpanel/elements/entries/Auswahlliste.h"
#include "frontpanel/elements/entries/NumEingabe.h"
#include "frontpanel/elements/entries/Setliste.h"
#include "frontpanel/elements/entries/Tastatur.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "widgets/ComboBox.h"

#include <algorithm>

const TComponentDescription TBTNumEingabe::Description{
    .Name = "TBTNumEingabe", .Prefix = {"NE", "NI", "EN"}, .HelpContext = 18160,
    .TypeName = {"Numerisches\rEingabefeld", "Numeric\rinput", "Entrée\rnumérique"}, .Outputs = {1},
    .OutputNames = "A", .Category = TPaletteCategory::BedienungAnalog};

// The names fix the input numbers used by Calculate: 0 to 7 carry the character, 8 is the clock
// and 9 the clear input, which acts when low.
const TComponentDescription TBTASCII_Display::Description{
    .Name = "TBTASCII_Display", .Prefix = {"ASCII"}, .HelpContext = 18090,
    .TypeName = {"ASCII-Display", "ASCII display", "Afficheur ASCII"}, .Inputs = {10},
    .InputNames = "D0..7 CLK /CLR", .Category = TPaletteCategory::Anzeigen};

// There are no fixed output names, because they depend on the number of outputs; NameOutputs
// assigns them.
const TComponentDescription TBTAuswahlliste::Description{
    .Name = "TBTAuswahlliste", .Prefix = {"LI"}, .HelpContext = 18125,
    .TypeName = {"Auswahlliste\rhexadezimal", "HEX selection", "Sélection HEX"},
    .Outputs = {5, 2, kMaxOutputs}, .Category = TPaletteCategory::BedienungDigital};

const TComponentDescription TBTSetliste::Description{
    .Name = "TBTSetliste", .Prefix = {"SL"}, .HelpContext = 18140,
    .TypeName = {"Setliste", "Set list", "Liste de réglages"}, .Outputs = {2}, .OutputNames = "$ i",
    .Category = TPaletteCategory::BedienungDigital};

// Output 0 is the clock and outputs 1 to 8 are the data bits from 7 down to 0, hence the reversed
// index in Calculate.
const TComponentDescription TBTTastatur::Description{
    .Name = "TBTTastatur", .Prefix = {"KB"}, .HelpContext = 18130,
    .TypeName = {"ASCII\rEingabe", "ASCII\rInput", "Entrée\rASCII"}, .Inputs = {1}, .Outputs = {9},
    .InputNames = "/CLR", .OutputNames = "CLK D7..0", .Category = TPaletteCategory::BedienungDigital};

// The coordinates give the top left corner of the text, as the centring callers assume. Font,
// height and colour stay set on the canvas afterwards.
void SymbolText(TCanvas& canvas, int x, int y, int height, int32_t colour, const QString& text, bool bold)
{
    canvas.Font = QFont(QStringLiteral("Arial"));
    canvas.Font.setBold(bold);
    // The height comes after the font is assigned, since a new QFont would replace it.
    canvas.SetFontHeight(height);
    canvas.FontColor = colour;
    canvas.TransparentText = true;
    canvas.TextOut(x, y, text);
}

// --- Numeric input -------------------------------------------------------------------------------

TBTNumEingabe::TBTNumEingabe()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TNumEingabe"));
}

void TBTNumEingabe::SimReset()
{
    auto* input = ElementAs<TNumEingabe>();
    if (!input)
        return;
    // Through the element's link: the handler stays harmless once this component is gone.
    input->OnSetWert = [input] {
        if (auto* owner = dynamic_cast<TBTNumEingabe*>(input->Component))
            owner->TakeValue();
    };
    // Called after the handler is in place, so that a value reported by this call already reaches
    // the output.
    input->AcceptInput();
}

void TBTNumEingabe::TakeValue()
{
    if (const auto* input = ElementAs<TNumEingabe>())
        SetOutputValue(0, input->Wert);
}

QString TBTNumEingabe::ElementText() const
{
    const auto* input = ElementAs<TNumEingabe>();
    return input ? input->EditText() : QString();
}

void TBTNumEingabe::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    canvas.Pen = TCanvasPen{MarkColor(), 1, Qt::SolidLine, TPenMode::Copy};
    canvas.Brush = TCanvasBrush{clBlack, Qt::SolidPattern};
    canvas.Rectangle(cx - 36, cy - 30, cx + 36, cy + 2);
    // The box has room for about five characters, so a longer text is cut; without live states a
    // sample number is drawn.
    if (ShowStates)
        SymbolText(canvas, cx - 32, cy - 30, 30, clLime, ElementText().left(5), false);
    else
        SymbolText(canvas, cx - 32, cy - 30, 30, clSilver, QStringLiteral("1.234"), false);
}

void TBTNumEingabe::PaintPinStates(TCanvas& canvas)
{
    RefreshSymbol(canvas, LastText, ElementText());
}

// --- Character display ---------------------------------------------------------------------------

TBTASCII_Display::TBTASCII_Display()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TASCII_Display"));
}

void TBTASCII_Display::Calculate()
{
    const bool clk = GetInputDigital(8);
    // Clear has priority over the clock and works for as long as the input is low. The clock level
    // is still recorded, so an edge during the clear is not acted on later.
    if (!GetInputDigital(9)) {
        if (auto* display = ElementAs<TASCII_Display>())
            display->ClearText();
        Latched = 0;
        LastClk = clk;
        return;
    }
    if (clk == LastClk)
        return;
    LastClk = clk;
    // The rising edge stores the character and the falling edge prints it, so the data lines may
    // change while the clock is high. For "A", code 65, inputs 0 and 6 are high at the rising
    // edge.
    if (clk) {
        int code = 0;
        for (int i = 0; i < 8; ++i)
            code |= GetInputDigital(i) ? 1 << i : 0;
        Latched = uint8_t(code);
    } else if (Latched != 0) {
        if (auto* display = ElementAs<TASCII_Display>())
            display->PutChar(Latched);
    }
}

void TBTASCII_Display::SimReset()
{
    if (auto* display = ElementAs<TASCII_Display>())
        display->ClearText();
    Latched = 0;
    // A clock that is already high in the first step therefore counts as a rising edge.
    LastClk = false;
}

void TBTASCII_Display::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    canvas.Pen = TCanvasPen{MarkColor(), 2, Qt::SolidLine, TPenMode::Copy};
    canvas.Brush = TCanvasBrush{Selected ? clRed : clGray, Qt::SolidPattern};
    canvas.Rectangle(cx - 35, cy - 27, cx + 35, cy + 5);
    SymbolText(canvas, cx - 25, cy - 27, 32, clSilver, QStringLiteral("TXT"), true);
}

// --- Selection list ------------------------------------------------------------------------------

TBTAuswahlliste::TBTAuswahlliste()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TAuswahlliste"));
    Editable = true;
}

int TBTAuswahlliste::ItemCount() const
{
    const auto* list = ElementAs<TAuswahlliste>();
    return list ? list->Count() : 0;
}

// Picks the smallest digital output count whose data bits can number all items, with at least two
// bits. In analog mode the count stays as it is.
void TBTAuswahlliste::AdjustOutputs()
{
    if (AnalogMode())
        return;
    int outputs = 3;
    // One output carries the text, so n outputs leave n - 1 bits. Five items exceed the 4 codes of
    // three outputs and get four; 16 items get five and 17 get six. The 64-bit shift avoids the
    // overflow an int would have at 31 bits.
    while (outputs < kMaxOutputs && int64_t(ItemCount()) > (int64_t(1) << (outputs - 1)))
        ++outputs;
    SetOutputCount(outputs);
}

void TBTAuswahlliste::NameOutputs()
{
    const int n = OutputCount;
    if (n == 0)
        return;
    Outputs[0]->SetName(QStringLiteral("$"));
    // Two outputs mean text and index as a value, the layout EditProperties chooses for analog
    // mode.
    if (n == 2) {
        Outputs[1]->SetName(QStringLiteral("Z"));
        return;
    }
    // The highest bit comes first: with five outputs, indexes 1 to 4 are named D3, D2, D1 and D0.
    for (int k = 1; k < n; ++k)
        Outputs[size_t(k)]->SetName(QStringLiteral("D") + QString::number(n - k - 1));
}

void TBTAuswahlliste::CheckStoredPins(int32_t inputs, int32_t outputs) const
{
    TReader::CheckCount(inputs, 0, 0, "InputCount");
    // These are the same limits as in the Description, so a stored count obeys the range that the
    // component itself allows.
    TReader::CheckCount(outputs, 2, kMaxOutputs, "OutputCount");
}

void TBTAuswahlliste::SetLink(TFP_Element* element)
{
    TBTPanelComponent::SetLink(element);
    if (auto* list = dynamic_cast<TAuswahlliste*>(element)) {
        // The handler captures the element and looks up its owner at each call, so it does nothing
        // when no selection list component is linked any more.
        list->OnItemsChanged = [list] {
            auto* owner = dynamic_cast<TBTAuswahlliste*>(list->Component);
            if (!owner)
                return;
            // On a board the change of pins goes through ChangeSettings; without a board it is
            // made directly.
            if (owner->Board)
                owner->Board->ChangeSettings(*owner, [owner] { owner->AdjustOutputs(); });
            else
                owner->AdjustOutputs();
        };
    }
}

void TBTAuswahlliste::Calculate()
{
    const auto* list = ElementAs<TAuswahlliste>();
    if (!list)
        return;
    const int i = list->Auswahl;
    // Outputs are written only when the selection changes; the -1 from SimReset makes the first
    // step write them for any item from 0 up.
    if (i == LastIndex)
        return;
    SetOutputText(0, list->ShownText());
    if (AnalogMode()) {
        SetOutputValue(1, i);
    } else {
        const int n = OutputCount;
        // Bit k goes to output n - 1 - k, matching NameOutputs. With n = 5 and item 10, bits 1 and
        // 3 set outputs 3 and 1. The test k < 32 is needed because shifting a 32-bit value by 32
        // or more is undefined.
        for (int k = 0; k <= n - 2; ++k)
            SetOutputDigital(n - 1 - k, k < 32 && ((uint32_t(i) >> k) & 1u));
    }
    LastIndex = i;
}

void TBTAuswahlliste::SimReset()
{
    if (auto* list = ElementAs<TAuswahlliste>()) {
        // Lets the opened list show all its items without scrolling; the lower bound of 1 covers
        // an empty list.
        list->Liste->setMaxVisibleItems(std::max(1, list->Count()));
        // The text is put out here as well, because with nothing selected (-1) Calculate finds no
        // change and writes nothing.
        SetOutputText(0, list->ShownText());
    }
    LastIndex = -1;
}

int TBTAuswahlliste::EditProperties()
{
    // The type name can hold a carriage return as a line break, which is replaced by a blank for
    // the dialog title.
    TDefault_Dlg& dlg = Default_Dlg(GetTypeName().replace(QLatin1Char('\r'), QLatin1Char(' ')), 18125);
    int32_t mode = AnalogMode() ? 1 : 0;
    dlg.PropScrollbox->AddComboProp(Translate(QStringLiteral("Ausgang")), mode,
                                    {Translate(QStringLiteral("Digital")), Translate(QStringLiteral("Analog"))},
                                    120);
    const int result = dlg.ExecuteWithOptions(*this);
    if (result == 1) {
        if (mode == 1) {
            SetOutputCount(2);
        } else {
            // AdjustOutputs returns at once in analog mode, so the count must leave 2 before it
            // can work out the digital number.
            if (AnalogMode())
                SetOutputCount(3);
            AdjustOutputs();
        }
    }
    return result;
}

void TBTAuswahlliste::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    canvas.Pen = TCanvasPen{MarkColor(), 2, Qt::SolidLine, TPenMode::Copy};
    canvas.Brush = TCanvasBrush{Selected ? clRed : clGray, Qt::SolidPattern};
    canvas.Rectangle(cx - 26, cy - 31, cx + 26, cy + 31);
    canvas.Pen = TCanvasPen{clSilver, 4, Qt::SolidLine, TPenMode::Copy};
    canvas.MoveTo(cx - 20, cy - 16);
    canvas.LineTo(cx, cy + 4);
    canvas.LineTo(cx + 20, cy - 16);
    canvas.Font = QFont(QStringLiteral("Arial"));
    canvas.Font.setBold(true);
    // The font is set before TextWidth is called, since SymbolText sets its own only after the
    // position has been worked out.
    canvas.SetFontHeight(32);
    const QString hex = QStringLiteral("HEX");
    SymbolText(canvas, cx - canvas.TextWidth(hex) / 2, cy + 34, 32, clGray, hex, true);
}

// --- Settings list -------------------------------------------------------------------------------

TBTSetliste::TBTSetliste()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TSetliste"));
}

void TBTSetliste::SimPrepare()
{
    TBTPanelComponent::SimPrepare();
    // The list is filled during preparation, so that its entries exist when Calculate asks for the
    // selected one.
    if (auto* list = ElementAs<TSetliste>())
        list->FillList();
}

void TBTSetliste::Calculate()
{
    const auto* list = ElementAs<TSetliste>();
    if (!list)
        return;
    const int i = list->ItemIndex();
    SetOutputValue(1, i);
    // Without a selection the index is negative: the text output is then empty, no item is looked
    // up, and output 1 carries the negative index.
    SetOutputText(0, i < 0 ? QString() : list->Liste->item(i)->text());
}

void TBTSetliste::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    canvas.Font = QFont(QStringLiteral("Arial"));
    canvas.Font.setBold(true);
    canvas.SetFontHeight(32);
    const QString set = QStringLiteral("SET");
    SymbolText(canvas, CenterX() - canvas.TextWidth(set) / 2, CenterY() - canvas.TextHeight(set) / 2, 32,
               clGray, set, true);
}

// --- Keyboard ------------------------------------------------------------------------------------

TBTTastatur::TBTTastatur()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TTastatur"));
}

void TBTTastatur::Calculate()
{
    auto* keyboard = ElementAs<TTastatur>();
    if (!keyboard)
        return;
    const uint8_t c = keyboard->Zeichen;
    // Bit k goes to output 8 - k, so "A", code 65, sets output 2 for bit 6 and output 8 for bit 0.
    for (int k = 0; k < 8; ++k)
        SetOutputDigital(8 - k, (c >> k) & 1);
    // The clock is written after the data bits, so the character is already on the outputs when
    // the clock changes.
    SetOutputDigital(0, keyboard->Gedrueckt);
    const bool clr = GetInputDigital(0);
    // Only the falling edge clears the text; holding the input low does not clear it again on
    // later steps.
    if (!clr && LastClr)
        keyboard->ClearText();
    LastClr = clr;
}

void TBTTastatur::SimReset()
{
    // Starting from high makes an input that is low in the first step count as a falling edge, so
    // the text is cleared then.
    LastClr = true;
}

void TBTTastatur::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    canvas.Pen = TCanvasPen{MarkColor(), 1, Qt::SolidLine, TPenMode::Copy};
    canvas.Brush = TCanvasBrush{Selected ? clRed : clWhite, Qt::SolidPattern};
    canvas.Rectangle(cx - 50, cy - 20, cx + 50, cy + 20);
    canvas.Font = QFont(QStringLiteral("Arial"));
    canvas.Font.setBold(true);
    canvas.SetFontHeight(32);
    const QString ascii = QStringLiteral("ASCII");
    SymbolText(canvas, cx - canvas.TextWidth(ascii) / 2, cy - canvas.TextHeight(ascii) / 2, 32, clGray,
               ascii, true);
}
