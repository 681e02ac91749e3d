/*
 * Implements the circuit devices that send MIDI messages, receive them, or connect an input
 * straight to an output. The message kind decides which single port a sending or receiving device
 * has; the connecting one has none. The settings dialog works largely on copies that ApplySettings
 * takes over, but a change of kind rebuilds the port at once. SimStart turns the stored selections
 * into shared handles through the administrator before the base class starts, and SimStop stops
 * the base class before it closes them. A selection is an index into the device name lists, with 0
 * for none.
 */
#include "hardware/midi/MidiInterface.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/PinEdit.h"
#include "hardware/midi/MidiAdministrator.h"
#include "hardware/midi/MidiReceivePorts.h"
#include "hardware/midi/MidiSendPorts.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr uint8_t kKindCount = 15;
// The system message of kinds 6..14.
constexpr uint8_t kSystemMessage[kKindCount] = {0, 0, 0, 0, 0, 0, 6, 8, 10, 11, 12, 14, 15, 3, 2};

// Kinds 0 to 5 have a class of their own; the others share one that is told its message, so kind
// 13 is set up with 3 from the table. The kind indexes the table unchecked and must be below
// kKindCount, which SetMessageType ensures through ValidKind.
std::unique_ptr<TMidiPort> NewSendPort(uint8_t kind)
{
    switch (kind) {
    case 0: return std::make_unique<TMidiSendNotePort>();
    case 1: return std::make_unique<TMidiSendPolyAftertouchPort>();
    case 2: return std::make_unique<TMidiSendControlChangePort>();
    case 3: return std::make_unique<TMidiSendPrgChangePort>();
    case 4: return std::make_unique<TMidiSendChannelAftertouchPort>();
    case 5: return std::make_unique<TMidiSendPitchwheelPort>();
    default: break;
    }
    auto port = std::make_unique<TMidiSendOthersPort>();
    port->SetKind(kSystemMessage[kind]);
    return port;
}

// Must stay in step with NewSendPort kind for kind, because both directions use the same stored
// numbers and the same MidiKindNames.
std::unique_ptr<TMidiPort> NewReceivePort(uint8_t kind)
{
    switch (kind) {
    case 0: return std::make_unique<TMidiReceiveNotePort>();
    case 1: return std::make_unique<TMidiReceivePolyAftertouchPort>();
    case 2: return std::make_unique<TMidiReceiveControlChangePort>();
    case 3: return std::make_unique<TMidiReceivePrgChangePort>();
    case 4: return std::make_unique<TMidiReceiveChannelAftertouchPort>();
    case 5: return std::make_unique<TMidiReceivePitchwheelPort>();
    default: break;
    }
    auto port = std::make_unique<TMidiReceiveOthersPort>();
    port->SetKind(kSystemMessage[kind]);
    return port;
}

// Stored kinds outside the table fall back to the first.
uint8_t ValidKind(int32_t kind)
{
    // Tested before narrowing: a combo box without a selection gives -1, which becomes 0, and 258
    // becomes 0 instead of wrapping to 2.
    return kind >= 0 && kind < kKindCount ? uint8_t(kind) : 0;
}

} // namespace

// The position in this list is the kind number that the dialog returns and the stream stores, so
// reordering the entries would change the meaning of saved circuits.
const QStringList& MidiKindNames()
{
    static const QStringList names{
        QStringLiteral("Note On/Off"),   QStringLiteral("Poly Aftertouch"),
        QStringLiteral("Control Change"), QStringLiteral("Program Change"),
        QStringLiteral("Channel Aftertouch"), QStringLiteral("Pitchwheel"),
        QStringLiteral("Tune Request"),  QStringLiteral("Timing Clock"),
        QStringLiteral("Start"),         QStringLiteral("Continue"),
        QStringLiteral("Stop"),          QStringLiteral("Active Sensing"),
        QStringLiteral("System Reset"),  QStringLiteral("Song Select"),
        QStringLiteral("Song Position")};
    return names;
}

