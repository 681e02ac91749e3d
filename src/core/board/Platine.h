#pragma once
// The circuit board: owner of every item of one circuit (components, wire segments, text
// labels), of their designator numbers and board names, and of the circuit stream format.
// A project has one top board named "MAIN"; every macro block holds an inner board, so boards
// form a tree.
//
// The board is plain model data. Zoom, view offset, mode and the editing tools belong to the
// editor of each board tab (core/editing); the board paints its items on a canvas mapped by
// the caller and reports areas to redraw through OnInvalidateRect and OnRepaint.

#include "core/circuit/Circuit.h"
#include "core/engine/Engine.h"
#include "core/engine/SimulationHooks.h"
#include "core/model/Geometry.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QBuffer;
class QIODevice;
class QImage;
class TBauteil;
class TBTPin;
class TDesign;
class TIOBauteil;
class TMakro;
class TReader;
class TSegment;
class TWireIndex;
class TWriter;
// Simulation engine (PlatineSim.cpp) and component state file (PlatineSettings.cpp).
class TBauteilPin;
class TCanvas;
class TEventPump;
class TIniFile;
class TPlatine;

// Print settings of a board, stored with its circuit in files.
struct TPrintSettings {
    double Scale = 0.5;
    int32_t Size = 120;          // position of the preview's size slider, 0 .. 200
    bool BlackWhite = true;
    bool Centered = true;
    int32_t PrinterIndex = -1;   // -1: the default printer
    int32_t Orientation = 0;
    bool Background = false;
    QPoint Offset;
    QPoint PreviewPosition;
    QString Headline;
    QStringList Comments;
};

// The handlers of a board, installed by the program shell, the board view and tests. An inner
// board takes its holder's editor and stream handlers when it is made. Empty handlers are
// skipped.
struct TPlatineEvents {
    using TNotifyEvent = std::function<void(TPlatine* sender)>;
    // Fired by the board's editor (core/editing) for this board.
    TNotifyEvent OnChange;        // the editor changed Zoom or the view offset itself
    TNotifyEvent OnPopupRequest;  // right button in select mode
    TNotifyEvent OnModeChange;    // the editor changed its own mode
    TNotifyEvent OnAktTools;      // editing tools need updating
    // Just before a macro block is taken out of a board with a front panel and freed (its
    // inner board with it).
    std::function<void(TMakro& macro)> OnMacroRemoving;
    // A macro block's settings dialog gave it its name, which the board and the group show.
    std::function<void(TMakro& macro)> OnMacroRenamed;
    // Redraw requests to the board view: an area in board units, or the whole board.
    std::function<void(const TRect& area)> OnInvalidateRect;
    std::function<void()> OnRepaint;
    // Live painting during a run, supplied by the board view: runs the painter on a canvas with
    // the board mapping set and shows the result at once.
    std::function<void(const std::function<void(TCanvas&)>& painter)> OnLivePaint;
};

// The main window's "Bauteilhinweise anzeigen": item hints follow the mouse on the board.
extern bool ShowComponentHints;

class TPlatine final : public TCircuit {
public:
    TPlatine();
    ~TPlatine();
    TPlatine(const TPlatine&) = delete;
    TPlatine& operator=(const TPlatine&) = delete;

    // Deepest nesting of macros that a stream may hold.
    static constexpr int kMaxMacroDepth = 64;

    TPlatineEvents& Events() { return m_events; }
    const TPlatineEvents& Events() const { return m_events; }

    // --- Items and lists (every item in paint and file order: CircuitItems()) ---------------
    // Jump components (CollectJumps).
    const std::vector<TIOBauteil*>& Jumps() const { return m_jumps; }
    // The segments a wire normalisation works on: empty between normalisations.
    const std::vector<TSegment*>& WireWork() const { return m_wireWork; }

