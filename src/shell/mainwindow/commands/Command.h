#pragma once
// The main window's commands: one menu or pop-up item each (one QAction, which a tool button
// and the pop-up share where they give the same command), named in code by TCommand. Each
// item keeps its German object name (umlauts dropped: "Einfgen1" is Paste), by which the
// window's tests find it.

#include <QString>

#include <cstddef>
#include <optional>

// Every command of the main window's menus and pop-ups.
enum class TCommand {
    // File
    New, Open, Save, SaveAs, Examples, ImportMacro, SaveAsMacro, Print, Compile,
    History1, History2, History3, History4, Quit,
    // Edit (the component pop-up shares these items)
    Cut, Copy, Paste, Duplicate, SelectAll, CleanUp, Delete, ToFront, ToBack,
    // Front panel
    PanelProperties, NewPanel, DeletePanel, ShowPanel, PrintPanel, CopyPanel,
    // Configuration and options
    AppConfig, HardwareConfig, ComPorts, Grid, Hints, PartsList,
    // Window and help
    NextTab, CloseMacroTab, HelpIndex, SupportedHardware, InternetUpdate, InternetForum, About,
    // The palette's pop-up: the five category menus, the macro palette, deleting a macro and
    // placing a quick-find result
    PaletteControls, PaletteLogic, PaletteAnalog, PaletteMisc, PaletteHardware,
    MacroPalette, DeleteMacro, SearchAdd,
    // The component pop-up's own
    Properties, ComponentHelp, MakerInfo, Mirror, EditMacro,
};

// The four last projects of the file menu, the latest first.
inline constexpr TCommand kHistoryCommands[4] = {TCommand::History1, TCommand::History2,
                                                 TCommand::History3, TCommand::History4};

inline constexpr size_t kCommandCount = size_t(TCommand::EditMacro) + 1;

// The item's object name.
QString CommandName(TCommand command);
// The command of an object name; nothing for a name that is none.
std::optional<TCommand> CommandNamed(const QString& name);
