// The circuit stream of a board: item count, items by class name, the front-panel flag of
// components, macro records with their nested circuits, and the print settings of files.
#include "core/board/Platine.h"

#include "core/board/BoardHooks.h"
#include "core/circuit/BtPin.h"
#include "core/circuit/Makro.h"
#include "core/circuit/Segment.h"
#include "core/circuit/Textlabel.h"
#include "core/model/ClassRegistry.h"
#include "core/model/FormatVersion.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/PrintRecord.h"
#include "platform/Progress.h"
#include "platform/Types.h"

#include <QIODevice>

#include <algorithm>

namespace {

// Most items and comment lines a stream may declare (each takes at least two bytes anyway).
constexpr int32_t kMaxStoredItems = 10000000;

// Depth of nested circuit reads in progress (a macro record reads its inner circuit).
int g_readDepth = 0;

class TReadDepth {
public:
    TReadDepth()
    {
        if (g_readDepth > TPlatine::kMaxMacroDepth)
            throw EFilerError(EFilerError::InvalidData,
                              Lang3Q("Makros zu tief verschachtelt (mehr als %1 Ebenen)",
                                     "Macros nested too deeply (more than %1 levels)",
                                     "Macros trop imbriquées (plus de %1 niveaux)")
                                  .arg(TPlatine::kMaxMacroDepth));
        ++g_readDepth;
    }
    ~TReadDepth() { --g_readDepth; }
    TReadDepth(const TReadDepth&) = delete;
    TReadDepth& operator=(const TReadDepth&) = delete;
};

// A count of values that follow, each taking at least two bytes: a count that the rest of the
// stream cannot hold means the stream ends early.
int32_t CheckStoredCount(TReader& reader, int32_t count, const char* what)
{
    TReader::CheckCount(count, 0, kMaxStoredItems, what);
    if (qint64(count) * 2 > reader.BytesLeft())
        throw EFilerError::streamReadError();
    return count;
}

// The print settings in the stream's print record.
constexpr TPrintRecordLayout<TPrintSettings, double> kPrintLayout{
    &TPrintSettings::Offset,     &TPrintSettings::PreviewPosition, &TPrintSettings::Size,
    &TPrintSettings::Scale,      &TPrintSettings::Headline,        &TPrintSettings::BlackWhite,
    &TPrintSettings::Centered,   &TPrintSettings::Background,      &TPrintSettings::PrinterIndex,
    &TPrintSettings::Orientation, &TPrintSettings::Comments};

QString ReadingText()
{
    return Lang3Q("Öffnen... ", "Reading... ", "Lecture... ");
}

// Closes the progress window of a top-board read, also when the read fails.
class TProgressScope {
public:
    explicit TProgressScope(bool active) : m_active(active) {}
    ~TProgressScope()
    {
        if (m_active)
            ProgressEnd();
    }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

private:
    bool m_active;
};

} // namespace

std::unique_ptr<TBauteil> TPlatine::CreateStoredItem(const QString& className)
{
    if (THardwareFactory make = HardwareClassByName(className)) {
        if (std::unique_ptr<TBauteil> item = make())
            return item;
    }
    return ClassRegistry().CreateBoardItem(className);
}

QString TPlatine::StoredClassName(const TBauteil& item)
{
    if (item.IsHardware())
        return QString::fromLatin1(kHardwareClassName);
    return QString::fromLatin1(item.ClassName());
}

// --- Writing ---------------------------------------------------------------------------------

void TPlatine::WriteCircuit(TWriter& writer, bool selectionOnly)
{
    std::vector<TBauteil*> toWrite;
    for (const auto& item : m_items) {
        const auto* segment = dynamic_cast<const TSegment*>(item.get());
        if (segment && segment->Owner)
            continue;  // pin segments are rebuilt by the reader
        if (selectionOnly && !item->Selected)
            continue;
        toWrite.push_back(item.get());
    }
    writer.WriteInteger(int32_t(toWrite.size()));
    for (TBauteil* item : toWrite) {
        writer.WriteString(StoredClassName(*item));
        item->WriteData(writer);
        auto* component = dynamic_cast<TIOBauteil*>(item);
        if (!component || m_libraryMode)
            continue;
        if (m_withFrontPanel)
            FrontPanelHooks().WriteElement(*component, writer);
        else
            writer.WriteBoolean(false);  // no element data without a front panel
    }
    if (writer.IsFileStream())
        WritePrintSettings(writer);
}

