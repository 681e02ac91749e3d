/*
 * Keeps one line object per COM number in a static table and lets devices find theirs by
 * ComNumber. PropagateAddress hands that object to a device's serial ports, so it must run again
 * after the number changes. SimStart prepares and opens the line, ResetPins reopens it and drops
 * old input, and SimStop closes it. Dialog values pass through one shared struct, filled by
 * getKonfigData and put on the object by ApplySettings.
 */
#include "hardware/transport/SerialInterface.h"

#include "core/model/Translator.h"
#include "platform/Context.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>

namespace {

std::array<std::shared_ptr<TCate>, kComTableSize>& Table()
{
    static std::array<std::shared_ptr<TCate>, kComTableSize> table;
    return table;
}

// The objects close their ports and notifiers while the application still exists.
void EnsureCleanupAtExit()
{
    static bool registered = false;
    // Without an application the flag stays false, so the next new table entry tries again; once
    // set, it keeps the routine from being added twice.
    if (!registered && QCoreApplication::instance()) {
        qAddPostRoutine(FreeComTable);
        registered = true;
    }
}

// The ports that failed and were reported in the current run.
std::array<bool, kComTableSize>& Reported()
{
    static std::array<bool, kComTableSize> reported{};
    return reported;
}

void AddBitPins(TIOPort& port, const char* prefix)
{
    for (int i = 0; i < 8; ++i)
        port.AddPin(QStringLiteral("Bit ") + QString::number(i),
                    QString::fromLatin1(prefix) + QString::number(i), 0.0L, 5.0L, false);
}

} // namespace

std::shared_ptr<TCate> ComTableEntry(int32_t n)
{
    // A lookup creates a missing object, so code that must know whether one existed asks
    // ComTableHas first.
    if (n < 0 || n >= kComTableSize)
        return nullptr;
    auto& entry = Table()[size_t(n)];
    if (!entry) {
        EnsureCleanupAtExit();
        entry = std::make_shared<TCate>();
    }
    return entry;
}

bool ComTableHas(int32_t n)
{
    return n >= 0 && n < kComTableSize && Table()[size_t(n)] != nullptr;
}

void FreeComTable()
{
    for (auto& entry : Table()) {
        // Closed before the entry lets go, because a port that still holds the object would
        // otherwise keep the line open.
        if (entry)
            entry->SetPort(0);
        entry.reset();
    }
}

TSerialDialogValues& SerialDialogValues()
{
    static TSerialDialogValues values;
    return values;
}

QStringList ComList()
{
    return ComChoices(99, Translate(QStringLiteral("Kein")));
}

TSerialDOutPort::TSerialDOutPort()
{
    Name = Lang3Q("8-Bit Digital Ausgang", "8 bit digital output", "Sortie digitale 8 bits");
    AddBitPins(*this, "DO");
    SetInput(false);
}

TSerialDInPort::TSerialDInPort()
{
    Name = Lang3Q("8-Bit Digitaleingang", "8 bit digital input", "Entrée digitale 8 bits");
    AddBitPins(*this, "DI");
    SetInput(true);
}

const TDeviceDescription TSerialInterface::Description{
    .Name = "TSerialInterface",
    .Ports = {ClassEntry<TSerialPort>(), ClassEntry<TSerialDOutPort>(), ClassEntry<TSerialDInPort>()},
    .Prefix = {"HW"}, .PaletteName = {"Hardware"}, .Caption = {"Interface"}};

TSerialInterface::TSerialInterface()
{
    Describe(Description);
    NameAsNew("Serielle Schnittstelle", "Serial interface", "Interface série");
    SetComPort(0);
}

void TSerialInterface::NameAsNew(const char* german, const char* english, const char* french)
{
    // Only the pointers are kept, so the three texts must outlive the device, as string literals
    // do.
    m_newName = {german, english, french};
    Name = Lang3Q(german, english, french);
}

QString TSerialInterface::ShownName() const
{
    QString shown = Name;
    // A device stored as "Serial interface" is shown as "Serielle Schnittstelle" in a German
    // program. Name itself stays as it is, and unset entries are skipped.
    for (const char* named : m_newName)
        if (named && Name == QString::fromUtf8(named))
            shown = Lang3Q(m_newName[0], m_newName[1], m_newName[2]);
    return shown.replace(QLatin1Char('\r'), QLatin1Char(' '));
}

