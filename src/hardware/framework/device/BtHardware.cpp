/*
 * Joins one owned TIOInterface to the board and avoids handing on values that have not changed.
 * SimReset calls PrepareFeeds to sort the pins into kinds and drop old records, then starts the
 * device. Each Calculate passes inputs through Feed, lets the device work and, unless ShownCurrent
 * holds, copies its inputs to the component outputs in reverse order. A change in PinWiringCount
 * makes the next step feed every input again. Loading, naming and the settings dialog keep the
 * component's pins in line with the device's.
 */
#include "hardware/framework/device/BtHardware.h"

#include "core/board/BoardHooks.h"
#include "core/board/Platine.h"
#include "core/model/ClassRegistry.h"
#include "core/model/ChangeCount.h"
#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/device/PinEdit.h"
#include "hardware/framework/device/RuntimeOptionForm.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "ui/FieldRows.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QCheckBox>

namespace {

constexpr int32_t kNoDeviceHelpContext = 35500;

// Throws EClassNotFound if the registry's object is not a TIOInterface. The object is released
// only after the cast, so it is freed on that path.
std::unique_ptr<TIOInterface> CreateDevice(const QString& className)
{
    std::unique_ptr<TPersistentObject> object = ClassRegistry().CreateByName(className);
    auto* device = dynamic_cast<TIOInterface*>(object.get());
    if (!device)
        throw EClassNotFound(className);
    object.release();
    return std::unique_ptr<TIOInterface>(device);
}

} // namespace

// An empty result means that no device class belongs to the stored name; Create and the class hook
// both test for it.
QString HardwareDeviceClass(const QString& storedName)
{
    return ClassRegistry().DeviceClassOfStoredName(storedName);
}

// --- Component -----------------------------------------------------------------------------------

TBTHardware::TBTHardware()
{
    // Starting values for a component without a device; the help context changes once one is taken
    // over.
    HelpContext = kNoDeviceHelpContext;
    SetElementClass(QString());
    Editable = true;
    BodyColor1 = 0x909090;
    BodyColor2 = 0xD0D0D0;
}

TBTHardware::~TBTHardware() = default;

// An unknown name throws before a component is made. A name that maps to plain TIOInterface gives
// a component with no device, which ReadData can fill from the stream.
std::unique_ptr<TBTHardware> TBTHardware::Create(const QString& storedName)
{
    const QString deviceClass = HardwareDeviceClass(storedName);
    if (deviceClass.isEmpty())
        throw EClassNotFound(storedName);
    auto component = NewObject<TBTHardware>();
    if (deviceClass != QLatin1String(TIOInterface::StaticClassName()))
        component->SetInterface(CreateDevice(deviceClass));
    return component;
}

// Needs a non-null device, since its name is read at once to become the label.
std::unique_ptr<TBTHardware> TBTHardware::CreateWith(std::unique_ptr<TIOInterface> device)
{
    auto component = NewObject<TBTHardware>();
    component->SetInterface(std::move(device));
    component->SetLabel(component->Interface->Name);
    return component;
}

void TBTHardware::SetInterface(std::unique_ptr<TIOInterface> device)
{
    Interface = std::move(device);
    TakeFromInterface();
}

// Without a device the old prefix, caption and pins stay. Prefix and caption are cut to 10 and 40
// characters.
void TBTHardware::TakeFromInterface()
{
    if (!Interface)
        return;
    SetPrefix(Interface->Praefix().left(10));
    Caption = Interface->Beschriftung().left(40);
    TakePinsFromInterface();
}

// The device's inputs are the component's outputs and the other way round.
void TBTHardware::TakePinsFromInterface()
{
    // Sizes both pin lists before they are named, and lays the pins out last.
    SetInputCount(Interface->OutputCount);
    SetOutputCount(GetInputCount(*Interface));
    NameInputs();
    NameOutputs();
    HelpContext = Interface->HelpContext;
    LayoutPins();
}

void TBTHardware::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    RepaintPins(canvas);
    DrawSymbolCaption(canvas, Caption, Ctx().ColorSymbols ? clWhite : clBlack);
}

void TBTHardware::DrawPinLine(TCanvas& canvas, TBauteilPin& pin, bool isInput, bool lit)
{
    if (ShowLineStates)
        TGrundBT::DrawPinLine(canvas, pin, isInput, lit);
    DrawPinArrow(canvas, pin, isInput, lit);
}

