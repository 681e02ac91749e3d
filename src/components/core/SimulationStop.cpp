/*
 * Implements four blocks: one ends a run on a falling edge, one shows a live value, one sorts a
 * value into three ranges, and one puts the text of a named jump on its output. The stop block
 * does not end anything itself but calls one of two global hooks, which the application has to
 * fill. A jump target looks up its source by label in SimReset and afterwards follows that pointer
 * in Calculate, so the reset has to come before the run. The flat symbols share their bounds and
 * arrow with the jump.
 */
#include "components/core/SimulationStop.h"

#include "core/board/Platine.h"
#include "components/core/CoreComponents.h"
#include "components/signal/SignalSupport.h"
#include "core/model/Translator.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "ui/Formats.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QStringList>

std::function<void()> OnStopRequested;
std::function<void()> OnRuntimeCloseRequested;

namespace {
// Leaves the text colour alone; callers set FontColor themselves.
void UseArial(TCanvas& canvas, int height)
{
    canvas.Font.setFamily(QStringLiteral("ARIAL"));
    canvas.Font.setItalic(false);
    canvas.Font.setBold(false);
    canvas.SetFontHeight(height);
    canvas.TransparentText = true;
}

} // namespace

// --- TBTStop -------------------------------------------------------------------------------

const TComponentDescription TBTStop::Description{
    .Name = "TBTStop", .Prefix = {"Stp"}, .HelpContext = 18570, .TypeName = {"Simulation\rStop"},
    .Inputs = {1}, .InputNames = "|Stp", .Category = TPaletteCategory::Diverses};

TBTStop::TBTStop()
{
    Describe(Description);
}

void TBTStop::Calculate()
{
    // The level is recorded first: the request may run a whole end of run before it returns.
    if (!InputFell(0, LastInput))
        return;
    // In runtime mode the edge asks for the application to close, otherwise for the simulation to
    // stop. The two are never both requested, and an empty hook makes the edge do nothing.
    if (Ctx().RuntimeMode) {
        if (OnRuntimeCloseRequested)
            OnRuntimeCloseRequested();
    } else if (OnStopRequested) {
        OnStopRequested();
    }
}

void TBTStop::SimReset()
{
    TGrundBT::SimReset();
    // A low input at the start of a run must not look like a falling edge, or the run would be
    // stopped at once.
    LastInput = false;
}

void TBTStop::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    DrawMarkText(canvas, cx - 40, cy - 34, 35, QStringLiteral("STOP"));
}

// --- TBTTestpunkt --------------------------------------------------------------------------

const TComponentDescription TBTTestpunkt::Description{
    .Name = "TBTTestpunkt", .Prefix = {"TP"}, .HelpContext = 18531, .TypeName = {"Test"},
    .Inputs = {1}, .InputNames = "-", .Category = TPaletteCategory::PlusMasseTest};

TBTTestpunkt::TBTTestpunkt()
{
    Describe(Description);
}

void TBTTestpunkt::Calculate()
{
    // Only records the value; drawing is left to PaintPinStates, so calculation steps cost no
    // painting.
    Value = GetInputValue(0);
}

void TBTTestpunkt::SimReset()
{
    // Forces the first painting of a run.
    LastDrawn = Value - 1.0L;
    TGrundBT::SimReset();
}

TRect TBTTestpunkt::GetBounds() const
{
    return NarrowedBounds(TGrundBT::GetBounds());
}

QString TBTTestpunkt::DisplayText() const
{
    // Both conditions are needed for a live value. Paint tests the same pair for the text colour,
    // so red always goes with a number and grey with the word TEST.
    if (ShowStates && Ctx().SimRunning)
        return SignalSupport::ShortValueText(Value);  // as the value symbols write it: "1.23E4"
    return QStringLiteral("TEST");
}

