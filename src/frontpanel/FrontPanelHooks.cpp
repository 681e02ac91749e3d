// The core's hooks into the front panel: the elements of components read, written and freed
// with them, element names, the component link, the selection of elements, macro groups (nested
// pages), the element lists of pages and the web link, answered by the pages, the elements and
// the window.

#include "core/board/BoardHooks.h"
#include "core/circuit/Makro.h"
#include "frontpanel/Design.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/Sizer.h"
#include "platform/Filer.h"

#include <algorithm>

namespace {

// Ties circuit components to the widgets that show them on the front panel's pages and carries
// those widgets through the project's streams. The object keeps no state of its own: the calls
// work on the objects passed in, and those that need the window or its root page ask Frontplatte()
// at that moment. ReadElement and WriteElement mirror each other around a leading flag that says
// whether an element record follows. A macro's nested page comes from MakeGroup, must receive its
// elements next, and is then measured and shown or hidden by FinishGroup.
class TDesignBoardHooks : public TFrontPanelHooks {
public:
    bool ReadElement(TIOBauteil& component, TDesign* design, TReader& reader,
                     uint8_t version) override
    {
        TFrontplatte* window = Frontplatte();
        TDesign* root = window ? window->RootDesign() : nullptr;
        // No page given means the window's root page; without a window this stays null and the
        // branch below takes it.
        if (!design)
            design = root;
        // The flag is read even when no element can be made, so the reader stands behind it for
        // whatever follows. With the flag false nothing more belongs to the element and the caller
        // just gets false.
        if (component.ElementClass().isEmpty() || !design) {
            // Element data without a page to read them into cannot be skipped.
            if (reader.ReadBoolean() && !component.ElementClass().isEmpty())
                RefuseElementData();
            return false;
        }
        TFP_Element* element = design->AddElement(component.ElementClass());
        element->ElementName = component.Prefix() + QString::number(component.Number);
        element->OwnerDesign = design;
        // The link has two ends, the component's Link and the element's Component. Both are set
        // before the element's data are read, and RemoveElement has to cut both.
        component.SetLink(element);
        element->Component = &component;
        if (reader.ReadBoolean()) {
            // Pasted elements land on the page that is shown.
            if (design == root)
                root->FrontplattenNR = root->AktiveFrontplatte;
            design->ReadElement(element, reader, version);
        } else {
            // A new element does not cover the ones already there.
            design->PlaceWhereFree(element);
        }
        // design is not null here, so being equal to root also proves that the window exists. The
        // page number is checked only now because reading the record may have set it.
        if (design == root)
            window->CheckeFrontplattenNummern();
        return true;
    }

    void WriteElement(TIOBauteil& component, TWriter& writer) override
    {
        TFP_Element* element = component.Link;
        writer.WriteBoolean(element != nullptr);
        if (!element)
            return;
        // The page writes the record if it can. A negative result counts as not written, and the
        // element then writes its position and data itself.
        TDesign* design = element->OwnerDesign;
        if (design && design->WriteElement(element, writer) >= 0)
            return;
        // The flag true is written already: the record follows in every case.
        writer.WriteInteger(element->x());
        writer.WriteInteger(element->y());
        element->WriteElementData(writer);
    }

    void RemoveElement(TIOBauteil& component) override
    {
        TFP_Element* element = component.Link;
        if (!element)
            return;
        // Both ends are cut before the element is deleted, so neither side is left pointing at the
        // other while DeleteElement runs. The page to delete from is still known through
        // OwnerDesign.
        component.SetLink(nullptr);
        element->Component = nullptr;
        if (TDesign* design = element->OwnerDesign)
            design->DeleteElement(element);
    }

    void SetElementName(TFP_Element& element, const QString& name) override
    {
        element.ElementName = name;
        element.update();
    }

    QString ElementHint(const TFP_Element& element) override { return element.Hint; }

    // Clears the element's end alone; the component's Link stays as it is, unlike in
    // RemoveElement.
    void UnlinkElement(TFP_Element& element) override { element.Component = nullptr; }

    void SyncElementSelection(TIOBauteil& component, bool select) override
    {
        // A macro is represented on its page by its nested page, so that takes the place of the
        // ordinary link. A component without an element, or an element without a page, has no
        // selection to follow.
        auto* macro = dynamic_cast<TMakro*>(&component);
        TFP_Element* element = macro ? macro->Design : component.Link;
        TDesign* design = element ? element->OwnerDesign : nullptr;
        if (!design)
            return;
        const int index = design->IndexOfElement(element);
        // The index is negative when the page does not list the element. Selecting passes the
        // index on as it is, while deselecting hands the page -1 in that case and otherwise
        // touches only an element that is really selected.
        if (select)
            design->SelectElement(index);
        else if (index < 0)
            design->Deselect(-1);
        else if (design->IsSelected(element))
            design->DeselectElement(element);
    }