void TBTHardware::WriteData(TWriter& writer)
{
    TIOBauteil::WriteData(writer);
    if (Interface) {
        writer.WriteString(QString::fromLatin1(Interface->ClassName()));
        Interface->writeToStream(writer);
    } else {
        // Keeps the stream in one form: without a device, the name and data of a plain
        // TIOInterface are written.
        TIOInterface bare;
        writer.WriteString(QString::fromLatin1(bare.ClassName()));
        bare.writeToStream(writer);
    }
}

void TBTHardware::ReadData(TReader& reader, uint8_t version)
{
    // SetLabel raises this flag, so clearing it first shows whether the base class read a label.
    m_labelSet = false;
    TIOBauteil::ReadData(reader, version);
    const bool created = !Interface;
    // The class name is read only if there is no device yet; an existing one goes straight to its
    // own data.
    if (created) {
        const QString className = reader.ReadString();
        auto device = CreateDevice(className);
        Interface = std::move(device);
        SetPrefix(Interface->Praefix().left(10));
        Caption = Interface->Beschriftung().left(40);
    }
    Interface->readFromStream(reader);
    // The stored label is the device's name; a device made only now takes it over.
    if (created && m_labelSet)
        Interface->Name = Label;
    TakePinsFromInterface();
}

// Shows the device's settings and returns the dialog result, or mrCancel if there is no device.
// Rows come from the device, from its declared fields and from the runtime option, and the values
// are taken over before the pins are rebuilt.
int TBTHardware::EditProperties()
{
    if (!Interface)
        return mrCancel;
    TIOInterface& device = *Interface;
    const bool runtime = Ctx().RuntimeMode;
    const bool running = Ctx().SimRunning;
    device.DlgRuntimeMode = runtime;
    device.DlgSimRunning = running;
    device.SettingsDialog = device.CreateDialog();
    device.getKonfigData();
    TSettingsFields fields;
    device.DescribeSettings(fields);
    // The declared fields' rows follow the rows the device adds itself.
    TFieldRows fieldRows(fields);
    // Null when the dialog has no row sheet; the declared fields are then neither shown nor taken.
    TPropScrollbox* fieldSheet = device.DialogRows();
    if (fieldSheet)
        fieldRows.AddTo(*fieldSheet);
    auto* generic = dynamic_cast<TDefault_Dlg*>(device.SettingsDialog);
    if (!runtime && !running && generic)
        generic->PropScrollbox->AddCheckProp(Translate(QStringLiteral("Zur Laufzeit einstellbar")),
                                             RunTimeAdjustable);
    // A device with a form of its own offers the runtime option through a check box there instead
    // of a generic row. It stays null in runtime mode and during a simulation.
    auto* ownForm = dynamic_cast<TRuntimeOptionForm*>(device.SettingsDialog);
    QCheckBox* runtimeBox = ownForm && !runtime && !running ? ownForm->RuntimeOptionBox() : nullptr;
    if (runtimeBox) {
        runtimeBox->setChecked(RunTimeAdjustable);
        runtimeBox->show();
    }
    if (!runtime) {
        if (generic)
            generic->HelpContext = device.HelpContext;
    }
    const int result = device.ExecuteDialog();
    if (result == mrOk) {
        // The field values must be in the device before ApplySettings works with them.
        if (fieldSheet)
            fieldRows.Take();
        device.ApplySettings();
        // New settings can change the number of pins, so the counts are read again before the
        // names are set.
        SetInputCount(device.OutputCount);
        SetOutputCount(GetInputCount(device));
        // Read only after OK, so Cancel leaves the option unchanged.
        if (runtimeBox)
            RunTimeAdjustable = runtimeBox->isChecked();
    } else {
        device.RevertSettings();
    }
    device.SettingsDialog = nullptr;
    NameInputs();
    NameOutputs();
    LayoutPins();
    return result;
}

QString TBTHardware::GetHint() const
{
    const uint16_t base = Interface ? Interface->BaseAddress : 0;
    QString hint = TGrundBT::GetHint() + QStringLiteral("\rPort ") + WordToHex(base)
                   + QStringLiteral("h ( ") + QString::number(base) + QStringLiteral(" )");
    if (Interface && !Interface->StatusMessage().isEmpty())
        hint += QLatin1Char('\r') + Interface->StatusMessage();
    return hint;
}

