/*
 * Stands in for the front panel until a real one is installed, so callers can go through
 * FrontPanelHooks() without testing for null. Queries answer with neutral values and most actions
 * do nothing, but the stream methods still read and write their fields, because the data that
 * follows in the stream depends on the position they leave. WriteEmptyElementList and LoadElements
 * therefore form a pair: a field added to one needs its counterpart, behind a version test, in the
 * other.
 */
#include "core/model/FrontPanelHooks.h"

#include "core/model/ClassRegistry.h"
#include "core/model/FormatVersion.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstdint>

namespace {

TFrontPanelHooks g_noFrontPanel;
TFrontPanelHooks* g_frontPanel = nullptr;

// Colour of a new front-panel page (the front panel's default colour).
constexpr int32_t kNewPageColor = 14215660;

} // namespace

// The flag is consumed even though no element can exist, since WriteElement puts one after every
// component. A true flag ends in an exception, so a normal return means the reader stands right
// behind the flag.
bool TFrontPanelHooks::ReadElement(TIOBauteil&, TDesign*, TReader& reader, uint8_t)
{
    if (reader.ReadBoolean())
        RefuseElementData();
    return false;
}

void TFrontPanelHooks::WriteElement(TIOBauteil&, TWriter& writer)
{
    writer.WriteBoolean(false);
}

void TFrontPanelHooks::RemoveElement(TIOBauteil&) {}

void TFrontPanelHooks::SetElementName(TFP_Element&, const QString&) {}

QString TFrontPanelHooks::ElementHint(const TFP_Element&)
{
    return QString();
}

void TFrontPanelHooks::UnlinkElement(TFP_Element&) {}
void TFrontPanelHooks::SyncElementSelection(TIOBauteil&, bool) {}

// Both pointers stay null, which tells the caller that the macro has no group.
TMacroGroup TFrontPanelHooks::MakeGroup(TDesign*)
{
    return TMacroGroup{};
}

void TFrontPanelHooks::FinishGroup(TDesign&) {}
void TFrontPanelHooks::SetGroupCaption(TDesign&, const QString&) {}

int32_t TFrontPanelHooks::IndexOfElement(TDesign&, TDesign&)
{
    return -1;
}

bool TFrontPanelHooks::IsSelected(TDesign&, TDesign&)
{
    return false;
}

void TFrontPanelHooks::DeselectElement(TDesign&, TDesign&) {}
void TFrontPanelHooks::RenumberElements(TDesign&) {}
void TFrontPanelHooks::RestoreZOrder(TDesign&) {}

int32_t TFrontPanelHooks::GetElementIndex(TDesign&)
{
    return -1;
}

void TFrontPanelHooks::SetElementIndex(TDesign&, int32_t) {}

bool TFrontPanelHooks::GetTransparent(TDesign&)
{
    return false;
}

void TFrontPanelHooks::SetTransparent(TDesign&, bool) {}

TElementBounds TFrontPanelHooks::GetBounds(TDesign&)
{
    return TElementBounds{};
}

void TFrontPanelHooks::SetBounds(TDesign&, const TElementBounds&) {}

int32_t TFrontPanelHooks::GetPage(TDesign&)
{
    return 0;
}

void TFrontPanelHooks::SetPage(TDesign&, int32_t) {}
void TFrontPanelHooks::RefreshTransparency(TDesign&) {}
void TFrontPanelHooks::ShowGroupIfFilled(TDesign&) {}
void TFrontPanelHooks::DeleteGroup(TDesign&, TDesign&) {}

void TFrontPanelHooks::SaveElements(TDesign*, TWriter& writer)
{
    WriteEmptyElementList(writer);
}

// Reads the list to discard it, in steps set by the version: version 3 has just the count, version
// 41 adds the six integers and two flags, and version 43 or later also the web fields with two
// lists of lines. Skipping a read would shift everything after it.
void TFrontPanelHooks::LoadElements(TDesign*, TReader& reader, uint8_t version)
{
    const int32_t count = TReader::CheckCount(reader.ReadInteger(), 0, INT32_MAX, "elements");
    // The first element's class name is read only to name it in the exception; nothing after it is
    // read.
    if (count > 0) // decor elements need the front panel's classes
        throw EClassNotFound(ReadClassName(reader, kQuotedHeadChars));
    if (version >= FormatVersion::kPrintSettings) {
        for (int k = 0; k < 6; ++k) // border, bevel width, inner and outer bevel, two colours
            reader.ReadInteger();
        reader.ReadBoolean();
        reader.ReadBoolean();
    }
    if (version >= FormatVersion::kWebPublishing) {
        reader.ReadInteger();  // web sort order
        reader.ReadBoolean();  // published
        reader.ReadBoolean();  // web title
        for (int list = 0; list < 2; ++list) {
            const int32_t lines = reader.ReadCount("lines");
            for (int32_t k = 0; k < lines; ++k)
                reader.ReadString();
        }
    }
}

void TFrontPanelHooks::StopWebServer() {}
void TFrontPanelHooks::StartWebServer() {}

// The pointer is looked up at each call, so an installation takes effect from the next call; a
// reference kept from before still points to the earlier object.
TFrontPanelHooks& FrontPanelHooks()
{
    return g_frontPanel ? *g_frontPanel : g_noFrontPanel;
}

// The object has to outlive its installation, as just the pointer is kept; pass nullptr before
// destroying it.
void InstallFrontPanelHooks(TFrontPanelHooks* hooks)
{
    g_frontPanel = hooks;
}

void RefuseElementData()
{
    throw EFilerError(EFilerError::InvalidData,
                      Lang3Q("Frontplattendaten ohne Frontplatte",
                             "Front-panel data without a front panel",
                             "Données de panneau sans panneau de contrôle"));
}

// The order and types must match what LoadElements reads for the current version: the count, six
// integers and two flags, then the web order, two flags and the two line counts. Both counts are
// 0, so no strings follow.
void WriteEmptyElementList(TWriter& writer)
{
    writer.WriteInteger(0);              // no decor elements
    writer.WriteInteger(0);              // border width
    writer.WriteInteger(1);              // bevel width
    writer.WriteInteger(0);              // inner bevel: none
    writer.WriteInteger(0);              // outer bevel: none
    writer.WriteInteger(kNewPageColor);  // background colour
    writer.WriteInteger(kNewPageColor);  // frame colour
    writer.WriteBoolean(true);           // colour from the panel
    writer.WriteBoolean(true);           // background from the panel
    writer.WriteInteger(0);              // web sort order
    writer.WriteBoolean(false);          // published: no element to publish
    writer.WriteBoolean(true);           // web title
    writer.WriteInteger(0);              // head lines
    writer.WriteInteger(0);              // foot lines
}