    // --- Hierarchy and names --------------------------------------------------------------
    TPlatine* ParentBoard() const { return m_parentBoard; }  // holds this board's macro block
    TMakro* OwnerMacro() const { return m_ownerMacro; }      // whose inner board this is
    // The top board (this board unless SetTopBoard named another).
    TPlatine* Top() { return m_topBoard ? m_topBoard : this; }
    const TPlatine* Top() const { return m_topBoard ? m_topBoard : this; }
    void SetTopBoard(TPlatine* top) { m_topBoard = top; }
    // The front-panel design of this board, not owned.
    TDesign* Design() const { return m_design; }
    void SetDesign(TDesign* design) { m_design = design; }
    // The board's components own front-panel elements, which the board reads, writes and
    // frees with them through the front-panel hooks: the project's boards (an inner board takes
    // it from its holder). Other boards (palette libraries, scratch boards) write no element
    // and refuse element data.
    bool WithFrontPanel() const { return m_withFrontPanel; }
    void SetWithFrontPanel(bool flag) { m_withFrontPanel = flag; }
    // Where the elements of components read into this board go: the group of the macro that
    // holds the board (or of the nearest macro around it that has one), else the top board's
    // design; nullptr for the front panel's root design.
    TDesign* ElementDesign() const;
    const QString& BoardName() const { return m_boardName; }
    // The stream cut, copied and pasted items go through; shared by every board, not owned.
    QBuffer* ClipboardStream() const { return m_clipboardStream; }
    void SetClipboardStream(QBuffer* stream) { m_clipboardStream = stream; }

    // --- Board size and grid (board units) -------------------------------------------------
    static constexpr int32_t kGridStep = 20;  // the distance of grid points
    int32_t BoardWidth() const { return m_boardWidth; }
    int32_t BoardHeight() const { return m_boardHeight; }
    void SetBoardSize(int32_t width, int32_t height)
    {
        m_boardWidth = width;
        m_boardHeight = height;
    }

    // --- Flags ----------------------------------------------------------------------------
    // The stream writer leaves out front-panel data.
    void SetLibraryMode(bool flag) { m_libraryMode = flag; }
    // Steps since the last rate measurement (the top board counts them).
    int32_t StepCount() const { return m_engine.StepCount(); }
    void ResetStepCount() { m_engine.ResetStepCount(); }
    // Set while destroyed or while a selection is deleted: no redraw requests go out.
    bool NoPaint() const { return m_noPaint; }
    void SetNoPaint(bool flag) { m_noPaint = flag; }
    // Set while DeleteSelection removes a macro pin.
    bool DeletingMacroPin() const { return m_deletingMacroPin; }
    // The run buttons' choice of live wire and component states (kept on the top board);
    // SetShowWireStates and SetShowComponentStates below apply a choice to the items.
    bool ShowWireStates() const { return m_showWireStates; }
    bool ShowComponentStates() const { return m_showComponentStates; }
    void SetShowWireStatesFlag(bool flag) { m_showWireStates = flag; }
    void SetShowComponentStatesFlag(bool flag) { m_showComponentStates = flag; }
    // Set while a print paints the board in black and white.
    bool MonochromePrint() const { return m_monochromePrint; }
    void SetMonochromePrint(bool flag) { m_monochromePrint = flag; }

    TPrintSettings& PrintSettings() { return m_printSettings; }
    const TPrintSettings& PrintSettings() const { return m_printSettings; }

    // --- Items ----------------------------------------------------------------------------
    // Appends an item as it is (no numbering, no pin segments) and makes this its board.
    TBauteil* AppendItem(std::unique_ptr<TBauteil> item);
    // Appends a component and completes it as every addition must: the board's handlers,
    // pin segments, numbers of its class, board names and DDE items.
    TIOBauteil* AddComponent(std::unique_ptr<TIOBauteil> component);
    // Installs the board's handlers on an item: pin changes of components, name changes of
    // macro pins, the record handlers of macro blocks, repaints of text labels.
    void BindItem(TBauteil* item);
    // Creates the inner board of a macro held by this board and hands it to the macro. The
    // inner board takes this board's events.
    TPlatine* CreateInnerBoard(TMakro& macro);

    // Takes the item out of the board and frees it. A component is released first
    // (ReleaseComponent) and takes its pin segments with it; its class is numbered anew.
    void RemoveObject(TBauteil* item);
    // Removes every selected item (the web link is stopped meanwhile).
    void DeleteSelection();
    // Numbers the components of exactly this class 1, 2, 3 ... in item order.
    void RenumberClass(const char* className);
    // Names this board and, recursively, the inner boards of its macros.
    void SetBoardName(const QString& name);
    void RegisterDdeServers();
    // One zero-length pin segment per pin of a block-symbol component or macro block.
    void AttachPinSegments(TIOBauteil* component);
    void RemovePinSegments(TIOBauteil* component);
    // A new wire segment from p1 to p2 (normal direction), appended.
    TSegment* AddSegment(QPoint p1, QPoint p2);

