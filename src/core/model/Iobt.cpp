/*
 * Runs the pins of a component: builds them, names them, places them around the body, stores them
 * and carries signal values between them. An input holds no value of its own. It points to the
 * output that drives its net, so a write to that output is what the input reads next. The pin
 * setters also refresh the owner's quick sources and inversion bits, which the inline accessors
 * read instead of the pin lists, so wiring has to go through those setters. A change of pin count
 * rebuilds a side in a fixed order: new pins, quick pointers, names, layout, then the listener.
 */
#include "core/model/Iobt.h"

#include "core/model/FormatVersion.h"
#include "core/model/FrontPanelHooks.h"
#include "core/model/ChangeCount.h"
#include "core/model/SettingsFields.h"
#include "core/model/ViewHooks.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/ValueText.h"

#include <QStringList>
#include <algorithm>

namespace {
// Most pins a stored component may declare on one side.
constexpr int32_t MaxStoredPins = 256;
} // namespace

// --- TBauteilPin ---------------------------------------------------------------------------

void TBauteilPin::SetName(const QString& name)
{
    PinWiringCount.Note(); // a "$" name makes a string pin
    m_name = name.left(10);
    SetFlag(kStringFlag, m_name.startsWith(QLatin1Char('$')));
    // The pin may have held a plain number until now, so Value is taken again from the stored
    // text. The shortcut in SetPinText relies on this agreement.
    if (IsStringPin())
        Value = m_text == QLatin1String("True") ? 5.0L : TextToValue(m_text);
}

// The shortcut compares buffer address and size, not characters, so an equal text in another
// buffer is simply parsed again. A pin that is not a string pin skips the shortcut, because a
// value write may have replaced the number since the last text.
void TBauteilPin::SetPinText(const QString& text)
{
    // A step that hands on an unchanged text hands on the same shared string, whose number a
    // string pin holds already: the text is read once, however long it is.
    if (IsStringPin() && text.constData() == m_text.constData() && text.size() == m_text.size())
        return;
    m_text = text;
    Value = text == QLatin1String("True") ? 5.0L : TextToValue(text);
}

// One count serves the pins of all components. SetName, SetSource, SetInverted and SetSameNet note
// a change even when the new setting equals the old one.
TChangeCount PinWiringCount;

void TBauteilPin::SetSource(TBauteilPin* source)
{
    PinWiringCount.Note();
    m_source = source;
    // Only the first kQuickInputs inputs have an owner. Their quick source is not left null here,
    // so the accessors can follow it without a test; an unconnected input gets the shared open
    // pin.
    if (m_owner)
        m_owner->m_quickSources[m_index] = source ? source : &TIOBauteil::OpenInputPin();
}

void TBauteilPin::SetInverted(bool inverted)
{
    PinWiringCount.Note();
    SetFlag(kInvertedFlag, inverted);
    if (!m_owner)
        return;
    // m_index is below kQuickInputs wherever an owner is set, so the shift stays in range. With
    // input 0 already inverted (mask 1), inverting input 2 sets bit 4 and gives 5; clearing it
    // returns to 1.
    const uint32_t bit = 1u << m_index;
    m_owner->m_invertedInputs = inverted ? (m_owner->m_invertedInputs | bit)
                                         : (m_owner->m_invertedInputs & ~bit);
}

void TBauteilPin::SetSameNet(std::vector<TBauteilPin*> pins)
{
    PinWiringCount.Note();
    m_sameNet = std::move(pins);
    // A net with a single driver keeps the direct write path. From two drivers on, writes go
    // through Contribution, so the list must include this pin for its own share to count.
    SetFlag(kSharedFlag, m_sameNet.size() >= 2);
}

// --- TIOBauteil ----------------------------------------------------------------------------

void TIOBauteil::DriveDigitalShared(TBauteilPin& p, bool level)
{
    // The pin's own share is stored before the net is searched. If this pin goes low while another
    // driver still contributes 5.0, the whole net stays high. A string pin alone on its net also
    // comes here, and its Value is left untouched.
    p.Contribution = level ? 5.0L : 0.0L;
    bool high = false;
    for (const TBauteilPin* q : p.SameNet()) {
        if (q->Contribution > 2.5L) {
            high = true;
            break;
        }
    }
    for (TBauteilPin* q : p.SameNet()) {
        if (!q->IsStringPin())
            q->Value.SetDigital(high);
    }
}

