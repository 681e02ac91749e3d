/*
 * Turns the COM multimeter into three devices with fixed instrument lists. Each constructor runs
 * after that of TDMMInterface, which has already set up a multimeter, and calls SetUpFixed to put
 * its own texts, list, type and name in place of those. The inherited code then works through the
 * overrides: NameToType gives the decoder type when a circuit is read, FillDeviceList supplies the
 * names, and getKonfigData adds a window title.
 */
#include "hardware/meters/FixedMeterInterfaces.h"

#include "platform/Context.h"
#include "ui/SettingsDialog.h"

namespace {

// These numbers go through the inherited CreateDecoder to SerialMeterKind, so they must keep to
// the numbering of the serial meters.
constexpr int32_t TrumeterType = 25;
constexpr int32_t SartoriusType = 12;
constexpr int32_t HygrometerType = 10;

// Several names share a type: "Hygrometer 8711" and "Hygrometer 87..." both give 10. The type
// therefore can't lead back to the name, and the name is what identifies the instrument.
constexpr TMeterName HygrotecMeters[] = {
    {"Hygrometer 8711", 10},   {"Anemometer 8903", 9},   {"Thermometer 8851", 16},
    {"Manometer 82...", 17},   {"Anemometer 89...", 9},  {"Hygrometer 87...", 10},
    {"Schallpegel 89...", 17}, {"pH/mV-Meter 86...", 17}, {"Thermometer 8856", 18},
};

void SetCaption(TIOInterface& device, const QString& caption)
{
    // The cast gives null for no dialog or one of another class, and then no title is set.
    if (auto* dialog = dynamic_cast<TDefault_Dlg*>(device.SettingsDialog))
        dialog->setWindowTitle(caption);
}

} // namespace

const TDeviceDescription TTrumeter::Description{
    .Name = "TTrumeter",
    .Ports = {ClassEntry<TDMMInPort>()},
    .Prefix = {"DPM"},
    .PaletteName = {"Trumeter\rpanel meter"},
    .Caption = {"DPM"},
    .HelpContext = 36000,
    .Category = TPaletteCategory::Multimeter};

TTrumeter::TTrumeter()
{
    // The object is a TTrumeter by now, so SetUpFixed reaches this class's FillDeviceList.
    SetUpFixed(Description, QStringLiteral("Trumeter"), TrumeterType, QStringLiteral("DPM822"));
}

int32_t TTrumeter::NameToType(const QString&) const
{
    return TrumeterType;
}

void TTrumeter::FillDeviceList(QStringList& list) const
{
    list = QStringList{QStringLiteral("DPM821"), QStringLiteral("DPM822")};
}

void TTrumeter::getKonfigData()
{
    TDMMInterface::getKonfigData();
    SetCaption(*this, QStringLiteral("Trumeter"));
}

const TDeviceDescription TSartoriusInterface::Description{
    .Name = "TSartoriusInterface",
    .Ports = {ClassEntry<TDMMInPort>()},
    .Prefix = {"SAR"},
    .PaletteName = {"Sartorius-Waage", "Sartorius-Scales", "Balances Sartorius"},
    .Caption = {"SAR"},
    .HelpContext = 18765,
    .Category = TPaletteCategory::Multimeter,
    .LegacyNames = {"TBTSartorius"}};

TSartoriusInterface::TSartoriusInterface()
{
    SetUpFixed(Description, Lang3Q("Sartorius-Waage", "Sartorius scales", "Balances Sartorius"),
               SartoriusType, Lang3Q("Sartorius-Waage", "Sartorius scale", "Balance Sartorius"));
}

int32_t TSartoriusInterface::NameToType(const QString&) const
{
    // The type doesn't depend on the name, which the constructor sets in the current language, so
    // a circuit saved in another language gets the same decoder.
    return SartoriusType;
}

void TSartoriusInterface::FillDeviceList(QStringList& list) const
{
    list = QStringList{QStringLiteral("Sartorius-Waage")};
}

void TSartoriusInterface::getKonfigData()
{
    TDMMInterface::getKonfigData();
    SetCaption(*this, QStringLiteral("Sartorius"));
}

const TDeviceDescription THygrotecInterface::Description{
    .Name = "THygrotecInterface",
    .Ports = {ClassEntry<TDMMInPort>()},
    .Prefix = {"HYG"},
    .PaletteName = {"HYGROSENS\rMessgeräte", "HYGROSENS\rmeter", "HYGROSENS\rvumètre"},
    .Caption = {"HYG"},
    .HelpContext = 36000,
    .Category = TPaletteCategory::Hygrosens,
    .LegacyNames = {"TBTHygroTec"}};

THygrotecInterface::THygrotecInterface()
{
    SetUpFixed(Description, Lang3Q("Kanäle", "channels", "canaux"), HygrometerType,
               QStringLiteral("Hygrometer 8711"));
}

int32_t THygrotecInterface::NameToType(const QString& name) const
{
    // "Anemometer 8903" gives 9, for instance; an unlisted name gives 10.
    return MeterType(HygrotecMeters, name, HygrometerType);
}

void THygrotecInterface::FillDeviceList(QStringList& list) const
{
    list = MeterNames(HygrotecMeters);
}

void THygrotecInterface::getKonfigData()
{
    TDMMInterface::getKonfigData();
    SetCaption(*this, QStringLiteral("Hygrosens"));
}