    // Handlers installed on components.
    void BeforePinsChange(TIOBauteil* component);
    void PinsChanged(TIOBauteil* component);

    void CollectJumps();
    int32_t MacroPinCount() const;
    QString MacroPinLabel(int32_t number) const;  // empty when no macro pin has that number

    int IndexOfItem(const TBauteil* item) const;  // -1 when absent
    bool IsInnerBoard() const { return m_ownerMacro != nullptr || m_parentBoard != nullptr; }

    // Redraw requests (nothing while NoPaint is set).
    void InvalidateObject(TBauteil* item);
    void InvalidateAndPaint(TBauteil* item);
    void Repaint();

    // --- Wire normalisation around changes ---------------------------------------------------
    void DetachSelectedWires();
    void NormaliseSelectedWires();

    // --- Circuit stream -------------------------------------------------------------------
    // Item count, the items (without pin segments; only the selected ones when selectionOnly),
    // and on file streams the print settings.
    void WriteCircuit(TWriter& writer, bool selectionOnly);
    // Appends the items of a circuit stream; every item read ends selected. A read error stops
    // reading with the items read so far on the board and propagates (EFilerError,
    // EClassNotFound).
    void ReadCircuit(TReader& reader, uint8_t version);
    // The object for a stored class name (a hardware device's name, else the class registry)
    // and the class name an item is stored under.
    static std::unique_ptr<TBauteil> CreateStoredItem(const QString& className);
    static QString StoredClassName(const TBauteil& item);
    // The record of a macro held by this board: tag -2, the group's element index, transparency,
    // bounds and page, the inner circuit and the group's element list.
    void WriteMacroRecord(TMakro* macro, TWriter& writer);
    // Reads a macro record (tags -2, -1 or none) and the inner circuit.
    void ReadMacroGeometry(TMakro* macro, TReader& reader, uint8_t version);
    // A macro's inner circuit and the element list of its group, as a macro record and a macro
    // file hold them: on a board with a front panel the macro first gets its group in the
    // board's ElementDesign, which takes the inner circuit's elements. The inner board is made
    // (its wires normalised) and the macro takes its pins from it.
    void ReadMacroContent(TMakro& macro, TReader& reader, uint8_t version);
    void WritePrintSettings(TWriter& writer) const;
    void ReadPrintSettings(TReader& reader);

    // --- Simulation (PlatineSim.cpp; the run itself is Engine) -------------------------------
    static constexpr int kMaxStepNesting = TEngine::kMaxStepNesting;
    // Set by the board view while it shows this board: live repaints happen only then.
    void SetVisible(bool flag) { m_visible = flag; }
    // Set on the top board while a run is prepared: editing and a second start do nothing.
    bool Preparing() const { return m_preparing; }

    // Top board: prepares a run (run lists, nets, sources, shared outputs, DDE clients, reset).
    // Does nothing while a preparation is going on.
    void StartSimulation();
    // Run lists and SimPrepare of every component, recursively over the macro tree.
    void PrepareSimulation();
    // Without a start segment: numbers every net of this board and of the boards below it,
    // counting on from counter. With one: floods the start segment's net with counter, across
    // macro boundaries.
    void NumberNets(TSegment* startSegment, int32_t& counter);
    // Sources of every input, of every macro pin list and of every wire, recursively.
    void ResolveWireNets();
    // The first output pin on the net in depth-first leaf order of the whole hierarchy.
    TBauteilPin* FindNetSource(int32_t net);
    // The leaf components of this board and the boards below, in depth-first item order.
    void CollectLeafComponents(std::vector<TIOBauteil*>& list);
    void ConnectDdeClients();
    // A shared DDE conversation closed (ignored while clients are being connected).
    void DdeConversationClosed(const void* conversation);
    // Every output pin's SameNet list emptied, recursively.
    void ClearOutputNets();
    // Every output lists every output of the hierarchy on its net (itself included).
    void LinkSharedOutputs();
    void SimResetAll();
    // One step; the top board counts it. Re-entrant up to kMaxStepNesting. No painting.
    void SimStep();
    // The 50-ms tick of clocked items, recursively. No painting.
    void TickClockedObjects();
    // Every shown board of the tree below this one (itself included) recolours its wires and
    // live pins as the top board's buttons ask. The run control calls it between steps.
    void RepaintLiveStates();
    void RefreshWires();
    void RefreshLiveDisplays();
    // The colour of a wire during a run: high when its net has no driver or the driver's
    // value is at least 2.5.
    static bool WireLit(const TSegment& segment);
    // SimEnd of every component, step callbacks cleared, DDE conversations released.
    void EndSimulation();
    void SetShowWireStates(bool flag);
    void SetShowComponentStates(bool flag);
    // Steps of this board running at the moment (1 inside a step, more while nested).
    int StepDepth() const { return m_engine.Depth(); }
    // The callback that hardware interfaces get: one step of the top board while its run is
    // prepared, nothing before or after (or once the board is gone).
    TStepCallback MakeStepCallback();