void TIOBauteil::DriveValueShared(TBauteilPin& p, Extended value)
{
    p.Contribution = value;
    // The sum is built from the contributions, not from the merged values, so repeated steps do
    // not pile up. Drivers giving 2.0 and 1.5 both end with Value 3.5, while their contributions
    // stay 2.0 and 1.5.
    Extended sum = 0.0L;
    for (const TBauteilPin* q : p.SameNet())
        sum += q->Contribution;
    for (TBauteilPin* q : p.SameNet()) {
        if (!q->IsStringPin())
            q->Value = sum;
    }
}

TIOBauteil::TIOBauteil()
{
    // Virtual calls made here reach this class's versions, not those of a derived class, and no
    // description is set yet. The label is therefore empty and the width provisional until
    // AfterConstruction repeats the work.
    SetLink(nullptr);
    X = 300;
    Y = 300;
    LayoutPins();
    SetNumber(0);
    SetMirrored(false);
    SymbolColor = 0;
    HelpContext = 1000;
    SetLabel(GetTypeName());
}

TIOBauteil::~TIOBauteil()
{
    // The element is not owned, so it is passed to the hook to be unlinked and is not deleted
    // here.
    if (Link)
        FrontPanelHooks().UnlinkElement(*Link);
    Link = nullptr;
}

void TIOBauteil::AfterConstruction()
{
    TBauteil::AfterConstruction();
    // The constructors ran before the final class's GetWidth, GetTypeName and pin naming were
    // reachable.
    if (m_description) {
        NameInputs();
        NameOutputs();
    }
    LayoutPins();
    // A label that a derived constructor has already set is kept.
    if (Label.isEmpty())
        SetLabel(GetTypeName());
}

void TIOBauteil::SetElementClass(const QString& className)
{
    m_elementClass = className.left(20);
}

void TIOBauteil::SetPrefix(const QString& prefix)
{
    m_prefix = prefix.left(10);
}

void TIOBauteil::Calculate() {}
void TIOBauteil::SimReset() {}
void TIOBauteil::NameInputs()
{
    if (m_description)
        NamePins(Inputs, ExpandPinNames(m_description->InputNames));
}

void TIOBauteil::NameOutputs()
{
    if (m_description)
        NamePins(Outputs, ExpandPinNames(m_description->OutputNames));
}

void TIOBauteil::Describe(const TComponentDescription& description)
{
    // The description must be stored before the counts are set, because SetInputCount and
    // SetOutputCount name their new pins from it.
    m_description = &description;
    SetInputCount(description.Inputs.Default);
    SetOutputCount(description.Outputs.Default);
    SetPrefix(description.Prefix.Current());
    HelpContext = description.HelpContext;
}

QString TIOBauteil::SymbolCaption() const
{
    return m_description ? m_description->Caption.Current() : QString();
}
void TIOBauteil::SimPrepare() {}

void TIOBauteil::SimEnd()
{
    SimReset();
}

void TIOBauteil::SetInputCount(int32_t count)
{
    if (OnBeforePinsChange)
        OnBeforePinsChange(this);
    count = std::max(count, 0);
    // Leaving here keeps the existing pins with their sources, inversion and names.
    if (count == InputCount)
        return;
    InputCount = count;
    // This destroys the old pins along with their wiring, so pointers to them held elsewhere are
    // invalid from here on.
    Inputs.clear();
    Inputs.reserve(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        auto pin = std::make_unique<TBauteilPin>();
        // Default names E0, E1 and so on remain on pins for which the description has no name.
        pin->SetName(QStringLiteral("E") + QString::number(k));
        Inputs.push_back(std::move(pin));
    }
    // The quick sources still describe the destroyed pins until this call. The listener is told
    // last, so it finds pins that are wired, named and placed.
    RefreshQuickPins();
    NameInputs();
    LayoutPins();
    if (OnPinsChanged)
        OnPinsChanged(this);
}