// Seven port classes cover the fifteen kinds, since kinds 6 to 14 share the last one.
const TDeviceDescription TMIDIInterface::Description{
    .Name = "TMIDIInterface",
    .Ports = {ClassEntry<TMidiSendNotePort>(), ClassEntry<TMidiSendPolyAftertouchPort>(),
              ClassEntry<TMidiSendControlChangePort>(), ClassEntry<TMidiSendPrgChangePort>(),
              ClassEntry<TMidiSendChannelAftertouchPort>(),
              ClassEntry<TMidiSendPitchwheelPort>(), ClassEntry<TMidiSendOthersPort>()},
    .Prefix = {"MIDI-"}, .PaletteName = {"MIDI OUT"}, .Caption = {"MIDI"},
    .HelpContext = 35991,
    .Category = TPaletteCategory::MIDI};

const TDeviceDescription TMIDIReceiveInterface::Description{
    .Name = "TMIDIReceiveInterface",
    .Ports = {ClassEntry<TMidiReceiveNotePort>(), ClassEntry<TMidiReceivePolyAftertouchPort>(),
              ClassEntry<TMidiReceiveControlChangePort>(),
              ClassEntry<TMidiReceivePrgChangePort>(),
              ClassEntry<TMidiReceiveChannelAftertouchPort>(),
              ClassEntry<TMidiReceivePitchwheelPort>(), ClassEntry<TMidiReceiveOthersPort>()},
    .Prefix = {"MIDI-"}, .PaletteName = {"MIDI IN"}, .Caption = {"MIDI"},
    .HelpContext = 35991,
    .Category = TPaletteCategory::MIDI};

const TDeviceDescription TMIDIThruInterface::Description{
    .Name = "TMIDIThruInterface",
    .Prefix = {"MIDI-"}, .PaletteName = {"MIDI THRU"}, .Caption = {"MIDI"},
    .HelpContext = 35991,
    .Category = TPaletteCategory::MIDI};

TMIDIInterface::TMIDIInterface()
{
    Describe(Description);
    Name = QStringLiteral("MIDI OUT message");
    // Differs from the 0 requested next, so that SetMessageType cannot take its early return and
    // does build the first port.
    Kind = 1;
    TMIDIInterface::SetMessageType(0);
}

TMIDIInterface::~TMIDIInterface()
{
    if (m_registered)
        CloseDevices();
}

// Replaces the device's only port by one for the given kind. Ports owns the object and Port merely
// points to it, so a pointer to the port kept elsewhere must be renewed after this call. The new
// port has neither the old one's filters nor its MIDI handle; callers set the filters afterwards,
// and SimStart sets the handle.
void TMIDIInterface::SetMessageType(uint8_t kind)
{
    // Keeps the existing port and its filters when nothing changes.
    if (kind == Kind && Port)
        return;
    Kind = ValidKind(kind);
    ClearPorts();
    auto port = Role() == TRole::Receive ? NewReceivePort(Kind) : NewSendPort(Kind);
    Port = port.get();
    Ports.push_back(std::move(port));
    PropagateAddress();
    BuildPinList();
}

TMIDIReceiveInterface::TMIDIReceiveInterface()
{
    Describe(Description);
    Name = QStringLiteral("MIDI IN message");
    // The base made a send port; the receive port of the same kind replaces it.
    Port = nullptr;
    // Kind is already 0 from the base constructor, so it is the null Port that gets this call past
    // the early return.
    TMIDIInterface::SetMessageType(0);
}

TMIDIThruInterface::TMIDIThruInterface()
{
    Describe(Description);
    Name = QStringLiteral("MIDI THRU");
    TMIDIThruInterface::SetMessageType(0);
}

// Stores the kind, which still goes to the stream, but makes no port: messages pass through the
// connection between the two handles that OpenDevices sets up. Called from the constructor, it
// also drops the send port that the base made.
void TMIDIThruInterface::SetMessageType(uint8_t kind)
{
    Kind = ValidKind(kind);
    ClearPorts();
    Port = nullptr;
    BuildPinList();
}