std::shared_ptr<TCate> TSerialInterface::SharedCate()
{
    // Noted before ComTableEntry, which creates the object and would hide that it was missing.
    const bool made = !ComTableHas(ComNumber);
    auto cate = ComTableEntry(ComNumber);
    if (made)
        PreparePort();
    return cate;
}

TCate& TSerialInterface::GetCate()
{
    return *SharedCate();
}

void TSerialInterface::SetComPort(int32_t n)
{
    // The test for the same number also protects the object: without it, the reset below would
    // drop the entry just chosen as target.
    if (n < 0 || n >= kComTableSize || n == ComNumber)
        return;
    // Only an object made here gets this buffer size; an existing one keeps its own.
    if (!ComTableHas(n))
        ComTableEntry(n)->SetReadBufferSize(16000);
    TCate& target = *ComTableEntry(n);
    if (ComTableHas(ComNumber)) {
        auto old = ComTableEntry(ComNumber);
        // Settings only: the target may be open for other devices, and a refusal of the line
        // is reported when the port opens.
        try {
            // A refusal skips the settings that come after it, but the old object is still closed
            // and the device still moves.
            target.SetBaudRate(old->BaudRate());
            target.SetParity(old->Parity());
            target.SetDatabits(old->Databits());
            target.SetStopbits(old->Stopbits());
        } catch (const ECommError&) {
        }
        old->SetPort(0);
        Table()[size_t(ComNumber)].reset();
    }
    // ComNumber and BaseAddress change together, so the address always names the same port as the
    // table index.
    ComNumber = int16_t(n);
    BaseAddress = uint16_t(n);
}

void TSerialInterface::PreparePort()
{
    if (ComNumber != 0)
        PrepareLine();
}

void TSerialInterface::PrepareLine()
{
    TCate& cate = *ComTableEntry(ComNumber);
    if (cate.Port() != 0)
        cate.SetPort(0);
}

void TSerialInterface::PropagateAddress()
{
    TIOInterface::PropagateAddress();
    auto cate = SharedCate();
    // Ports of other types have no Comm and are passed over. For serial ports the new pointer
    // replaces the object of an earlier number.
    for (auto& port : Ports)
        if (auto* serial = dynamic_cast<TSerialPort*>(port.get()))
            serial->Comm = cate;
}

void TSerialInterface::ReportPortFailure(const QString& reason)
{
    // The flag belongs to the COM number, not to the device: two devices on a failing COM 3 give
    // one message. Number 0 has no line that could fail.
    if (ComNumber <= 0 || Reported()[size_t(ComNumber)])
        return;
    // Set before the box opens, so a further failure while it is showing brings up no second one.
    Reported()[size_t(ComNumber)] = true;
    const QString text = Lang3Q("COM %1 (%2) lässt sich nicht benutzen: %3\n"
                                "Die Simulation läuft ohne diese Schnittstelle weiter.",
                                "COM %1 (%2) cannot be used: %3\n"
                                "The simulation goes on without this port.",
                                "COM %1 (%2) ne peut pas être utilisé : %3\n"
                                "La simulation continue sans ce port.")
                             .arg(ComNumber)
                             .arg(ComDeviceNode(ComNumber), reason);
    MessageBoxText(text, ShownName(), mbOK, mtWarning);
}

void TSerialInterface::SimStart()
{
    auto cate = SharedCate();
    // A connected object was already started by another device on this number, and preparing it
    // again could close that device's line.
    if (!cate->Connected())
        PreparePort();
    PropagateAddress();
    // Skips the opening for number 0 and for a port that another device has already opened.
    if (cate->Port() != ComNumber) {
        try {
            cate->SetPort(ComNumber);
            // A failure can show in two ways: SetPort returns without a connection and the reason
            // is in LastError, or it throws ECommError.
            if (ComNumber > 0 && !cate->Connected())
                ReportPortFailure(SerialErrorText(cate->LastError()));
        } catch (const ECommError& e) {
            ReportPortFailure(SerialErrorText(e.ErrorCode));
            // Brings the object back to port 0, so that it does not keep a number whose line
            // failed to open.
            cate->Close();
            if (cate->Port() != 0)
                cate->SetPort(0);
        }
    }
    // Reached after a failure too, so the device takes part in the run without its port.
    TIOInterface::SimStart();
}