// One simulation step. After a wiring change every input is fed; otherwise only the live ones are.
// The device then works, and its inputs are copied out if the shown values may be out of date.
void TBTHardware::Calculate()
{
    if (!Interface)
        return;
    TIOInterface& device = *Interface;
    if (m_feeds.size() != size_t(InputCount) || m_textOutputs.size() != size_t(OutputCount))
        PrepareFeeds(); // stepped without a run start (a test, a single step)
    // PrepareFeeds sets the remembered count to a value that differs from this one, so the first
    // step after it takes the full pass.
    const uint64_t wiring = PinWiringCount.Get();
    if (wiring != m_feedWiring) {
        // Every input handed on as it reads now, in order, and the live ones listed anew.
        m_feedWiring = wiring;
        m_liveFeeds.clear();
        for (size_t i = 0; i < m_feeds.size(); ++i) {
            const TFeed& feed = m_feeds[i];
            // An input with no source, no text and no need for every step is fed once here and
            // then left alone until the wiring changes.
            if (Inputs[i]->Source() || feed.EveryStep || feed.Text)
                m_liveFeeds.push_back(uint32_t(i));
            Feed(i);
        }
    } else {
        for (uint32_t i : m_liveFeeds)
            Feed(i);
    }
    device.MachEsJetzt();
#ifdef NDEBUG
    // With NDEBUG unset the call below is made even when the values are current, so that its check
    // can run.
    if (ShownCurrent())
        return; // the common case, without a call
#endif
    CopyDeviceInputs();
}

// Hands one input to the device if its level differs from the last one sent. A level of 1.5 in two
// steps running is sent once, unless EveryStep is set. Text is passed on at every call.
void TBTHardware::Feed(size_t i)
{
    TFeed& feed = m_feeds[i];
    const Extended level = GetInputLevel(int32_t(i));
    // Fresh forces the first send, as the initial Last might happen to equal the level.
    if (feed.Fresh || feed.EveryStep || !SamePinValue(level, feed.Last)) {
        Interface->SetValue(int32_t(i), level);
        feed.Last = level;
        feed.Fresh = false;
    }
    if (feed.Text)
        Interface->SetText(int32_t(i), GetInputText(int32_t(i)));
}

// Copies device inputs to the component outputs and records what was shown. With 3 outputs, output
// 0 shows device input 2.
void TBTHardware::CopyDeviceInputs()
{
    TIOInterface& device = *Interface;
    const int32_t n = OutputCount;
    if (ShownCurrent()) {
#ifndef NDEBUG
        // Debug builds compare each shown value with the device and stop the program if one
        // changed unnoticed.
        for (int32_t j = 0; j < n; ++j)
            if (!SamePinValue(device.GetInputValue(n - 1 - j), m_shown[size_t(j)]))
                qFatal("Input %d of %s changed without the pin operations", n - 1 - j,
                       qPrintable(device.Name));
#endif
        return;
    }
    // Both counts are read before the loop, so a change made during the copying is not covered by
    // what is recorded below.
    const uint64_t changes = PinChanges();
    const uint64_t wiring = PinWiringCount.Get();
    bool tracked = true;
    m_shown.resize(size_t(n));
    for (int32_t j = 0; j < n; ++j) {
        bool fromPin = false;
        const Extended value = device.ReadInput(n - 1 - j, fromPin);
        SetOutputAnalog(j, value);
        m_shown[size_t(j)] = value;
        const TBauteilPin& pin = *Outputs[size_t(j)];
        // One output is enough to make the whole set untracked: a value not taken from a pin, a
        // string pin, or a net with two or more members.
        tracked = tracked && fromPin && !pin.IsStringPin() && pin.SameNet().size() < 2;
        if (m_textOutputs[size_t(j)]) {
            SetOutputText(j, device.GetInputText(n - 1 - j));
            // Text is not compared with what was shown, so a text output rules out tracking.
            tracked = false;
        }
    }
    m_shownTracked = tracked;
    m_shownChanges = changes;
    m_shownWiring = wiring;
}

// Sorts the pins by kind for the coming run. It has to run again when the pin counts change, which
// Calculate detects by the list sizes.
void TBTHardware::PrepareFeeds()
{
    const TIOInterface& device = *Interface;
    m_feeds.assign(size_t(InputCount), TFeed{});
    for (int32_t i = 0; i < InputCount; ++i) {
        TFeed& feed = m_feeds[size_t(i)];
        feed.Text = Inputs[size_t(i)]->Name().startsWith(QLatin1Char('$'));
        // Inputs beyond the device's pin list, and pins that keep a history, must get their level
        // even when it repeats.
        feed.EveryStep = size_t(i) >= device.Pins.size() || device.PinKeepsHistory(i);
    }
    m_textOutputs.assign(size_t(OutputCount), 0);
    for (int32_t j = 0; j < OutputCount; ++j)
        m_textOutputs[size_t(j)] = Outputs[size_t(j)]->Name().startsWith(QLatin1Char('$'));
    m_shownTracked = false;
    // The largest 64-bit value serves as "not fed yet" and makes the next Calculate feed every
    // input.
    m_feedWiring = ~uint64_t(0);
}