void TBTTestpunkt::Paint(TCanvas& canvas)
{
    // The base class's Paint is not used, because this symbol is only a flat frame; its pin is
    // therefore drawn here.
    for (auto& pin : Inputs)
        DrawPin(canvas, *pin, true);
    canvas.Pen = TCanvasPen{MarkColor(), 3, Qt::SolidLine, TPenMode::Copy};
    canvas.Brush.Style = Qt::NoBrush;
    const TRect r = NarrowedBounds(TGrundBT::GetBounds());
    canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    const bool live = ShowStates && Ctx().SimRunning;
    UseArial(canvas, 25);
    canvas.FontColor = live ? clRed : clGray;
    const QString text = DisplayText();
    const int cx = CenterX();
    const int cy = CenterY();
    canvas.TextOut(cx - canvas.TextWidth(text) / 2, cy - 12, text);
}

void TBTTestpunkt::PaintPinStates(TCanvas& canvas)
{
    if (!ShowStates || !Ctx().SimRunning)
        return;
    // Painting is skipped while the value equals the one last drawn. The comparison is exact, so
    // even a change too small to show in the shortened text repaints the symbol. A NaN equals
    // nothing and is drawn on each call.
    if (Value == LastDrawn)
        return;
    LastDrawn = Value;
    Paint(canvas);
    TGrundBT::PaintPinStates(canvas);
}

// --- TBTRangeCheck -------------------------------------------------------------------------

const TComponentDescription TBTRangeCheck::Description{
    .Name = "TBTRangeCheck", .Prefix = {"RGC"}, .HelpContext = 18416,
    .TypeName = {"Bereichsprüfung", "Range check", "Testeur de limites"}, .Inputs = {3},
    .Outputs = {3}, .InputNames = "XH X XL", .OutputNames = "OL OK OH",
    .Category = TPaletteCategory::Vergleicher};

TBTRangeCheck::TBTRangeCheck()
{
    Describe(Description);
}

void TBTRangeCheck::Calculate()
{
    const Extended xh = GetInputValue(0);
    const Extended x = GetInputValue(1);
    const Extended xl = GetInputValue(2);
    // The band includes its lower limit and excludes its upper one. With XL = 2 and XH = 5, an X
    // of 1 sets OL, 2 and 4.9 set OK, and 5 sets OH. As long as XL is not above XH, exactly one
    // output is high for ordinary numbers. With the limits swapped, XL = 5 and XH = 2, an X of 3
    // sets both OL and OH and leaves OK low.
    SetOutputDigital(0, x < xl);
    SetOutputDigital(1, xl <= x && x < xh);
    SetOutputDigital(2, x >= xh);
}

void TBTRangeCheck::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    canvas.Brush = TCanvasBrush{clSilver, Qt::SolidPattern};
    canvas.FillRect(cx - 30, cy - 14, cx + 30, cy + 6);

    // Each stroke sets its own pen, so the order of the calls matters only where strokes overlap.
    auto line = [&canvas](int32_t colour, int width, int x1, int y1, int x2, int y2) {
        canvas.Pen = TCanvasPen{colour, width, Qt::SolidLine, TPenMode::Copy};
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    };
    // Three segments form one rising line, joined at the edges of the silver band, cy + 6 and cy -
    // 14. Blue, green and red mark the parts below, inside and above the range. Moving the band
    // means moving these joints and the arrow tips too.
    line(clBlue, 2, cx - 28, cy + 24, cx - 10, cy + 6);
    line(clGreen, 2, cx - 10, cy + 6, cx + 10, cy - 14);
    line(clRed, 2, cx + 10, cy - 14, cx + 28, cy - 32);
    // Dimension arrows onto the band's edges.
    line(clBlack, 1, cx, cy - 32, cx, cy - 14);
    line(clBlack, 1, cx - 3, cy - 18, cx, cy - 14);
    line(clBlack, 1, cx + 3, cy - 18, cx, cy - 14);
    line(clBlack, 1, cx, cy + 24, cx, cy + 6);
    line(clBlack, 1, cx - 3, cy + 10, cx, cy + 6);
    line(clBlack, 1, cx + 3, cy + 10, cx, cy + 6);

    canvas.Pen = TCanvasPen{clBlack, 1, Qt::SolidLine, TPenMode::Copy};
    canvas.Brush.Style = Qt::NoBrush;
    canvas.Rectangle(cx - 30, cy - 34, cx + 30, cy + 26);
}