    // --- Component state file (PlatineSettings.cpp) ------------------------------------------
    // Every item of the whole hierarchy saves its state under its board's name.
    void SaveComponentStates(TIniFile& ini);
    // The same walk with LoadSettings; the result is always 0.
    int LoadComponentStates(TIniFile& ini, bool checkOnly);

    // --- Painting (PlatinePaint.cpp) --------------------------------------------------------
    // The canvas comes mapped by the caller (a board view's zoom and offset, a print).
    // Background, grid (when gridVisible, and the top board is not running) and items.
    void Paint(TCanvas& canvas, bool gridVisible);
    // Every item whose bounds meet the canvas's clip rectangle, in list order.
    void PaintItems(TCanvas& canvas);
    void PaintGrid(TCanvas& canvas);
    // Grid line spacing on a mapped canvas: the grid step doubled until it spans 10 pixels.
    int32_t GridSpacing(const TCanvas& mapping) const;
    // The selected items without their selection colours.
    void PaintSelected(TCanvas& canvas);

    // --- Selection and editing operations (PlatineEditing.cpp) --------------------------------
    void SelectObject(TBauteil* item, bool flag);
    void SyncElementSelection(TIOBauteil* component, bool flag);
    void SelectAll(bool flag);
    // Selects every item (pin segments aside) whose bounds meet the area.
    void SelectItemsIn(const TRect& area);
    bool HasSelection() const;
    // The selected items other than pin segments, in item order: a snapshot for walks that
    // change the list.
    std::vector<TBauteil*> SelectedItems() const;
    int SelectedCount() const;  // selected items other than wire segments
    TBauteil* SingleSelected() const;
    bool IsSingleComponent() const;
    bool IsSingleMacro() const;
    bool CanPaste() const;
    bool CanEditProperties() const;
    // The items other than pin segments that the screen point hits on the mapped canvas, in
    // item order (only the first with firstOnly).
    std::vector<TBauteil*> ItemsAt(QPoint screenPoint, TCanvas& mapping, bool firstOnly = false);
    TRect GetItemsBounds(bool selectedOnly) const;
    // Moves the selected items (and the pin segments of selected components) by delta and
    // redraws the selection's former bounds and the moved ones.
    void MoveSelectionBy(QPoint delta, const TRect& formerBounds);

