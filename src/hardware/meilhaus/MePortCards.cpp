/*
 * Drives one digital port of a Meilhaus card per device, exchanging the port's pins as one 8-, 16-
 * or 32-bit word per step. The device owns a single port object; the dialog edits Dlg fields, and
 * ApplySettings clamps them and carries them into the port, whose letter determines its name, pins
 * and library port number. At run start the port sends its direction or output mode and resets
 * LastWritten, so the first step writes. In each step an input port reads the card into its pins,
 * while an output port compares its pin word with LastWritten and writes on a difference. The
 * direction has to be set before the letter, because rebuilding the pins reads it.
 */
#include "hardware/meilhaus/MePortCards.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/PinEdit.h"
#include "hardware/meilhaus/MeilhausLibraries.h"
#include "hardware/meilhaus/MeilhausLists.h"
#include "hardware/framework/kit/DeviceSettings.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QComboBox>

#include <algorithm>

// --- Ports ---------------------------------------------------------------------------------------

TMeDIOPort::TMeDIOPort(const char* namePrefix, int pinCount, std::vector<int32_t> portNumbers)
    : m_namePrefix(QString::fromLatin1(namePrefix)), m_pinCount(pinCount),
      m_portNumbers(std::move(portNumbers))
{
}

void TMeDIOPort::SetLetter(QChar letter)
{
    Name = m_namePrefix + letter;
    ClearPins();
    for (int n = 0; n < m_pinCount; ++n)
        AddPin(QStringLiteral("Port ") + letter + QStringLiteral(" Bit ") + QString::number(n),
               letter + QString::number(n), 0.0L, 5.0L, false);
    // Letter follows the pins but precedes the hook for extra pins. The direction is applied last
    // because ClearPins dropped the old pins and the new ones, extra pins included, still need it.
    Letter = letter;
    AddExtraPins();
    SetInput(IsInput);
}

int32_t TMeDIOPort::PortNumber() const
{
    // The letter's distance from 'A' indexes the port table: on the ME-1400 'D' gives index 3 and
    // so port number 8, not 3. A letter below 'A' counts as 'A', and one past the table yields 0.
    const auto index = size_t(std::max(0, int32_t(Letter.unicode()) - 'A'));
    return index < m_portNumbers.size() ? m_portNumbers[index] : 0;
}

void TMeDIOPort::writeToStream(TWriter& writer)
{
    TIOPort::writeToStream(writer);
    writer.WriteString(QString(Letter));
}

void TMeDIOPort::readFromStream(TReader& reader)
{
    TIOPort::readFromStream(reader);
    const QString letter = reader.ReadString();
    // An empty or out-of-range letter leaves the current one in place. The string is consumed
    // either way, so the fields after it stay aligned. The pins are not rebuilt here, just the
    // name.
    const int32_t index = letter.isEmpty() ? -1 : int32_t(letter[0].unicode()) - 'A';
    if (index >= 0 && index < LetterCount())
        Letter = letter[0];
    Name = m_namePrefix + Letter;
}

TME1400DIOPort::TME1400DIOPort() : TMeDIOPort("ME-1400 Port ", 8, {0, 1, 2, 8, 9, 10})
{
    SetInput(false);
    SetLetter(QLatin1Char('A'));
}

void TME1400DIOPort::SimStart()
{
    Me1400Lib().DIOSetPortDirection.Call(BaseAddress, PortNumber(), IsInput ? 0 : 1);
    TMeDIOPort::SimStart();
    LastWritten = -1;
}

void TME1400DIOPort::MachEsJetzt()
{
    if (IsInput) {
        int32_t v = 0;
        // A failed read leaves the pins at their previous state.
        if (Me1400Lib().DIGetByte.Call(BaseAddress, PortNumber(), &v))
            SetPinsFromWord(uint16_t(v & 0xFF));
        return;
    }
    const int32_t v = GetPinsAsWord() & 0xFF;
    if (v == LastWritten)
        return;
    // LastWritten moves on only after a successful call, so a failed write is tried again in the
    // next step.
    if (Me1400Lib().DOSetByte.Call(BaseAddress, PortNumber(), v))
        LastWritten = v;
}

TME1000DIOPort::TME1000DIOPort() : TMeDIOPort("ME-1000 Port ", 32, {0, 1, 2, 3})
{
    SetInput(false);
    SetLetter(QLatin1Char('A'));
}

void TME1000DIOPort::SimStart()
{
    TMeDIOPort::SimStart();
    // Every run writes the output once, even a value the previous run left on the card.
    LastWritten = -1;
    Me1000Lib().DIOSetPortDirection.Call(BaseAddress, PortNumber(), IsInput ? 0 : 1);
}

void TME1000DIOPort::MachEsJetzt()
{
    if (IsInput) {
        uint32_t v = 0;
        if (Me1000Lib().DIGetLong.Call(BaseAddress, PortNumber(), &v))
            SetPinsFromLong(v);
        return;
    }
    const uint32_t v = GetPinsAsLong();
    // LastWritten is 64 bits wide so that all 32 pins high, 4294967295, stays distinct from the -1
    // that means nothing written. In 32 bits the two would share a bit pattern and that first
    // write would be skipped.
    if (int64_t(v) == LastWritten)
        return;
    if (Me1000Lib().DOSetLong.Call(BaseAddress, PortNumber(), v))
        LastWritten = v;
}