void TSerialInterface::SimStop()
{
    TIOInterface::SimStop();
    // Cleared at the end of a run, so that the next run reports a failure again.
    if (ComNumber >= 0 && ComNumber < kComTableSize)
        Reported()[size_t(ComNumber)] = false;
    TCate& cate = GetCate();
    cate.PurgeIn();
    cate.PurgeOut();
    // The first device to stop closes the line for the others on the same number; they then find
    // port 0 and skip this.
    if (cate.Port() != 0)
        cate.SetPort(0);
}

void TSerialInterface::ResetPins()
{
    PropagateAddress();
    TCate& cate = GetCate();
    // Remembered because SetPort(0) overwrites it, and needed to open the same port again below.
    const int32_t number = cate.Port();
    if (number != 0)
        cate.SetPort(0);
    PropagateAddress();
    // With no port open before, both numbers are 0 and the line stays closed.
    if (number != cate.Port()) {
        try {
            cate.SetPort(number);
        } catch (const ECommError& e) {
            ReportPortFailure(SerialErrorText(e.ErrorCode));
        }
    }
    PropagateAddress();
    // Dropped, not read: a peer that keeps sending cannot hold the run start.
    cate.PurgeIn();
    TIOInterface::ResetPins();
}

void TSerialInterface::getKonfigData()
{
    TIOInterface::getKonfigData();
    TCate& cate = GetCate();
    TSerialDialogValues& values = SerialDialogValues();
    // The struct is shared by all serial devices, so it is filled afresh from this device's object
    // each time.
    values.Baud = int32_t(cate.BaudRate());
    values.Parity = int32_t(cate.Parity());
    values.Databits = int32_t(cate.Databits());
    values.Stopbits = int32_t(cate.Stopbits());
    // The dialog edits a copy, so ComNumber still names the old port when ApplySettings calls
    // SetComPort, which needs it to carry the settings over.
    DlgComNumber = ComNumber;
    if (auto* dialog = dynamic_cast<TDefault_Dlg*>(SettingsDialog))
        dialog->setWindowTitle(QString(BiboName()).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    if (TPropScrollbox* rows = DialogRows())
        rows->AddComboProp(QStringLiteral("COM"), DlgComNumber, ComList(), kComChoiceWidth);
}

void TSerialInterface::ApplySettings()
{
    TIOInterface::ApplySettings();
    // Moves first, so the dialog's values land on the new port's object and replace the settings
    // carried over from the old one.
    SetComPort(DlgComNumber);
    TCate& cate = GetCate();
    const TSerialDialogValues& values = SerialDialogValues();
    try {
        // Clamping keeps the casts within the enumerations: -1 becomes 0, and a number above
        // Baud256000 becomes Baud256000. The first refused setting ends the block, and those after
        // it are not applied.
        cate.SetBaudRate(TBaudRate(std::clamp(values.Baud, 0, int32_t(TBaudRate::Baud256000))));
        cate.SetDatabits(TDataBits(std::clamp(values.Databits, 0, int32_t(TDataBits::_8))));
        cate.SetParity(TParity(std::clamp(values.Parity, 0, int32_t(TParity::Space))));
        cate.SetStopbits(TStopBits(std::clamp(values.Stopbits, 0, int32_t(TStopBits::_2))));
    } catch (const ECommError& e) {
        // The settings are kept; the open port refuses them until they are changed.
        ReportPortFailure(SerialErrorText(e.ErrorCode));
    }
    BuildPinList();
}

void TSerialInterface::MakeInfoLines()
{
    InfoLines.clear();
    // Number 0 means no port and is listed as "keine".
    if (ComNumber <= 0)
        InfoLines << Name + QStringLiteral(": keine");
    else
        InfoLines << Name + QStringLiteral(": Com ") + QString::number(ComNumber);
}

void TSerialInterface::writeToIni(TIniFile& ini, const QString& section)
{
    ini.WriteString(section, QStringLiteral("Name"), Name);
    ini.WriteInteger(section, QStringLiteral("COM"), ComNumber);
}

void TSerialInterface::readFromIni(TIniFile& ini, const QString& section)
{
    // A missing key gives 0, which moves the device to no port; a number outside 0 to 100 is
    // ignored by SetComPort and leaves the device where it is.
    SetComPort(ini.ReadInteger(section, QStringLiteral("COM"), 0));
}