void TIOBauteil::SetOutputCount(int32_t count)
{
    if (OnBeforePinsChange)
        OnBeforePinsChange(this);
    count = std::max(count, 0);
    if (count == OutputCount)
        return;
    OutputCount = count;
    Outputs.clear();
    Outputs.reserve(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        auto pin = std::make_unique<TBauteilPin>();
        pin->SetName(QStringLiteral("A") + QString::number(k));
        Outputs.push_back(std::move(pin));
    }
    // Until this call the quick output pointers refer to destroyed pins, and a write to output 0
    // or 1 would go through them.
    RefreshQuickPins();
    NameOutputs();
    LayoutPins();
    if (OnPinsChanged)
        OnPinsChanged(this);
}

const TBauteilPin& TIOBauteil::OpenInputPin()
{
    // Created on first use and not freed, so quick sources can point to it for the life of the
    // program. It reads high as a level and 0.0 as a value, the same as the accessors give for
    // unconnected inputs beyond the quick ones.
    static const TBauteilPin* const open = [] {
        auto* pin = new TBauteilPin;
        pin->Value.SetOpenInput();
        return pin;
    }();
    return *open;
}

void TIOBauteil::RefreshQuickPins()
{
    m_invertedInputs = 0;
    for (size_t k = 0; k < size_t(kQuickInputs); ++k) {
        m_quickSources[k] = nullptr;
        if (k >= Inputs.size())
            continue;
        TBauteilPin& pin = *Inputs[k];
        pin.m_owner = this;
        pin.m_index = uint8_t(k);
        // Setting the pin's own source and inversion again looks idle, but it copies them into the
        // component's quick fields. Owner and index must be set first, or the setters would skip
        // that copy.
        pin.SetSource(pin.Source());
        pin.SetInverted(pin.Inverted());
    }
    for (size_t k = 0; k < size_t(kQuickOutputs); ++k)
        m_quickOutputs[k] = k < Outputs.size() ? Outputs[k].get() : nullptr;
}

int32_t TIOBauteil::GetWidth() const
{
    // The side with more pins decides: 4 pins give 100, 5 give 140 and 9 give 160.
    const int32_t m = std::max(InputCount, OutputCount);
    if (m <= 4)
        return 100;
    if (m <= 8)
        return 140;
    return 160;
}

void TIOBauteil::SetNumber(int32_t number)
{
    Number = number;
}

QString TIOBauteil::GetTypeName() const
{
    return m_description ? m_description->TypeName.Current() : QString();
}

QString TIOBauteil::GetLabel() const
{
    return Label;
}

void TIOBauteil::SetLabel(const QString& label)
{
    Label = label;
    // GetHint separates its lines with a carriage return, so one left in the label would split it
    // into extra lines.
    Label.replace(QLatin1Char('\r'), QLatin1Char(' '));
}

void TIOBauteil::SetLink(TFP_Element* element)
{
    Link = element;
}

void TIOBauteil::SetMirrored(bool mirrored)
{
    Mirrored = mirrored;
    LayoutPins();
}

void TIOBauteil::LayoutPins()
{
    // At least one pin row is assumed, so a component without pins still gets a body 80 high.
    const int32_t m = std::max({InputCount, OutputCount, int32_t(1)});
    Body.Left = X;
    Body.Top = Y;
    Body.Right = X + GetWidth();
    Body.Bottom = Y + (m + 1) * 40;

    // Vertical position of the k-th pin placed on a side carrying c pins.
    auto offsetFor = [&](size_t c) {
        // This centres the shorter side. With m = 4, a side of 4 pins starts at 10 / 5 = 2
        // pitches, a single pin at 10 / 2 = 5, and 3 pins at 2.5, which rounds to the even 2.
        const Extended ratio = Extended(2 * (m + 1)) / Extended(c + 1);
        return static_cast<int32_t>(RoundHalfEven(ratio)) * PinPitch;
    };
    const int32_t leftX = Body.Left - 40;
    const int32_t rightX = Body.Right + 40;

    const size_t ci = Inputs.size();
    if (ci > 0) {
        const int32_t offset = offsetFor(ci);
        for (size_t k = 0; k < ci; ++k) {
            // Unmirrored inputs run from the top down and outputs from the bottom up, so
            // Outputs[0] is lowest. Mirroring swaps the sides and reverses both orders, like
            // turning the symbol by 180 degrees.
            TBauteilPin& pin = Mirrored ? *Inputs[ci - 1 - k] : *Inputs[k];
            pin.X = Mirrored ? rightX : leftX;
            pin.Y = Y + offset + 40 * int32_t(k);
            pin.Length = 40;
        }
    }
    const size_t co = Outputs.size();
    if (co > 0) {
        const int32_t offset = offsetFor(co);
        for (size_t k = 0; k < co; ++k) {
            TBauteilPin& pin = Mirrored ? *Outputs[k] : *Outputs[co - 1 - k];
            pin.X = Mirrored ? leftX : rightX;
            pin.Y = Y + offset + 40 * int32_t(k);
            pin.Length = 40;
        }
    }
}