QDialog* TMIDIThruInterface::CreateDialog()
{
    QDialog* dialog = TIOInterface::CreateDialog();
    // Without a port there are no pins to assign, so the button is hidden.
    if (auto* generic = dynamic_cast<TDefault_Dlg*>(dialog))
        generic->PinBtn->hide();
    return dialog;
}

// Fills the dialog according to the role. During a run, or in runtime mode, the rows end after the
// device selection, because changing the kind would replace the port in use.
void TMIDIInterface::getKonfigData()
{
    const TRole role = Role();
    if (role != TRole::Thru)
        TIOInterface::getKonfigData();
    // Refreshed before the combo boxes are filled, so that devices plugged in since the last call
    // are offered.
    ListMidiDevices();
    m_dlgSelection = BaseAddress;
    m_dlgKind = Kind;
    // KindChanged alters Kind while the dialog is open; this keeps the value RevertSettings goes
    // back to.
    m_openKind = Kind;
    m_dlgChannelFilter = Port && Port->ChannelFilter;
    m_dlgValueFilter = Port && Port->ValueFilter;
    // Pointers from an earlier dialog are cleared first, as KindChanged takes null to mean that
    // its rows do not exist.
    m_kindCombo = nullptr;
    m_filterCaption = m_channelRow = m_valueRow = nullptr;
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    if (role == TRole::Thru) {
        rows->AddCaptionProp(QStringLiteral("MIDI"));
        rows->AddComboProp(Translate(QStringLiteral("Eingang")), m_dlgSelection,
                           MidiInDeviceNames(), 200);
        rows->AddComboProp(QStringLiteral("Thru to"), SecondSelection, MidiOutDeviceNames(), 200);
        return;
    }
    rows->AddEditProp(Translate(QStringLiteral("Name")), Name, 0, 200);
    rows->AddCaptionProp(QStringLiteral("MIDI"));
    if (role == TRole::Receive)
        rows->AddComboProp(Translate(QStringLiteral("Eingang")), m_dlgSelection,
                           MidiInDeviceNames(), 200);
    else
        rows->AddComboProp(Translate(QStringLiteral("Ausgang")), m_dlgSelection,
                           MidiOutDeviceNames(), 200);
    if (DlgRuntimeMode || DlgSimRunning)
        return;
    rows->AddComboProp(QStringLiteral("MSG"), m_dlgKind, MidiKindNames(), 200);
    if (role != TRole::Receive)
        return;
    m_kindCombo = rows->LastCombo();
    rows->AddCaptionProp(Translate(QStringLiteral("Filter")));
    m_filterCaption = rows->Rows().back().get();
    // Both check rows get their captions from KindChanged.
    rows->AddCheckProp(QStringLiteral("Channel"), m_dlgChannelFilter);
    m_channelRow = rows->Rows().back().get();
    rows->AddCheckProp(QStringLiteral("Channel"), m_dlgValueFilter);
    m_valueRow = rows->Rows().back().get();
    // The combo box is also the context object, so the connection ends when it is destroyed.
    if (m_kindCombo)
        QObject::connect(m_kindCombo, &QComboBox::currentIndexChanged, m_kindCombo,
                         [this] { KindChanged(); });
    KindChanged();
}

