#pragma once
// The front-panel window's commands: one QAction each, which its tool button, its menu item
// and its key trigger. Each action keeps the object name of its control ("Lschen1" is
// deleting a page), by which tests and other windows find it; an action shares that name
// with its button, so a search by name asks for the type it wants.

#include <array>
#include <cstddef>

enum class TPanelCommand {
    // The tool strip (DlgBtn and the tabs' "Properties..." item give one command)
    LoadSettings, SaveSettings, Print, Copy, AppConfig, HardwareConfig, Properties, Hints, Help,
    // The edit mode's bar: snapping, the grid's step, showing and colour
    Snap, Grid4, Grid8, Grid16, Grid32, ShowGrid, GridColor,
    // Nudging and aligning the selection
    NudgeLeft, NudgeUp, NudgeDown, NudgeRight,
    AlignLeft, AlignRight, AlignTop, AlignBottom, AlignHCentres, AlignVCentres,
    // The page tabs' menu
    MovePageLeft, MovePageRight, NewPage, DeletePage,
};

inline constexpr size_t kPanelCommandCount = size_t(TPanelCommand::DeletePage) + 1;

// In the order of TPanelCommand, one for each.
inline constexpr std::array<const char*, kPanelCommandCount> kPanelCommandNames = {
    "OpenBtn", "SaveBtn", "PrintBtn", "CopyBtn", "InternalBtn", "HWBtn", "Umbenennen", "HintBtn",
    "HelpBtn",
    "SB_Raster", "SB_R4", "SB_R8", "SB_R16", "SB_R32", "SB_ZeichneRaster", "GridColorBtn",
    "SB_Left", "SB_Up", "SB_Down", "SB_Right",
    "ar_Links_Btn", "ar_Rechts_Btn", "ar_Oben_Btn", "ar_Unten_Btn", "SpeedButton3", "SpeedButton4",
    "Nachlinks1", "Nachrechts1", "NeueFrontplatte1", "Lschen1",
};
static_assert(kPanelCommandNames.back() != nullptr, "every command has its name");