TME8100DIOPort::TME8100DIOPort() : TMeDIOPort("ME-8100 Port ", 16, {0, 1})
{
    // SetLetter reaches the virtual AddExtraPins, which resolves to this class's version only once
    // the base constructor is done; called from the base constructor it would build no "OE" pin.
    // The direction comes first because that pin exists for outputs only.
    SetInput(false);
    SetLetter(QLatin1Char('A'));
}

void TME8100DIOPort::AddExtraPins()
{
    // Added behind data pins 0 to 15, this pin gets index 16, where MachEsJetzt looks for it.
    if (!IsInput)
        AddPin(QStringLiteral("Output enable"), QStringLiteral("OE"), 0.0L, 5.0L, false);
}

void TME8100DIOPort::SimStart()
{
    TMeDIOPort::SimStart();
    LastWritten = -1;
    // The first step switches the outputs on or off as "OE" says, even when it starts low.
    m_lastEnable = -1;
    if (!IsInput)
        Me8100Lib().SetSinkSourceMode.Call(BaseAddress, PortNumber(), SinkSource);
}

void TME8100DIOPort::MachEsJetzt()
{
    TMe8100Library& lib = Me8100Lib();
    if (IsInput) {
        int32_t v = 0;
        // A negative result is discarded even when the call succeeds, and the pins keep their
        // state.
        if (lib.DIGetWord.Call(BaseAddress, PortNumber(), &v) && v >= 0)
            SetPinsFromWord(uint16_t(v));
        return;
    }
    // Without a 17th pin the port counts as not enabled.
    const bool enable = Pins.size() > 16 && GetPinDigital(*Pins[16]);
    if (!enable && m_lastEnable != 0) {
        m_lastEnable = 0;
        lib.DIOSetTristateON.Call(BaseAddress, PortNumber());
    }
    // The word is written while "OE" is low as well, so the card already holds the current value
    // when the outputs are switched on. With "OE" high from the start, the first step writes the
    // word and then switches on.
    const uint16_t v = GetPinsAsWord();
    if (v != LastWritten && lib.DOSetWord.Call(BaseAddress, PortNumber(), v))
        LastWritten = v;
    if (enable && m_lastEnable != 1) {
        m_lastEnable = 1;
        lib.DIOSetTristateOFF.Call(BaseAddress, PortNumber());
    }
}

void TME8100DIOPort::writeToStream(TWriter& writer)
{
    TMeDIOPort::writeToStream(writer);
    writer.WriteInteger(SinkSource);
}

void TME8100DIOPort::readFromStream(TReader& reader)
{
    TMeDIOPort::readFromStream(reader);
    // Any stored value other than 0 is read as 1, which keeps the mode within its two values.
    SinkSource = reader.ReadInteger() == 0 ? 0 : 1;
}

// --- Devices -------------------------------------------------------------------------------------

TMePortCard::TMePortCard(TVendorLibrary& library, std::unique_ptr<TMeDIOPort> port,
                         const QString& name)
    : TVendorLibraryDevice(library)
{
    StepsOnlyWhileRunning = true;
    // Port() casts the front element to TMeDIOPort, so the list is emptied first and the card's
    // port becomes its first entry.
    ClearPorts();
    Name = name;
    Ports.push_back(std::move(port));
}

void TMePortCard::getKonfigData()
{
    TVendorLibraryDevice::getKonfigData();
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    rows->AddComboProp(Translate(QStringLiteral("Karte")), DlgAddress, MeilhausCardList(), 130);
    QStringList letters;
    for (int32_t i = 0; i < Port().LetterCount(); ++i)
        letters << QStringLiteral("Port ") + QChar(u'A' + i);
    DlgPort = std::clamp(int32_t(Port().Letter.unicode()) - 'A', 0, Port().LetterCount() - 1);
    rows->AddComboProp(QStringLiteral("Port"), DlgPort, letters, 130);
    m_portCombo = LastComboRow(*rows);
    DlgDir = Port().IsInput ? 0 : 1;
    rows->AddComboProp(Translate(QStringLiteral("Richtung")), DlgDir, MeilhausDirectionList(), 130);
    m_directionCombo = LastComboRow(*rows);
    // The combo itself is the connection's context object, so the connection ends when the combo
    // is destroyed.
    for (QComboBox* combo : {m_portCombo.data(), m_directionCombo.data()})
        if (combo)
            QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                             [this] { PortChanged(); });
    AddMoreRows(*rows);
    // The first call comes after AddMoreRows because the ME-8100's override sets the visibility of
    // the row created there.
    PortChanged();
}