    TMacroGroup MakeGroup(TDesign* holder) override
    {
        TFrontplatte* window = Frontplatte();
        TDesign* root = window ? window->RootDesign() : nullptr;
        if (!holder)
            holder = root;
        // With neither a holder nor a window the result is an empty TMacroGroup, which callers
        // must expect.
        if (!holder)
            return TMacroGroup{};
        // The cast is unchecked: it relies on AddElement making a TDesign for this class name.
        // Changing the name means changing the cast.
        auto* group = static_cast<TDesign*>(holder->AddElement(QStringLiteral("TDesign")));
        group->OwnerDesign = holder;
        // The group goes to the page currently shown in the window, also when the holder is
        // another nested page. Without a root page it keeps the number it was created with.
        if (root)
            group->SetFrontplattenNR(root->AktiveFrontplatte);
        return TMacroGroup{group, holder};
    }

    void FinishGroup(TDesign& group) override
    {
        // The margin leaves the group's frame clear of its elements.
        constexpr int kMargin = 12;
        // The elements must be in the group by now, since its size is taken from them: bounds of
        // 200 by 100 give a group of 212 by 112.
        const TRect bounds = group.GetElementsBounds();
        group.resize(bounds.Width() + kMargin, bounds.Height() + kMargin);
        group.RestoreZOrder();
        ShowGroupIfFilled(group);
    }

    void SetGroupCaption(TDesign& group, const QString& caption) override
    {
        group.ElementName = caption;
    }

    int32_t IndexOfElement(TDesign& design, TDesign& element) override
    {
        return design.IndexOfElement(&element);
    }

    bool IsSelected(TDesign& design, TDesign& element) override
    {
        return design.IsSelected(&element);
    }

    void DeselectElement(TDesign& design, TDesign& element) override
    {
        design.DeselectElement(&element);
    }

    void RenumberElements(TDesign& design) override { design.RenumberElements(); }
    void RestoreZOrder(TDesign& design) override { design.RestoreZOrder(); }
    int32_t GetElementIndex(TDesign& group) override { return group.ElementIndex; }
    void SetElementIndex(TDesign& group, int32_t index) override { group.ElementIndex = index; }
    bool GetTransparent(TDesign& group) override { return group.GetBisteTransparent(); }
    void SetTransparent(TDesign& group, bool transparent) override
    {
        group.SetBisteTransparent(transparent);
    }

    TElementBounds GetBounds(TDesign& group) override
    {
        QRect r = group.geometry();
        // The owning page is asked for the rectangle where there is one; the widget's own geometry
        // serves only a group without an owner.
        if (group.OwnerDesign)
            r = group.OwnerDesign->ElementRect(&group);
        return TElementBounds{r.x(), r.y(), r.width(), r.height()};
    }

    void SetBounds(TDesign& group, const TElementBounds& b) override
    {
        // The group leaves its page's selection before it is moved. Negative sizes are raised to
        // 0, so a width of -5 becomes 0.
        if (group.OwnerDesign)
            group.OwnerDesign->DeselectElement(&group);
        group.setGeometry(b.Left, b.Top, std::max(0, b.Width), std::max(0, b.Height));
    }

    int32_t GetPage(TDesign& group) override { return group.FrontplattenNR; }
    void SetPage(TDesign& group, int32_t page) override { group.SetFrontplattenNR(page); }
    void RefreshTransparency(TDesign& group) override { group.RefreshTransparency(); }

    void ShowGroupIfFilled(TDesign& group) override
    {
        // A group that holds nothing but nested groups is hidden. FinishGroup uses the same rule,
        // so call this again when the group's content changes.
        group.SetisVisible(!TDesign::ContainsOnlyDesigns(&group));
    }

    void DeleteGroup(TDesign& holder, TDesign& group) override { holder.DeleteElement(&group); }

    void SaveElements(TDesign* design, TWriter& writer) override
    {
        // Without a page the base class deals with the stream. LoadElements branches the same way,
        // and the two must stay matched so that what is saved can be read back.
        if (design)
            design->SaveElements(writer);
        else
            TFrontPanelHooks::SaveElements(design, writer);
    }

    void LoadElements(TDesign* design, TReader& reader, uint8_t version) override
    {
        if (design)
            design->LoadElements(reader, version);
        else
            TFrontPanelHooks::LoadElements(design, reader, version);
    }

    void StopWebServer() override
    {
        if (TFrontplatte* window = Frontplatte())
            window->StopWebServer();
    }

    void StartWebServer() override
    {
        if (TFrontplatte* window = Frontplatte())
            window->StartWebServer();
    }
};

} // namespace

TFrontPanelHooks& DesignBoardHooks()
{
    // Made at the first call and kept until the program ends, so the reference handed out stays
    // valid while windows come and go.
    static TDesignBoardHooks hooks;
    return hooks;
}