void TBTHardware::SimReset()
{
    if (!Interface)
        return;
    TIOInterface& device = *Interface;
    // Old records are dropped before the device starts, so nothing sent in an earlier run counts
    // as already delivered.
    PrepareFeeds();
    for (int32_t i = 0; i < InputCount; ++i)
        device.SetPinUsed(i, Inputs[size_t(i)]->Connected);
    const int32_t n = OutputCount;
    for (int32_t j = 0; j < n; ++j)
        device.SetInputUsed(n - 1 - j, Outputs[size_t(j)]->Connected);
    device.SimStart();
}

void TBTHardware::SimEnd()
{
    if (Interface)
        Interface->SimStop();
}

void TBTHardware::NameInputs()
{
    if (!Interface)
        return;
    for (int32_t i = 0; i < InputCount && i < Interface->OutputCount; ++i)
        Inputs[size_t(i)]->SetName(Interface->GetOutputLabel(i).left(10));
    // An index outside the component's inputs, such as -1, names nothing.
    const int32_t clock = Interface->ClockInput();
    if (clock >= 0 && clock < InputCount)
        Inputs[size_t(clock)]->SetName(Interface->GetOutputLabel(clock).left(10));
}

void TBTHardware::NameOutputs()
{
    if (!Interface)
        return;
    const int32_t inputs = Interface->GetPinCount() - Interface->OutputCount;
    const int32_t n = OutputCount;
    // Uses the same mirrored index as CopyDeviceInputs, so that name and value belong to one
    // device input.
    for (int32_t j = 0; j < n && j < inputs; ++j)
        Outputs[size_t(j)]->SetName(Interface->GetInputLabel(n - 1 - j).left(10));
}

QString TBTHardware::GetTypeName() const
{
    return Interface ? Interface->BiboName() : QStringLiteral("Hardware");
}

QString TBTHardware::GetLabel() const
{
    return Interface ? Interface->Name : QStringLiteral("Hardware");
}

// The label goes to the device, whose Name GetLabel prefers, and also to Label for the time when
// there is none.
void TBTHardware::SetLabel(const QString& label)
{
    m_labelSet = true;
    if (Interface)
        Interface->Name = label;
    Label = label;
}

void TBTHardware::SetStepCallback(const std::function<void()>& step)
{
    if (!Interface)
        return;
    // Device and present ports get the same callback; without a device the call has no effect.
    Interface->StepCallback = step;
    for (auto& port : Interface->Ports)
        port->StepCallback = step;
}

// --- Hooks -------------------------------------------------------------------------------------

void InstallHardwareHooks()
{
    TBoardServiceHooks& board = BoardServiceHooks();
    board.HardwareClassByName = [](const QString& name) -> THardwareFactory {
        // An empty factory tells the caller that the name is no hardware component, so Create's
        // exception for unknown names is not reached this way.
        if (HardwareDeviceClass(name).isEmpty())
            return {};
        return [name]() -> std::unique_ptr<TBauteil> { return TBTHardware::Create(name); };
    };
    board.ReleaseHardwareInterface = [](TIOBauteil& item) {
        // Only the device is freed; the component stays and its methods then find a null
        // Interface.
        if (auto* hardware = dynamic_cast<TBTHardware*>(&item))
            hardware->Interface.reset();
    };

    TSimulationHooks& simulation = SimulationHooks();
    simulation.SetStepCallback = [](TBauteil& item, const TStepCallback& step) {
        if (auto* hardware = dynamic_cast<TBTHardware*>(&item))
            hardware->SetStepCallback(step);
    };
    simulation.PrepareInterface = [](TBauteil& item) {
        auto* hardware = dynamic_cast<TBTHardware*>(&item);
        // Components of other kinds, or without a device, are passed over.
        if (hardware && hardware->Interface)
            hardware->Interface->SimPrepare();
    };

    TPinPortDialogHooks pinHooks;
    pinHooks.Show = [](const QString& caption) { PinPortDlg().Execute(caption); };
    pinHooks.ClearPinEditorHooks = [] { ClearPinEditorHooks(); };
    SetPinPortDialogHooks(std::move(pinHooks));
}

// Expects the device class itself and goes directly to the registry, without the stored-name
// lookup.
std::unique_ptr<TBTHardware> CreateHardwareComponent(const QString& deviceClass)
{
    return TBTHardware::CreateWith(CreateDevice(deviceClass));
}