// --- TBTJumpTarget -------------------------------------------------------------------------

const TComponentDescription TBTJumpTarget::Description{
    .Name = "TBTJumpTarget", .Prefix = {"JMPT"}, .HelpContext = 18532,
    .TypeName = {"Sprung (Ziel)", "Jump (Target)", "Saut (Cible)"}, .Outputs = {1},
    .OutputNames = "$", .Category = TPaletteCategory::Diverses};

TBTJumpTarget::TBTJumpTarget()
{
    Describe(Description);
    Editable = true;
    // The question mark stands for no jump chosen; EditProperties falls back to the same text.
    SetLabel(QStringLiteral("?"));
}

void TBTJumpTarget::Calculate()
{
    // Without a source the output is not written at all.
    if (Source)
        SetOutputText(0, Source->JumpText);
}

void TBTJumpTarget::SimReset()
{
    TGrundBT::SimReset();
    // Dropped before the search, so that a pointer from an earlier run is not kept when the jump
    // has been deleted or renamed, or when there is no board.
    Source = nullptr;
    if (!Board)
        return;
    // Refreshes the board's list of jumps before it is read below.
    Board->CollectJumps();
    const QString label = GetLabel();
    for (TIOBauteil* jump : Board->Jumps()) {
        auto* j = dynamic_cast<TBTJump*>(jump);
        // Labels have to match exactly. The loop does not stop at a match, so among several jumps
        // of the same name the last in the list wins.
        if (j && j->GetLabel() == label)
            Source = j;
    }
}

QString TBTJumpTarget::GetTypeName() const
{
    return Translate(QStringLiteral("Sprung")) + QStringLiteral(" (") + Translate(QStringLiteral("Ziel"))
        + QLatin1Char(')');
}

TRect TBTJumpTarget::GetBounds() const
{
    return NarrowedBounds(TGrundBT::GetBounds());
}

int TBTJumpTarget::EditProperties()
{
    QStringList labels;
    if (Board) {
        Board->CollectJumps();
        for (TIOBauteil* jump : Board->Jumps())
            labels << jump->GetLabel();
    }
    TDefault_Dlg& dlg = Default_Dlg(GetTypeName(), 18532);
    // Gives -1 when the current label belongs to no jump on the board, as with the question mark;
    // the combo row then starts without a valid entry.
    int32_t index = int32_t(labels.indexOf(GetLabel()));
    dlg.PropScrollbox->AddComboProp(Translate(QStringLiteral("Sprung")), index, labels, 100);
    const int result = dlg.Execute();
    // The label changes only on OK. An index outside the list, such as -1 on a board without
    // jumps, gives the question mark instead of reading past the end.
    if (result == mrOk)
        SetLabel(index >= 0 && index < labels.size() ? labels[index] : QStringLiteral("?"));
    return result;
}

void TBTJumpTarget::Paint(TCanvas& canvas)
{
    if (!Outputs.empty()) {
        // The pin without its name.
        TBauteilPin& pin = *Outputs[0];
        const QString name = pin.Name();
        pin.SetName(QString());
        DrawPin(canvas, pin, false);
        // The name belongs to the pin, not to the drawing, so it has to be put back after DrawPin.
        pin.SetName(name);
    }
    canvas.Pen = TCanvasPen{MarkColor(), 3, Qt::SolidLine, TPenMode::Copy};
    // Set after DrawPin, which changes the brush. The arrow is then an outline only, while the
    // jump's own arrow is filled.
    canvas.Brush.Style = Qt::NoBrush;
    UseArial(canvas, 25);
    canvas.FontColor = clBlack;
    PaintJumpArrow(canvas, *this);
}