QString TIOBauteil::GetInputText(int i) const
{
    const TBauteilPin& p = *Inputs[i];
    if (!p.Source())
        return QString();
    // A string source passes its text on as it stands; other sources have their value formatted.
    // The input's inversion is not applied to either.
    if (p.Source()->IsStringPin())
        return p.Source()->GetPinText();
    return ValueToText(p.Source()->Value);
}

void TIOBauteil::SetOutputText(int i, const QString& text)
{
    // The text goes straight to this pin: neither inversion nor the merging of a shared net
    // applies.
    Outputs[i]->SetPinText(text);
}

void TIOBauteil::SetSelected(bool selected)
{
    Selected = selected;
    auto selectSegments = [this](const std::vector<std::unique_ptr<TBauteilPin>>& pins) {
        for (const auto& pin : pins) {
            if (!pin->Segment)
                continue;
            pin->Segment->Selected = Selected;
            if (const auto& repaint = BoardViewHooks().RepaintSegment)
                repaint(*pin->Segment);
        }
    };
    selectSegments(Inputs);
    selectSegments(Outputs);
}

bool TIOBauteil::HitTest(QPoint devicePoint, TCanvas& canvas)
{
    const TRect b = GetBounds();
    const QPoint a = canvas.LPtoDP(QPoint(b.Left, b.Top));
    const QPoint c = canvas.LPtoDP(QPoint(b.Right, b.Bottom));
    // Normalizing keeps the test valid when the canvas mapping flips an axis and the converted
    // corners come out in reverse order.
    return TRect{a.x(), a.y(), c.x(), c.y()}.Normalized().Contains(devicePoint);
}

void TIOBauteil::MoveBy(int32_t dx, int32_t dy)
{
    X += dx;
    Y += dy;
    // Body and pin positions are derived from X and Y, so they must be computed again after a
    // move.
    LayoutPins();
}

TRect TIOBauteil::GetBounds() const
{
    // The extra 60 on a side with pins takes in the 40-unit stubs, so HitTest also accepts clicks
    // on them.
    TRect r = Body.Inflated(8);
    const bool hasInputs = !Inputs.empty();
    const bool hasOutputs = !Outputs.empty();
    if (hasInputs) {
        if (Mirrored)
            r.Right += 60;
        else
            r.Left -= 60;
    }
    if (hasOutputs) {
        if (Mirrored)
            r.Left -= 60;
        else
            r.Right += 60;
    }
    if (!hasInputs && !hasOutputs)
        r.Left -= 60;
    return r;
}

void TIOBauteil::WriteData(TWriter& writer)
{
    // The order of these writes is the record format, and ReadData must follow it step by step.
    // The counts come before the inversion flags because they tell the reader how many flags
    // follow.
    TBauteil::WriteData(writer);
    writer.WriteInteger(X);
    writer.WriteInteger(Y);
    writer.WriteInteger(InputCount);
    writer.WriteInteger(OutputCount);
    writer.WriteBoolean(Mirrored);
    for (const auto& pin : Inputs)
        writer.WriteBoolean(pin->Inverted());
    for (const auto& pin : Outputs)
        writer.WriteBoolean(pin->Inverted());
    writer.WriteBoolean(RunTimeAdjustable);
    writer.WriteString(GetLabel());
    TSettingsFields fields;
    DescribeSettings(fields);
    fields.Write(writer);
}