void TPlatine::WriteMacroRecord(TMakro* macro, TWriter& writer)
{
    TFrontPanelHooks& frontPanel = FrontPanelHooks();
    TDesign* group = macro->Design;
    TDesign* holder = macro->ParentDesign;
    const bool hasGroup = group && holder && frontPanel.IndexOfElement(*holder, *group) >= 0;

    // A macro without its group still writes a whole record, so that the stream stays readable.
    int32_t elementIndex = -1;
    bool transparent = false;
    TElementBounds bounds;
    int32_t page = 0;
    if (hasGroup) {
        if (frontPanel.IsSelected(*holder, *group))
            frontPanel.DeselectElement(*holder, *group);
        frontPanel.RenumberElements(*group);
        elementIndex = frontPanel.GetElementIndex(*group);
        transparent = frontPanel.GetTransparent(*group);
        bounds = frontPanel.GetBounds(*group);
        page = frontPanel.GetPage(*group);
    }
    writer.WriteInteger(-2);
    writer.WriteInteger(elementIndex);
    writer.WriteBoolean(transparent);
    writer.WriteInteger(bounds.Left);
    writer.WriteInteger(bounds.Top);
    writer.WriteInteger(bounds.Width);
    writer.WriteInteger(bounds.Height);
    writer.WriteInteger(page);
    if (TPlatine* inner = macro->InnerBoard()) {
        inner->WriteCircuit(writer, false);
    } else {
        TPlatine empty;
        empty.WriteCircuit(writer, false);
    }
    frontPanel.SaveElements(hasGroup ? group : nullptr, writer);
}

void TPlatine::WritePrintSettings(TWriter& writer) const
{
    WritePrintRecord(writer, m_printSettings, kPrintLayout);
}

// --- Reading ---------------------------------------------------------------------------------

void TPlatine::ReadCircuit(TReader& reader, uint8_t version)
{
    TReadDepth depth;
    const bool topBoard = !IsInnerBoard();
    TProgressScope progress(topBoard);
    if (topBoard)
        ProgressBegin(ReadingText(), reader.IsFileStream());
    else
        ProgressSetCaption(ReadingText() + (m_ownerMacro ? m_ownerMacro->MacroName() : QString()));

    if (reader.Device().size() <= 1)
        return;  // an empty circuit

    const int32_t count = CheckStoredCount(reader, reader.ReadInteger(), "items");
    // Room for the items at once (a file's items would otherwise leave a list of up to twice
    // their number); a paste into a board still grows it by half at least.
    if (m_items.capacity() < m_items.size() + size_t(count))
        m_items.reserve(std::max(m_items.size() + size_t(count), m_items.capacity() * 3 / 2));
    for (int32_t i = 1; i <= count; ++i) {
        if (topBoard)
            ProgressSetPosition(int(RoundHalfEven(Extended(i) / Extended(count) * 100.0L)));
        std::unique_ptr<TBauteil> created =
            CreateStoredItem(ReadClassName(reader, ClassRegistry().LongestName()));
        created->Board = this;
        if (auto* macro = dynamic_cast<TMakro*>(created.get())) {
            macro->OnReadData = [this](TMakro* m, TReader& r, uint8_t v) {
                ReadMacroGeometry(m, r, v);
            };
            macro->OnWriteData = [this](TMakro* m, TWriter& w) { WriteMacroRecord(m, w); };
        }
        created->ReadData(reader, version);
        TBauteil* item = created.get();
        m_items.push_back(std::move(created));

        if (auto* component = dynamic_cast<TIOBauteil*>(item)) {
            AttachPinSegments(component);
            NumberAppendedComponent(component);
            if (m_withFrontPanel)
                ReadComponentElement(*component, reader, version);
            else if (reader.ReadBoolean())
                RefuseElementData();  // no page to read the element's data into
        }
        BindItem(item);
        if (auto* macro = dynamic_cast<TMakro*>(item); macro && macro->Design)
            FrontPanelHooks().SetGroupCaption(*macro->Design, macro->GroupCaption());
        item->SetSelected(true);
    }
    if (version >= FormatVersion::kPrintSettings && reader.IsFileStream())
        ReadPrintSettings(reader);
}

