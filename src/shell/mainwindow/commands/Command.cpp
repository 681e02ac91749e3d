/*
 * Translates between commands and the object names of their items through one table indexed by the
 * command's numeric value. Turning a command into a name is a direct index, and the way back is a
 * search of the same table, so the two directions cannot disagree.
 */
#include "shell/mainwindow/commands/Command.h"

#include <iterator>

namespace {

// In the order of TCommand, one for each.
constexpr const char* kNames[] = {
    "DateiNeuBtn", "ffnen2", "Speichern1", "Speichernals1", "Beispiele1", "Makroimportieren1",
    "MakroSpeichern1", "Drucken1", "Compilieren", "History1", "History2", "History3", "History4",
    "Beenden1",
    "Ausschneiden1", "Kopieren1", "Einfgen1", "Duplizieren1", "Allesauswhlen1", "Aufrumen1",
    "Lschen1", "Nachvornesetzen1", "Nachhintensetzen1",
    "Eigenschaften1", "NeueFrontplatteerzeugen1", "Lschen3", "FPAnzeigen", "Drucken2",
    "Zwischenablage1",
    "Anwendung1", "Hardware2", "ComPorts1", "Raster", "Hinweistexte", "Stueckliste",
    "naechstes1", "Makrofensterschliessen1", "Index", "UntersttzeHardware1", "InternetUpdate1",
    "InternetForum1", "Info",
    "Frontplattenelemente2", "Frontplattenelemente1", "Analoges1", "Diverses1", "Hardware1",
    "Makros1", "Del1", "SearchAdd",
    "Eigenschaften", "Hilfe2", "HerstellerDatenblattVertrieb1", "Tauschen", "Bearbeiten2",
};
// Checks the count alone: two swapped names would still compile and give both commands the wrong
// item name.
static_assert(std::size(kNames) == kCommandCount, "every command has its item's name");

} // namespace

QString CommandName(TCommand command)
{
    return QString::fromLatin1(kNames[size_t(command)]);
}

std::optional<TCommand> CommandNamed(const QString& name)
{
    // The position found is the command itself: "Einfgen1" stands at index 16, which is Paste. The
    // comparison is case-sensitive.
    for (size_t i = 0; i < kCommandCount; ++i)
        if (name == QLatin1String(kNames[i]))
            return TCommand(i);
    return std::nullopt;
}
