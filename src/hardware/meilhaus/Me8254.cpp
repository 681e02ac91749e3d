/*
 * Drives one 8254 counter on a Meilhaus card through two ports: one writes a start value together
 * with the mode, the other reads the count. The card type picks which vendor library is called,
 * and the small helpers at the top hide most differences between the types. The device owns the
 * settings, but the ports work from their own copies, so a change to the device has to end in
 * PropagateAddress. Dialog edits go to the Dlg fields first and reach the device in ApplySettings.
 */
#include "hardware/meilhaus/Me8254.h"

#include "core/model/Translator.h"
#include "hardware/meilhaus/MeilhausLibraries.h"
#include "hardware/meilhaus/MeilhausLists.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Turns a list index or a stored number into a card type. The clamp keeps it inside the enum, so
// -1 gives Me1400 and 7 gives Me8100.
TMe8254Card CardOf(int32_t index)
{
    return TMe8254Card(std::clamp(index, 0, 2));
}

// The type's counter calls.
bool CntWrite(TMe8254Card card, int32_t board, int32_t counter, int32_t mode, uint16_t value)
{
    switch (card) {
    case TMe8254Card::Me1400:
        return bool(Me1400Lib().CntWrite.Call(board, counter, mode, value));
    case TMe8254Card::Me4600:
        return bool(Me4000Lib().CntWrite.Call(board, counter, mode, value));
    case TMe8254Card::Me8100:
        return bool(Me8100Lib().CntWrite.Call(board, counter, mode, value));
    }
    return false;
}

// The counter's count; nothing when the library could not be asked.
std::optional<uint32_t> CntRead(TMe8254Card card, int32_t board, int32_t counter)
{
    uint32_t value = 0;
    bool asked = false;
    switch (card) {
    case TMe8254Card::Me1400:
        asked = bool(Me1400Lib().CntRead.Call(board, counter, &value));
        break;
    case TMe8254Card::Me4600:
        asked = bool(Me4000Lib().CntRead.Call(board, counter, &value));
        break;
    case TMe8254Card::Me8100:
        asked = bool(Me8100Lib().CntRead.Call(board, counter, &value));
        break;
    }
    if (!asked)
        return std::nullopt;
    return value;
}

// The Me1400 case leaves the switch for the common return, so a value outside the enum gets a
// library too.
TVendorLibrary& LibraryOf(TMe8254Card card)
{
    switch (card) {
    case TMe8254Card::Me4600:
        return Me4000Lib();
    case TMe8254Card::Me8100:
        return Me8100Lib();
    case TMe8254Card::Me1400:
        break;
    }
    return Me1400Lib();
}

} // namespace

uint16_t Me8254StartValue(Extended value)
{
    // NaN passes through clamp unchanged and has no valid integer conversion, so it is taken out
    // first. The clamp comes before the cast to keep it in range: -3 gives 0, 2.5 gives 2, 3.5
    // gives 4 and 70000 gives 65535.
    if (std::isnan(value))
        return 0;
    return uint16_t(RoundHalfEven(std::clamp(value, 0.0L, 65535.0L)));
}

int32_t Me8254ModeWord(TMe8254Card card, int32_t mode)
{
    // For the ME-4600 the mode is added to a fixed base, so mode 2 becomes 0x50103; the other
    // types get 2 as it is.
    return card == TMe8254Card::Me4600 ? mode + 0x50101 : mode;
}

// --- Ports ---------------------------------------------------------------------------------------

TME8254LadeRegister::TME8254LadeRegister()
{
    Name = Lang3Q("Laderegister", "Load register", "Load register");
    AddPin(Lang3Q("Startwert", "Initial value", "Initial value"), QStringLiteral("I"), 0.0L, 0.0L,
           false);
    AddPin(Lang3Q("Laden", "Load", "Load"), QStringLiteral("|LD"), 0.0L, 5.0L, false);
    SetInput(false);
}

// Compares "|LD" with its level in the last step, so one change from high to low gives one write,
// however long the pin then stays low. A pin that is low from the start writes nothing, as
// LastLoad begins as false.
void TME8254LadeRegister::MachEsJetzt()
{
    if (Pins.size() < 2)
        return;
    const bool load = GetPinDigital(*Pins[1]);
    if (load == LastLoad)
        return;
    if (!load)
        CntWrite(CounterCard, BaseAddress, CounterNo, Me8254ModeWord(CounterCard, CounterMode),
                 Me8254StartValue(GetPinValue(*Pins[0])));
    LastLoad = load;
}

TME8254CounterRegister::TME8254CounterRegister()
{
    Name = Lang3Q("Zähler", "Counter", "Compteur");
    AddPin(Lang3Q("Zählerstand", "Count", "Count"), QStringLiteral("Z"), 0.0L, 0.0L, false);
    SetInput(true);
}

void TME8254CounterRegister::MachEsJetzt()
{
    const std::optional<uint32_t> count = CntRead(CounterCard, BaseAddress, CounterNo);
    // Without a reading the pin keeps its last count, and the pause is skipped too.
    if (!count)
        return;
    // The count is taken as a signed number, so 0xFFFFFFFF shows as -1.
    const Extended value = Extended(int32_t(*count));
    if (!Pins.empty())
        SetPinValue(*Pins[0], value);
    Wait(10.0);
}