void TPlatine::ReadComponentElement(TIOBauteil& component, TReader& reader, uint8_t version)
{
    TFrontPanelHooks& frontPanel = FrontPanelHooks();
    if (frontPanel.ReadElement(component, ElementDesign(), reader, version)) {
        // The group of a macro shows once it holds an element, and so do the groups around it.
        for (TPlatine* board = this; board && board->m_ownerMacro; board = board->m_parentBoard)
            if (TDesign* group = board->m_ownerMacro->Design)
                frontPanel.ShowGroupIfFilled(*group);
    }
    if (dynamic_cast<TBTPin*>(&component) && m_ownerMacro)
        m_ownerMacro->TakePinsFromBoard(*this);
}

void TPlatine::ReadMacroGeometry(TMakro* macro, TReader& reader, uint8_t version)
{
    int32_t elementIndex = 0;
    bool transparent = false;
    TElementBounds bounds;
    int32_t page = 0;
    const int32_t first = reader.ReadInteger();
    const bool tagged = first == -2 || first == -1;
    if (tagged) {
        elementIndex = reader.ReadInteger();
        transparent = reader.ReadBoolean();
        bounds.Left = reader.ReadInteger();
    } else {
        bounds.Left = first;
    }
    bounds.Top = reader.ReadInteger();
    bounds.Width = reader.ReadInteger();
    bounds.Height = reader.ReadInteger();
    if (first == -2)
        page = reader.ReadInteger();

    ReadMacroContent(*macro, reader, version);

    TDesign* group = macro->Design;
    if (!group)
        return;
    TFrontPanelHooks& frontPanel = FrontPanelHooks();
    if (tagged) {
        frontPanel.SetElementIndex(*group, elementIndex);
        if (macro->ParentDesign)
            frontPanel.RestoreZOrder(*macro->ParentDesign);
        frontPanel.SetTransparent(*group, transparent);
        if (reader.IsFileStream())
            frontPanel.SetPage(*group, page);
    }
    frontPanel.SetBounds(*group, bounds);
    frontPanel.RefreshTransparency(*group);
}

void TPlatine::ReadMacroContent(TMakro& macro, TReader& reader, uint8_t version)
{
    TFrontPanelHooks& frontPanel = FrontPanelHooks();
    if (m_withFrontPanel) {
        const TMacroGroup made = frontPanel.MakeGroup(ElementDesign());
        macro.Design = made.Group;
        macro.ParentDesign = made.Holder;
    }
    // The inner board's elements go into the group (ElementDesign), and so do the groups of
    // the macros inside it.
    TPlatine* inner = CreateInnerBoard(macro);
    try {
        inner->ReadCircuit(reader, version);
        frontPanel.LoadElements(macro.Design, reader, version);
    } catch (...) {
        // A record that breaks off leaves no empty group behind: the part read goes first, with
        // its elements and nested groups, then the group.
        macro.SetInnerBoard(nullptr);
        if (macro.Design && macro.ParentDesign)
            frontPanel.DeleteGroup(*macro.ParentDesign, *macro.Design);
        macro.Design = nullptr;
        macro.ParentDesign = nullptr;
        throw;
    }
    if (macro.Design)
        frontPanel.FinishGroup(*macro.Design);
    inner->NormaliseAllWires();
    macro.TakePinsFromBoard(*inner);
}

void TPlatine::ReadPrintSettings(TReader& reader)
{
    TPrintSettings& p = m_printSettings;
    ReadPrintRecordHead(reader, p, kPrintLayout);
    const int32_t lines = CheckStoredCount(reader, reader.ReadInteger(), "comment lines");
    QStringList comments;
    comments.reserve(lines);
    for (int32_t k = 0; k < lines; ++k)
        comments << reader.ReadString();
    p.Comments = comments;
}