// Rebuilds the port as soon as another kind is picked, so that the pin page shows the pins of that
// kind before the settings are applied, then adapts the filter rows.
void TMIDIInterface::KindChanged()
{
    if (DlgRuntimeMode || DlgSimRunning || !m_kindCombo || !m_channelRow)
        return;
    const uint8_t kind = ValidKind(m_kindCombo->currentIndex());
    SetMessageType(kind);
    // The previous port object has been replaced, so the pin editor is given the list again.
    PinPortDlg().PinEdit->SetPortliste(&Ports);

    // Captions of the value filter for kinds 0 to 3. Kind 2 shows "Channel" and "Control"; kinds 4
    // and 5 show the channel filter alone; from 6 on the whole filter group is hidden.
    const char* value[] = {"Note", "Note", "Control", "Program"};
    const auto caption = [](TProp* row, const QString& text) {
        row->Caption = text;
        row->Editor->NameLabel->setText(text);
        row->Editor->NameLabel->adjustSize();
    };
    m_filterCaption->Editor->setVisible(kind < 6);
    m_channelRow->Editor->setVisible(kind < 6);
    caption(m_channelRow, QStringLiteral("Channel"));
    m_valueRow->Editor->setVisible(kind < 4);
    if (kind < 4)
        caption(m_valueRow, QLatin1String(value[kind]));
    if (auto* dialog = dynamic_cast<TDefault_Dlg*>(SettingsDialog))
        dialog->FitToRows();
}

void TMIDIInterface::RevertSettings()
{
    // The port goes back to the kind it had at opening before the base class reverts the rest.
    if (HasSnapshot())
        SetMessageType(m_openKind);
    TIOInterface::RevertSettings();
}

void TMIDIInterface::ApplySettings()
{
    BaseAddress = uint16_t(std::clamp(m_dlgSelection, 0, 0xFFFF));
    PropagateAddress();
    if (Role() != TRole::Thru && !DlgRuntimeMode && !DlgSimRunning) {
        // An empty combo selection of -1 narrows to 255, which SetMessageType turns into kind 0.
        // The filters follow this call because a new port starts without them.
        SetMessageType(uint8_t(m_dlgKind));
        if (Port) {
            Port->SetChannelFilter(m_dlgChannelFilter);
            Port->SetValueFilter(m_dlgValueFilter);
        }
    }
    TIOInterface::ApplySettings();
    BuildPinList();
}

void TMIDIInterface::writeToStream(TWriter& writer)
{
    TIOInterface::writeToStream(writer);
    writer.WriteInteger(Kind);
    writer.WriteInteger(SecondSelection);
    // A device without a port writes no filter flags. readFromStream makes the same test after
    // SetMessageType, so the two agree on the length of the record; fields must be added to both
    // in the same order.
    if (Port) {
        writer.WriteBoolean(Port->ChannelFilter);
        writer.WriteBoolean(Port->ValueFilter);
    }
}

void TMIDIInterface::readFromStream(TReader& reader)
{
    TIOInterface::readFromStream(reader);
    // Must come before the filters are read: it creates the port that receives them and so decides
    // whether they are expected at all.
    SetMessageType(ValidKind(reader.ReadInteger()));
    SecondSelection = reader.ReadInteger();
    if (Port) {
        Port->SetChannelFilter(reader.ReadBoolean());
        Port->SetValueFilter(reader.ReadBoolean());
    }
    BuildPinList();
}

// Registers the device with the administrator according to its role. Selections count from 1 and
// device numbers from 0, so selection 3 opens device 2. A failed opening is reported and leaves a
// handle of 0, and the run goes on.
void TMIDIInterface::OpenDevices()
{
    TMidiAdministrator& administrator = MidiAdministrator();
    const int32_t selection = BaseAddress;
    // Set before any return; CloseDevices copes with a device that registered nothing, since the
    // administrator ignores unknown clients.
    m_registered = true;
    switch (Role()) {
    case TRole::Thru:
        // Without an input there is nothing to pass on, so the output is not opened either.
        if (selection == 0)
            return;
        Handle = administrator.OpenIn(this, selection - 1);
        ThruHandle = administrator.OpenOut(this, SecondSelection - 1);
        if (Handle != 0 && ThruHandle != 0)
            MidiSystem().Connect(Handle, ThruHandle);
        if (Handle == 0)
            ReportUnopened(MidiInDeviceNames(), selection);
        if (ThruHandle == 0 && SecondSelection > 0)
            ReportUnopened(MidiOutDeviceNames(), SecondSelection);
        return;
    case TRole::Receive:
        if (selection == 0)
            return;
        Handle = administrator.OpenIn(this, selection - 1);
        if (Handle == 0)
            ReportUnopened(MidiInDeviceNames(), selection);
        return;
    case TRole::Send:
        // Selection 0 becomes -1, which OpenOut refuses with 0; the test below keeps that case
        // from being reported as a failure.
        Handle = administrator.OpenOut(this, selection - 1);
        if (Handle == 0 && selection > 0)
            ReportUnopened(MidiOutDeviceNames(), selection);
        return;
    }
}

