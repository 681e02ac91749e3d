#pragma once
// Wiring mode: wires are drawn leg by leg from grid point to grid point, each leg horizontal or
// vertical; a point on a pin's line or in the body beside it stands for the pin's connection
// point, and a leg that ends there goes on to it. The crosshair marks the point a leg would go
// to.

#include "core/editing/EditingTypes.h"

#include <optional>

class TBoardEditor;

class TWireTool {
public:
    explicit TWireTool(TBoardEditor& editor) : m_editor(editor) {}

    std::optional<TTempline> TempLine;    // the leg being drawn
    std::optional<TFadenKreuz> Crosshair;
    QPoint WireStart;  // board units, while a wire is in progress
    QPoint WireEnd;
    bool StartedInSelectMode = false;  // the wire began with a press on a pin in select mode
    bool EndedByClick = false;         // the last left click finished the wire on a pin or wire

    // A click at the screen point (x, y): the left button starts a wire or ends a leg, the
    // right button ends the wire, or leaves wiring mode when none is in progress. A leg that
    // ends on a pin (its connection point, its line or the body beside it) or on another wire
    // finishes the wire there; a wire that began at a pin in select mode then returns to
    // select mode. A wire begun on a body goes on to its pin, or is told open, with its first
    // leg; only the end clicked finishes the wire.
    void WireClick(int x, int y, int button);
    // Ends the wire in progress; the legs drawn so far stay.
    void EndWire();
    // Mouse move while a wire is drawn: the preview follows the orthogonal corner.
    void UpdateWirePreview(int x, int y);
    void MoveCrosshair(int x, int y);
    // The corner of a leg from start towards p: vertical when |dy| >= |dx|.
    static QPoint OrthogonalCorner(QPoint start, QPoint p);
    // Whether the point a click was taken to lies beyond the pin catch of the click: the board
    // chose a pin the click stood for, off its end.
    static bool OffPinEnd(QPoint clicked, QPoint taken);
    // The end of a leg from the wire start towards the board point p.
    QPoint LegEnd(QPoint p) const;

private:
    TBoardEditor& m_editor;
    bool m_firstLeg = false;  // no leg of the wire in progress is laid yet
    // The wire in progress was begun off a pin's end, at the pin the click stood for.
    bool m_startCarried = false;
};