// --- Device --------------------------------------------------------------------------------------

const TDeviceDescription TME8254::Description{
    .Name = "TME8254",
    .Ports = {ClassEntry<TME8254LadeRegister>(), ClassEntry<TME8254CounterRegister>()},
    .Prefix = {"8254-"},
    .PaletteName = {"Meilhaus\r8254-Zähler", "Meilhaus\r8254 counter", "Meilhaus\rCompteur 8254"},
    .Caption = {"8254"},
    .Category = TPaletteCategory::Meilhaus,
    .MakerFiles = {"ME1400.dll", "ME4000.dll", "ME8100.dll"}};

TME8254::TME8254()
{
    StepsOnlyWhileRunning = true;
    Describe(Description);
    ClearPorts();
    Name = Lang3Q("Meilhaus 8254-Zähler", "Meilhaus 8254 counter", "Meilhaus 8254 counter");
    Ports.push_back(std::make_unique<TME8254LadeRegister>());
    Ports.push_back(std::make_unique<TME8254CounterRegister>());
    BuildPinList();
    OutputCount = 2;
    BaseAddress = 0;
    // The ports must exist by now, as this hands them the device's settings.
    PropagateAddress();
}

TVendorLibrary& TME8254::Library() const
{
    return LibraryOf(CounterCard);
}

QString TME8254::NeededLibrary() const
{
    return Library().WindowsName();
}

bool TME8254::CheckLibrary()
{
    return CheckDriver(Library().Load());
}

// The cast holds because the constructor adds two ports that both derive from TME8254Port; a port
// of another kind would break it.
void TME8254::PropagateAddress()
{
    TDriverDevice::PropagateAddress();
    for (auto& port : Ports) {
        auto& counter = static_cast<TME8254Port&>(*port);
        counter.CounterCard = CounterCard;
        counter.CounterNo = CounterNo;
        counter.CounterMode = CounterMode;
    }
}

void TME8254::getKonfigData()
{
    TDriverDevice::getKonfigData();
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    QStringList counters, modes;
    for (int k = 0; k <= 29; ++k)
        counters << Translate(QStringLiteral("Zähler")) + QLatin1Char(' ') + QString::number(k);
    for (int k = 0; k <= 5; ++k)
        modes << Translate(QStringLiteral("Modus")) + QLatin1Char(' ') + QString::number(k);
    // The rows edit these copies; the device keeps its old settings until ApplySettings takes them
    // over.
    DlgType = int32_t(CounterCard);
    DlgCard = BaseAddress;
    DlgCounter = CounterNo;
    DlgMode = CounterMode;
    DlgSource = ClockSource;
    // The entries stand in the order of TMe8254Card, since ApplySettings turns the index straight
    // into the type.
    rows->AddComboProp(Translate(QStringLiteral("Typ")), DlgType,
                       {QStringLiteral("ME-1400"), QStringLiteral("ME-4600"), QStringLiteral("ME-8100")},
                       135);
    rows->AddComboProp(Translate(QStringLiteral("Karte")), DlgCard, MeilhausCardList(), 135);
    rows->AddComboProp(Translate(QStringLiteral("Zähler")), DlgCounter, counters, 135);
    rows->AddComboProp(Translate(QStringLiteral("Modus")), DlgMode, modes, 135);
    rows->AddComboProp(QStringLiteral("Source"), DlgSource,
                       {QStringLiteral("SUB D"), QStringLiteral("1 MHZ"), QStringLiteral("10 MHZ"),
                        QStringLiteral("PREVIOUS")},
                       135);
}

void TME8254::ApplySettings()
{
    // The clamps also catch an index of -1, which a combo box has while nothing is selected; it
    // becomes 0.
    BaseAddress = uint16_t(std::clamp(DlgCard, 0, 31));
    CounterCard = CardOf(DlgType);
    CounterNo = std::clamp(DlgCounter, 0, 29);
    CounterMode = std::clamp(DlgMode, 0, 5);
    ClockSource = uint8_t(std::clamp(DlgSource, 0, 3));
    TDriverDevice::ApplySettings();
    BuildPinList();
    PropagateAddress();
}

// Order and number of these values must match readFromStream, where they are told apart by
// position alone.
void TME8254::writeToStream(TWriter& writer)
{
    TDriverDevice::writeToStream(writer);
    writer.WriteInteger(int32_t(CounterCard));
    writer.WriteInteger(CounterNo);
    writer.WriteInteger(CounterMode);
    writer.WriteInteger(ClockSource);
}

void TME8254::readFromStream(TReader& reader)
{
    TDriverDevice::readFromStream(reader);
    CounterCard = CardOf(reader.ReadInteger());
    CounterNo = reader.ReadInteger();
    CounterMode = reader.ReadInteger();
    ClockSource = uint8_t(reader.ReadInteger());
    PropagateAddress();
}

void TME8254::SimStart()
{
    if (!CheckLibrary())
        return;
    PropagateAddress();
    TDriverDevice::SimStart();
    // Me1400 is the one type whose clock source is set here; for the others ClockSource is stored
    // but not sent.
    if (CounterCard == TMe8254Card::Me1400)
        Me1400Lib().CntInitSrc.Call(BaseAddress, CounterNo, ClockSource);
}

QString TME8254::StatusMessage() const
{
    return Library().IsLoaded() ? QString() : Library().LastError();
}