    void EditSelectedProperties();
    // A change of a component's settings (its dialog, another item's record, its element's
    // list) after which no wire joins a pin it did not join before: where another pin (its
    // side, name and place among pins of that name) lies at a point that held a pin, the wire
    // segments ending there are removed. Wires at pins that stayed stay; a wire at a pin that
    // went stays, free; a wire passing over a pin that came joins it, as any wire over a pin's
    // point does when the board is read again. The user is told of each of the three.
    void ChangeSettings(TIOBauteil& component, const std::function<void()>& change);
    // The same for several components, each changed in turn, their wires looked at once.
    void ChangeSettings(const std::vector<TIOBauteil*>& components,
                        const std::function<void(TIOBauteil&)>& change);
    // The item's settings dialog (EditProperties), for a component as a ChangeSettings.
    int EditItemProperties(TBauteil& item);
    // Takes wire segments (no pin segments) off the board and normalises the wires anew: the
    // pieces left merge where they can, dots and pins' connected marks follow.
    void RemoveWires(const std::vector<TSegment*>& segments);
    // What a settings change did to wires at pins, for the one notice that tells it.
    static constexpr unsigned kWiresRemoved = 1;  // wires that would end on another pin
    static constexpr unsigned kPinJoinedWire = 2; // a pin came over a passing wire
    static constexpr unsigned kPinLeftWire = 4;   // a pin left the wire ending at it
    // The one notice of what settings changes did to wires at pins (`what`: the k... above),
    // held back while EditSelectedProperties runs, which tells it at its end.
    void TellPinChanges(unsigned what);
    void MirrorSelected();
    void BringSelectionToFront();
    void SendSelectionToBack();
    void RemoveDegenerateSegments();
    bool SelectLooseSegment();
    // A wire ends on a pin only at the pin's connection point; a pin's wire end is caught
    // within 10 board units of it. The connection point of the pin caught at the point (the
    // nearest where two are), or none.
    std::optional<QPoint> PinEndAt(QPoint boardPoint);
    bool WireEndAt(QPoint boardPoint) { return PinEndAt(boardPoint).has_value(); }
    // Where a wire end belongs to a pin: on the pin's line, from its wire end (within 10 board
    // units of the connection point) to the body, and in the half of the body beside it, within
    // 10 board units of the pin's row. A block-symbol component's or macro block's pin segment.
    static TRect PinZone(const TSegment& pinSegment);
    // The pin a wire end at the point goes on to: the one whose zone holds it (the nearest
    // connection point where several do); else, on a component's body (its outline too), the
    // pin on that side of the body whose row is nearest, where that pin lies within a pin's
    // pitch of the point. Owner: the component of that pin, or the body the point lies on where
    // it stands for no pin (a side without pins, two rows as near, or the nearest pin farther
    // than a pitch); both empty elsewhere.
    struct TPointOnPin {
        TSegment* Pin = nullptr;
        const TIOBauteil* Owner = nullptr;
    };
    TPointOnPin PinTakingPoint(QPoint p);
    // Where a wire drawn at the point goes: the connection point of the pin the point, or else
    // the grid point nearest to it, goes on to; otherwise that grid point.
    QPoint WirePointAt(QPoint boardPoint);
    // The pins a leg from `from` to `to` would join: those whose connection point lies on it
    // after `from`, and the one its end goes on to.
    std::vector<TSegment*> PinsALegJoins(QPoint from, QPoint to);
    // The outputs a wire from `from` would tie together once it reaches the pin: an output on
    // the net at `from` and one on the pin's net (the pin itself where it is an output); both
    // null where it ties none.
    std::array<const TSegment*, 2> OutputsTiedBy(QPoint from, const TSegment& pin);
    // A wire segment (not a pin's) that ends at the point or passes through it.
    TSegment* WireAt(QPoint boardPoint) const;
    TSegment* PinSegmentAt(QPoint boardPoint);
    // Inverts the pin of a pin segment.
    void TogglePinInversion(TSegment* pinSegment);