void TIOBauteil::ReadData(TReader& reader, uint8_t version)
{
    TBauteil::ReadData(reader, version);
    X = reader.ReadInteger();
    Y = reader.ReadInteger();
    const int32_t inputs =
        TReader::CheckCount(reader.ReadInteger(), 0, MaxStoredPins, "InputCount");
    const int32_t outputs =
        TReader::CheckCount(reader.ReadInteger(), 0, MaxStoredPins, "OutputCount");
    // Both checks run before any pin is built, so a damaged count cannot cause a huge allocation.
    CheckStoredPins(inputs, outputs);
    SetInputCount(inputs);
    SetOutputCount(outputs);
    SetMirrored(reader.ReadBoolean());
    if (version >= FormatVersion::kPanelPages) {
        for (auto& pin : Inputs)
            pin->SetInverted(reader.ReadBoolean());
        for (auto& pin : Outputs)
            pin->SetInverted(reader.ReadBoolean());
    } else {
        // Older records hold no inversion flags. They are cleared explicitly because pins survive
        // when the stored count equals the current one.
        for (auto& pin : Inputs)
            pin->SetInverted(false);
        for (auto& pin : Outputs)
            pin->SetInverted(false);
    }
    if (version >= FormatVersion::kPrintSettings) {
        RunTimeAdjustable = reader.ReadBoolean();
        // The label is read even when it is not used, since the stream must move past it to reach
        // the settings.
        const QString label = reader.ReadString();
        if (!Ctx().LoadingFromLibrary)
            SetLabel(label);
    } else {
        RunTimeAdjustable = false;
        SetLabel(GetTypeName());
    }
    LayoutPins();
    TSettingsFields fields;
    DescribeSettings(fields);
    fields.Read(reader, version);
}

void TIOBauteil::DescribeSettings(TSettingsFields&) {}

void TIOBauteil::SaveSettings(TIniFile& ini, const QString& section)
{
    TSettingsFields fields;
    DescribeSettings(fields);
    fields.SaveState(ini, StateSection(section));
}

bool TIOBauteil::LoadSettings(TIniFile& ini, const QString& section, bool)
{
    TSettingsFields fields;
    DescribeSettings(fields);
    if (!fields.HasState())
        return false;
    fields.LoadState(ini, StateSection(section));
    for (const TSettingsField& f : fields.Fields()) {
        // A negative StateOutput means the field is not shown on an output; the upper limit covers
        // components with fewer outputs than the field names.
        if (f.StateOutput < 0 || size_t(f.StateOutput) >= Outputs.size())
            continue;
        // A bool field is written as a logic level, so true gives 5.0 rather than 1.0 on an output
        // that is not inverted. Both setters apply inversion and net merging.
        if (std::holds_alternative<bool*>(f.Target))
            SetOutputDigital(f.StateOutput, f.Value() != 0);
        else
            SetOutputValue(f.StateOutput, f.Value());
    }
    return true;
}

QString TIOBauteil::GetHint() const
{
    // With prefix "LED", number 2, label "Pump" and type "Lamp" the lines are "LED 2", "Pump" and
    // "Lamp". A label equal to the type name is left out.
    QStringList lines;
    if (!m_prefix.isEmpty())
        lines << m_prefix + QLatin1Char(' ') + QString::number(Number);
    const QString typeName = GetTypeName();
    const QString label = GetLabel();
    if (label != typeName)
        lines << label;
    lines << typeName;
    return lines.join(QLatin1Char('\r'));
}

// --- Captions inside the block symbol --------------------------------------------------------

void TIOBauteil::DrawSymbolCaption(TCanvas& canvas, const QString& caption, int32_t colour)
{
    canvas.Font.setFamily(QStringLiteral("ARIAL"));
    int height = 32;
    canvas.SetFontHeight(height);
    const int bodyWidth = Body.Right - Body.Left;
    const int bodyHeight = Body.Bottom - Body.Top;
    const int cx = Body.Left + bodyWidth / 2;
    const int cy = Body.Top + bodyHeight / 2 - 10;
    canvas.Brush.Style = Qt::NoBrush;
    canvas.TransparentText = true;
    const int th = canvas.TextHeight(caption);
    // The caption runs vertically, so its width is compared with the body's height. A body for 4
    // pins is 200 high and leaves 125; one for a single pin is 80 high and leaves just 5.
    const int room = bodyHeight - 75;
    while (canvas.TextWidth(caption) > room && height > 5)
        canvas.SetFontHeight(--height);
    canvas.SetFontHeight(--height);
    const int w = canvas.TextWidth(caption);
    canvas.FontColor = Selected ? clRed : colour;
    // Text turned by 90 degrees runs upward from its start, so it begins half its width below the
    // centre.
    if (w <= room)
        DrawRotatedText(canvas, cx - th / 2, caption, 90, cy + w / 2);
}

