#pragma once
// Pieces the front-panel elements share: hotkeys that run an element's actions, the common rows
// of their settings dialogs, and the snapshot picture they publish.

#include <QStringList>

#include <cstdint>
#include <functional>

class TFP_Element;
class TPropScrollbox;

// Adds `count` hotkeys to the element; each passes its action number to the handlers (release:
// none when empty).
void AddActionHotkeys(TFP_Element& element, int count, const std::function<void(int32_t)>& press,
                      const std::function<void(int32_t)>& release = {});

// The band "Hotkeys" with a row per hotkey offering the action names (kept by the rows: they
// must live while the dialog runs).
void AddHotkeyRows(TFP_Element& element, TPropScrollbox& sheet, const QStringList& actionNames);
// The band "Optionen": "Hintergrund" when `background` is given, "Hinweistext" `hintWidth` wide
// and, in edit mode, "Zur Laufzeit einstellbar".
void AddOptionRows(TFP_Element& element, TPropScrollbox& sheet, int32_t* background,
                   int hintWidth = 190);
// The colour row "Hintergrund", only when the element has a background of its own (not the
// panel's, not transparent). Returns whether the row was added.
bool AddBackgroundRow(TFP_Element& element, TPropScrollbox& sheet, int32_t& background);
// The band "Hotkeys", then the band "Optionen" without a background row.
void AddHotkeyAndOptionRows(TFP_Element& element, TPropScrollbox& sheet, const QStringList& actionNames);

// The snapshot picture of an element with one area over the whole element that refreshes it.
void WriteWholeElementImageMap(TFP_Element& element, QStringList& lines);