    // --- Wires and their normalisation (PlatineWiring.cpp) -----------------------------------
    // Each coordinate rounded to the nearest multiple of the grid step, halves to even.
    QPoint SnapToGrid(QPoint p) const;
    void AddWire(QPoint p1, QPoint p2);
    // Joins wire ends to pins where they are drawn or dragged: an end that `wanted` names (with
    // the component it lies on), that nothing else meets (no other end there, inside no
    // segment) and that goes on to a pin (PinTakingPoint) from off its connection point goes on
    // to that point along the pin's row (across to the row first where it lies beside it),
    // unless those legs would meet anything but the end's wire and what ends at the connection
    // point, or the join would tie an output on the end's wire to another output (the pin, or
    // one on the pin's net): then it stays open. An end on a body that stands for no pin stays
    // open too. Each leg is added as a drawn wire (AddWire). The open does not join: a stored
    // file's wires load as stored.
    using TWantedEnd =
        std::function<bool(QPoint end, const TSegment& wire, const TIOBauteil& component)>;
    struct TOpenEnd {
        QPoint At;
        const TIOBauteil* Owner = nullptr;  // the body it lies on
        TSegment* Pin = nullptr;            // with Tie: the two pins whose rows are as near
        TSegment* Tie = nullptr;            // none: no pin near it on that side of the body
        // With Pin alone: the outputs its joining would have tied together, the one on the
        // end's wire and the one at the pin (the pin itself where it is an output).
        std::array<const TSegment*, 2> TiedOutputs{};
    };
    struct TPinJoins {
        int Joined = 0;                   // ends joined
        std::vector<TSegment*> Refused;   // the pins of the ends whose way another wire takes
        std::vector<TOpenEnd> LeftOpen;   // the ends on a body that stand for no pin
    };
    TPinJoins JoinWireEndsToPins(const TWantedEnd& wanted);
    // The one notice of the ends the joins left open.
    void TellEndsLeftOpen(const TPinJoins& joins);
    // The notice that a leg to the pin clicked was not laid: it would have joined these others.
    void TellLegNotLaid(const TSegment& aimed, const std::vector<TSegment*>& others);
    void NormaliseAllWires();
    static bool SegmentsTouch(const TSegment& a, const TSegment& b);
    // Appends to the work list the unselected segments that touch each of the segments (each
    // segment itself first when withThemselves), in item order per segment, no repeats.
    void CollectTouching(const std::vector<TSegment*>& segments, bool withThemselves);
    int CountEndsAt(QPoint p) const;
    void MergeWires();
    bool CanMergeSegments(const TSegment& a, const TSegment& b) const;
    void MergeSegments(TSegment* a, TSegment* b);
    void SplitWires();
    void SplitSegment(TSegment* segment, QPoint p);
    void UpdateJunctionDots();
    void MarkConnectedPins();
    void UnmarkFreePins();

    // --- Clipboard (PlatineClipboard.cpp) --------------------------------------------------
    // Zoom of the clipboard image when no view gives one.
    static constexpr double kPictureZoom = 5.0;
    // The selection as a circuit stream into ClipboardStream, and as a picture on the system
    // clipboard (the image at the given zoom).
    void CopySelection(double pictureZoom = kPictureZoom);
    void CutSelection(double pictureZoom = kPictureZoom);
    // Appends the stream's circuit (nothing for a stream under 3 bytes) with the new items
    // alone selected, and rewinds the stream. Letting them follow the mouse is the placing
    // tool's part (core/editing).
    void PasteFromStream(QIODevice& stream, uint8_t version);
    void CopyAsPicture(double zoom = kPictureZoom);
    // The selected items as an SVG picture (1 board unit = 0.2 mm) and as an image at a zoom.
    QByteArray SelectionToSvg();
    QImage SelectionToImage(double zoom = kPictureZoom);

    // --- What the engine and the netlist builder see (TCircuit) -----------------------------
    const std::vector<std::unique_ptr<TBauteil>>& CircuitItems() const override { return m_items; }
    TCircuit* ParentCircuit() const override { return m_parentBoard; }
    TMakro* OwnerBlock() const override { return m_ownerMacro; }
    TEngine& RunEngine() override { return m_engine; }
    bool IsTopCircuit() const override { return Top() == this; }
    bool WireStatesShown() const override { return Top()->m_showWireStates; }
    TStepCallback StepCallback() override { return MakeStepCallback(); }

private:
    TPlatineEvents m_events;

    std::vector<std::unique_ptr<TBauteil>> m_items;  // owned
    std::vector<TSegment*> m_wireWork;
    // The run of this board: run lists, step, clock tick (the names below are its lists).
    TEngine m_engine;
    std::vector<TBauteil*>& m_clockedItems = m_engine.ClockedItems;
    std::vector<TIOBauteil*>& m_simComponents = m_engine.SimComponents;
    std::vector<TMakro*>& m_macros = m_engine.Macros;
    std::vector<TSegment*>& m_wireRun = m_engine.WireRun;
    std::vector<TIOBauteil*> m_jumps;

    TPlatine* m_parentBoard = nullptr;
    TMakro* m_ownerMacro = nullptr;
    TPlatine* m_topBoard = nullptr;
    TDesign* m_design = nullptr;
    QString m_boardName = QStringLiteral("MAIN");
    QBuffer* m_clipboardStream = nullptr;

    int32_t m_boardHeight = 20000;
    int32_t m_boardWidth = 20000;