void TIOBauteil::DrawRotatedText(TCanvas& canvas, int x, const QString& text, int angle, int y)
{
    const QFont saved = canvas.Font;
    // The height is read before the family changes and set again afterwards, so the text keeps the
    // caller's size.
    const int height = canvas.FontHeight();
    canvas.Font.setFamily(QStringLiteral("Arial"));
    canvas.Font.setWeight(QFont::Normal);
    canvas.Font.setItalic(false);
    canvas.SetFontHeight(height);
    canvas.TextOutRotated(x, y, text, angle);
    canvas.Font = saved;
}

void TIOBauteil::DrawPinStub(TCanvas& canvas, const TBauteilPin& pin, bool isInput,
                             bool lit) const
{
    canvas.Pen = TCanvasPen{lit ? clRed : clBlack, 3, Qt::SolidLine, TPenMode::Copy};
    canvas.MoveTo(pin.X, pin.Y);
    // The two flags differ when the pin lies on the left, and the stub then runs right towards the
    // body. A mirrored input lies on the right, so its stub runs left.
    canvas.LineTo(isInput != Mirrored ? pin.X + 40 : pin.X - 40, pin.Y);
}

void TIOBauteil::DrawStateArrow(TCanvas& canvas, const TBauteilPin& pin, bool isInput,
                                bool lit) const
{
    if (lit && Ctx().SimRunning) {
        canvas.Pen = TCanvasPen{clGray, 1, Qt::SolidLine, TPenMode::Copy};
        canvas.Brush = TCanvasBrush{clLime, Qt::SolidPattern};
    } else {
        canvas.Pen = TCanvasPen{clBlack, 1, Qt::SolidLine, TPenMode::Copy};
        canvas.Brush = TCanvasBrush{clSilver, Qt::SolidPattern};
    }
    const int32_t x = isInput == Mirrored ? Body.Right : Body.Left;
    // The sign turns the tip to follow the signal: at x = 100 it lies at 107 normally and at 93
    // when mirrored, for inputs and outputs alike.
    const int32_t d = Mirrored ? -7 : 7;
    const int32_t y = pin.Y;
    canvas.Polygon({QPoint(x - d, y - d), QPoint(x + d, y), QPoint(x - d, y + d)});
}

void TIOBauteil::CheckStoredPins(int32_t inputs, int32_t outputs) const
{
    // Without a description only the general limit of MaxStoredPins applies.
    if (!m_description)
        return;
    TReader::CheckCount(inputs, m_description->Inputs.Lowest(), m_description->Inputs.Highest(),
                        "InputCount");
    TReader::CheckCount(outputs, m_description->Outputs.Lowest(),
                        m_description->Outputs.Highest(), "OutputCount");
}

QString TIOBauteil::StateSection(const QString& boardName) const
{
    // The section depends on the current number and prefix, so a component renumbered after saving
    // looks for its state under another name.
    return boardName + QLatin1Char('.') + Designator();
}

void TIOBauteil::NamePins(std::vector<std::unique_ptr<TBauteilPin>>& pins,
                          const QStringList& names)
{
    // The shorter list ends the loop: 3 names for 5 pins leave the last two unchanged, and surplus
    // names are ignored.
    for (qsizetype i = 0; i < names.size() && size_t(i) < pins.size(); ++i)
        pins[size_t(i)]->SetName(names[i]);
}

void TIOBauteil::NamePins(std::vector<std::unique_ptr<TBauteilPin>>& pins,
                          std::initializer_list<const char*> names)
{
    size_t i = 0;
    for (const char* name : names) {
        if (i >= pins.size())
            break;
        pins[i++]->SetName(QString::fromUtf8(name));
    }
}