void TMePortCard::PortChanged()
{
    // A combo without a selection reports -1, which is taken as port A. The direction row is not
    // carried into the port here; that waits for ApplySettings.
    if (m_portCombo)
        Port().SetLetter(QChar(u'A' + std::max(0, m_portCombo->currentIndex())));
    BuildPinList();
    PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void TMePortCard::ApplySettings()
{
    BaseAddress = uint16_t(std::clamp(DlgAddress, 0, 31));
    // The direction precedes the letter because SetLetter rebuilds the pins by it: an ME-8100 port
    // switched to output gets 17 pins, one switched to input 16.
    Port().SetInput(DlgDir == 0);
    Port().SetLetter(QChar(u'A' + std::clamp(DlgPort, 0, Port().LetterCount() - 1)));
    TVendorLibraryDevice::ApplySettings();
    BuildPinList();
    PropagateAddress();
}

int32_t TMePortCard::ExecuteDialog()
{
    if (!CheckLibraryForDialog())
        return DeclineDialog(mrCancel);
    return TVendorLibraryDevice::ExecuteDialog();
}

void TMePortCard::SimStart()
{
    if (!CheckLibrary())
        return;
    // The ports pass their own BaseAddress to the library in SimStart, so the card's address is
    // handed on before the run start continues.
    PropagateAddress();
    TVendorLibraryDevice::SimStart();
}

const TDeviceDescription TME1400::Description{
    .Name = "TME1400",
    .Ports = {ClassEntry<TME1400DIOPort>()},
    .Prefix = {"ME1400-"},
    .PaletteName = {"Meilhaus\rME-1400 Port"},
    .Caption = {"ME-1400"},
    .Category = TPaletteCategory::Meilhaus,
    .MakerFiles = {"ME1400.dll"}};

TME1400::TME1400()
    : TMePortCard(Me1400Lib(), std::make_unique<TME1400DIOPort>(),
                  QStringLiteral("Meilhaus ME-1400 Port"))
{
    Describe(Description);
    BuildPinList();
    BaseAddress = 0;
    PropagateAddress();
}

const TDeviceDescription TME1000::Description{
    .Name = "TME1000",
    .Ports = {ClassEntry<TME1000DIOPort>()},
    .Prefix = {"ME1000-"},
    .PaletteName = {"Meilhaus\rME-1000 Port"},
    .Caption = {"ME-1000"},
    .Category = TPaletteCategory::Meilhaus,
    .MakerFiles = {"ME1000.dll"}};

TME1000::TME1000()
    : TMePortCard(Me1000Lib(), std::make_unique<TME1000DIOPort>(),
                  QStringLiteral("Meilhaus ME-1000 Port"))
{
    Describe(Description);
    BuildPinList();
    BaseAddress = 0;
    PropagateAddress();
}

void TME1000::writeToIni(TIniFile& ini, const QString& section)
{
    WriteDeviceKey(ini, section, Name, BaseAddress);
}

void TME1000::readFromIni(TIniFile& ini, const QString& section)
{
    BaseAddress = ReadDeviceKey(ini, section);
    PropagateAddress();
}

const TDeviceDescription TME8100::Description{
    .Name = "TME8100",
    .Ports = {ClassEntry<TME8100DIOPort>()},
    .Prefix = {"ME8100-"},
    .PaletteName = {"Meilhaus\rME-8100 Port"},
    .Caption = {"ME-8100"},
    .Category = TPaletteCategory::Meilhaus,
    .MakerFiles = {"ME8100.dll"}};

TME8100::TME8100()
    : TMePortCard(Me8100Lib(), std::make_unique<TME8100DIOPort>(),
                  QStringLiteral("Meilhaus ME-8100 Port"))
{
    Describe(Description);
    BuildPinList();
    BaseAddress = 0;
    PropagateAddress();
}

void TME8100::AddMoreRows(TPropScrollbox& rows)
{
    DlgMode = Port8100().SinkSource;
    rows.AddComboProp(Translate(QStringLiteral("Modus")), DlgMode,
                      {QStringLiteral("Sink"), QStringLiteral("Source")}, 130);
    // The row just added is the last in the list, so its editor is the mode row. This has to be
    // taken before further rows are added.
    m_modeRow = rows.Rows().back()->Editor;
}

void TME8100::PortChanged()
{
    TMePortCard::PortChanged();
    // Both pointers turn null when their widgets are destroyed, so the check also covers a call
    // without a mode row. Index 1 is output; after showing or hiding the row, the rest is
    // rearranged and the dialog resized to match.
    if (m_modeRow && m_directionCombo) {
        m_modeRow->setVisible(m_directionCombo->currentIndex() == 1);
        if (TPropScrollbox* rows = DialogRows())
            rows->ArrangeRows();
        if (auto* dialog = dynamic_cast<TDefault_Dlg*>(SettingsDialog))
            dialog->FitToRows();
    }
}

void TME8100::ApplySettings()
{
    // The mode is stored for an input port too, but it reaches the library at run start and only
    // for an output port.
    Port8100().SinkSource = DlgMode == 0 ? 0 : 1;
    TMePortCard::ApplySettings();
}