    bool m_libraryMode = false;
    bool m_noPaint = false;
    bool m_deletingMacroPin = false;
    bool m_showWireStates = false;
    bool m_showComponentStates = false;
    bool m_monochromePrint = false;
    bool m_visible = false;
    bool m_preparing = false;
    // A settings change runs (ChangeSettings): the wires came off the selected pins, a
    // component got new pin segments; both wait for the end of the change.
    bool m_changingSettings = false;
    bool m_wiresDetached = false;
    bool m_pinsReattached = false;
    // EditSelectedProperties tells of wires at pins once, at its end.
    int m_pinNoticeHolds = 0;
    unsigned m_pinChanges = 0;

    TPrintSettings m_printSettings;

    // Dots of one work-list segment's ends from the ends counted there.
    void UpdateDotsOf(TSegment& segment);
    // Takes items out as RemoveObject takes one, in a few walks over the board: every
    // component is announced in the given order, then all go at once and each class touched
    // is numbered anew. With macroPinsLeave, a macro pin's announcement says so
    // (DeletingMacroPin) and the pin goes at once, before the next is announced.
    void RemoveItems(const std::vector<TBauteil*>& items, bool macroPinsLeave);
    // Takes the items (and, asked to, the pin segments of the components among them) out of
    // the board and off every list, asks for their areas to be redrawn and frees them. `gone`
    // is sorted and without repeats (a set of 8 bytes an item: a merge pass after an open
    // takes out most pieces of wire on the board at once).
    void TakeOutAndFree(std::vector<const TBauteil*>& gone, bool withPinSegments);
    // Takes removed items off every list that refers to items; `gone` as above.
    void ForgetItems(const std::vector<const TBauteil*>& gone);
    // A component takes its number: repaint, analyser caption, group caption, element name.
    void ShowNumber(TIOBauteil* component, int32_t number);
    // The handlers BindItem installs on macro pins and macro blocks. A macro pin's new name
    // reaches the block that holds the board; after a macro block's settings dialog the block
    // is redrawn, its group takes the new name and OnMacroRenamed tells the tabs.
    void MacroPinChanged(TBTPin* pin);
    void MacroRenamed(TMakro& macro);
    // The merge pass's first sweep: joins the runs of pieces that the pass would join whatever
    // else it does; the place in the work list of the first run's piece, TWireIndex::kNone
    // without runs.
    uint32_t MergeWireRuns();
    // One item's share of SetBoardName (its inner board's name, its DDE topic) and of
    // RegisterDdeServers.
    void NameInnerBoard(TBauteil* item);
    void SetDdeTopic(TBauteil* item);
    bool NamedForDde() const;
    void RegisterDdeServer(TBauteil* item);
    // The lookup of the pass running now (merge or split), which also counts the ends.
    TWireIndex* m_wireIndex = nullptr;
    std::vector<TBauteil*> m_mergedAway;  // merged in this pass, leaving the board at its end

    // The components of a class in item order, kept for the classes numbered 1 .. n in item
    // order since the items last changed other than by a component appended through
    // AddComponent or a read: a component appended to such a class is numbered without a walk
    // over the board. Any other change of the items forgets them.
    using TClassRuns = std::unordered_map<std::string, std::vector<TIOBauteil*>>;
    TClassRuns m_classRuns;
    // Numbering, board names and DDE registration of a component just appended, in time
    // independent of the board's size after the first of its class.
    void NumberAppendedComponent(TIOBauteil* component);
    // Appends an item and makes this its board, leaving the class runs as they are.
    TBauteil* PushItem(std::unique_ptr<TBauteil> item);
    // After a component was read, added, numbered and named: its element (on a board with a
    // front panel, which then also shows the macro groups around it) and, for a macro pin, the
    // pins of the macro that holds the board.
    void ReadComponentElement(TIOBauteil& component, TReader& reader, uint8_t version);
    // Just before a component of a board with a front panel is freed: a macro's tab and group go
    // (and the groups nested in it are forgotten), a leaving macro pin leaves its macro, and the
    // element goes.
    void ReleaseComponent(TIOBauteil& component);
    bool m_destroying = false;
    bool m_withFrontPanel = false;

    // Simulation state (PlatineSim.cpp).
    void PrepareRun(TEventPump& pump);
    bool m_ddeConnecting = false;
    std::shared_ptr<bool> m_runToken;                  // live while a run is prepared
};
