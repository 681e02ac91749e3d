#pragma once
// The project format's version: the number a project file's header carries and every record
// reader gets, and the versions that added stored fields, named by what they added. A reader
// compares with a milestone (`version >= FormatVersion::kPrintSettings`), never with a number.

#include <cstdint>

namespace FormatVersion {

// The switch's button look, the RAM's file and auto-load flag, the alarm clock's day and a
// heading for every table channel.
inline constexpr uint8_t kSwitchButtons = 2;
// The front-panel pages (an element's page, the window's tabs and tool buttons), the pins'
// inversion flags, the analyser's trigger, window and colours, the full sample-time list and
// the looks of the knob, slider, switch, meter, lamp, LED, label and hex input.
inline constexpr uint8_t kPanelPages = 3;
// The print settings (board, panel window, analyser, recorders), a component's run-time flag
// and label, an element's frame, hotkeys and run-time flag, and the further settings of the
// scope, recorders, displays and LEDs.
inline constexpr uint8_t kPrintSettings = 40;
// The y-t recorder's time window.
inline constexpr uint8_t kTimeWindow = 41;
// The e-mail block's recipients.
inline constexpr uint8_t kMailRecipients = 42;
// Web publishing (the panel's server, mode and refresh, an element's web fields) and the entry
// field's bevel as shown.
inline constexpr uint8_t kWebPublishing = 43;
// The panel window's state and full-screen flag.
inline constexpr uint8_t kWindowState = 44;

// The version this program writes.
inline constexpr uint8_t kCurrent = kWindowState;

} // namespace FormatVersion