void TMIDIInterface::CloseDevices()
{
    TMidiAdministrator& administrator = MidiAdministrator();
    // The connection is undone while both handles are still valid, as closing may release them if
    // this was their last user.
    if (Role() == TRole::Thru && Handle != 0 && ThruHandle != 0)
        MidiSystem().Disconnect(Handle, ThruHandle);
    administrator.CloseIn(this);
    administrator.CloseOut(this);
    Handle = 0;
    ThruHandle = 0;
    m_registered = false;
}

void TMIDIInterface::ReportUnopened(const QStringList& names, int32_t selection)
{
    // A stored selection can lie beyond the present list: with three names, selection 5 is shown
    // as "#5".
    const QString device = selection < names.size() ? names[selection]
                                                     : QStringLiteral("#%1").arg(selection);
    MessageBoxText(Lang3Q("Das MIDI-Gerät \"%1\" lässt sich nicht öffnen.\n"
                          "Die Simulation läuft ohne das Gerät weiter.",
                          "The MIDI device \"%1\" cannot be opened.\n"
                          "The simulation goes on without the device.",
                          "Le périphérique MIDI « %1 » ne peut pas être ouvert.\n"
                          "La simulation continue sans le périphérique.")
                       .arg(device),
                   QString(Name).replace(QLatin1Char('\r'), QLatin1Char(' ')), mbOK, mtWarning);
}

void TMIDIInterface::SimStart()
{
    PropagateAddress();
    // Once filled, the list holds at least the "Kein" entry, so empty means that it was never
    // built.
    if (MidiOutDeviceNames().isEmpty())
        ListMidiDevices();
    OpenDevices();
    // Only a send port needs the handle. A receive port gets its messages through DispatchIn and
    // is given 0.
    if (Port)
        Port->MidiHandle = Role() == TRole::Send ? Handle : 0;
    TIOInterface::SimStart();
}

void TMIDIInterface::SimStop()
{
    // The base class stops while the devices are still open; only then are they closed and the
    // port's handle cleared.
    TIOInterface::SimStop();
    CloseDevices();
    if (Port)
        Port->MidiHandle = 0;
}

// BaseAddress goes under the key for its direction: MIDIOUT for a sender, MIDIIN otherwise. The
// thru device uses both keys, with SecondSelection as its output. The name is written but not read
// back by readFromIni.
void TMIDIInterface::writeToIni(TIniFile& ini, const QString& section)
{
    ini.WriteString(section, QStringLiteral("Name"), Name);
    const TRole role = Role();
    if (role == TRole::Send) {
        ini.WriteInteger(section, QStringLiteral("MIDIOUT"), BaseAddress);
        return;
    }
    ini.WriteInteger(section, QStringLiteral("MIDIIN"), BaseAddress);
    if (role == TRole::Thru)
        ini.WriteInteger(section, QStringLiteral("MIDIOUT"), SecondSelection);
}

void TMIDIInterface::readFromIni(TIniFile& ini, const QString& section)
{
    const TRole role = Role();
    const QString key = role == TRole::Send ? QStringLiteral("MIDIOUT") : QStringLiteral("MIDIIN");
    // A missing key gives 0, no device. The clamp keeps the cast from wrapping: -1 becomes 0
    // rather than 65535.
    BaseAddress = uint16_t(std::clamp(ini.ReadInteger(section, key, 0), 0, 0xFFFF));
    if (role == TRole::Thru)
        SecondSelection = ini.ReadInteger(section, QStringLiteral("MIDIOUT"), 0);
    PropagateAddress();
}
