// The page's context menu of edit mode and its commands: properties of the selection (and
// copying them to the other selected elements), frame and background, the web settings with
// the renumbering of the published order, stacking, new decor elements, deleting and
// duplicating decor elements, and moving the selection to another page tab.

#include "frontpanel/Design.h"

#include "core/model/Translator.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/Sizer.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>

namespace {

// Fills the edit-mode popup from a fixed table and adapts it before each showing. BuildPopupMenu
// creates the entries and connects them to the commands; contextMenuEvent has PopupMenuPopup
// enable them by the current selection and rebuild the page-tab entries, then runs the menu. Table
// positions double as indices into m_entries, so BuildPopupMenu must have run first. The commands
// take the selection from the frames in Sizers, where the first selected element is the one whose
// dialog opens.
struct TMenuText {
    const char* german;
    const char* english;
    const char* french;
};

// Entries 0 .. 16; nullptr marks a separator.
const TMenuText kEntries[] = {
    {"Eigenschaften...", "Properties...", "Propriétés..."},
    {"Rahmen && Hintergrund...", "Frame && Background...", "Cadre && Fond..."},
    {"Web...", "Web...", "Web..."},
    {nullptr, nullptr, nullptr},
    {"Nach vorne holen", "To front", "Vers l´avant"},
    {"Nach hinten setzen", "To back", "Vers l´arrière"},
    {nullptr, nullptr, nullptr},
    {"Neuer Text", "Add label", "Ajouter texte"},
    {"Neue Fläche", "Add shape", "Ajouter forme"},
    {"Neuer Rahmen", "Add frame", "Ajouter cadre"},
    {"Neue Bitmap", "Add bitmap", "Ajouter image"},
    {"Neue Skale", "Add scale", "Ajouter échelle"},
    {nullptr, nullptr, nullptr},
    {"Löschen", "Delete", "Effacer"},
    {nullptr, nullptr, nullptr},
    {"Duplizieren", "Dublicate", "Dupliquer"},
    {nullptr, nullptr, nullptr},
};

// Position k belongs to menu entry 7 + k, so this list and table rows 7 to 11 must keep the same
// order: k = 3 creates a "TLogo" from entry 10, the bitmap.
const char* const kNewElementClasses[] = {"TBeschriftung", "TFlaeche", "TRahmen", "TLogo",
                                          "TSkale"};

QString NewPageText()
{
    return Lang3Q("Neue Frontplatte hinzufügen", "Add new front panel",
                  "Ajouter nouveau panneau de contrôle");
}

// Climbs the parent chain beginning with w itself; the result is nullptr when the page is not
// inside a front-panel window.
TFrontplatte* WindowOf(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (auto* window = dynamic_cast<TFrontplatte*>(const_cast<QWidget*>(p)))
            return window;
    return nullptr;
}

} // namespace

// Separators are stored in m_entries too, which keeps an entry's index equal to its table row. A
// row inserted in the middle shifts the numbers used below, in PopupMenuPopup and by callers of
// MenuEntry.
void TDesign::BuildPopupMenu()
{
    PagePopup = new QMenu(this);
    m_entries.clear();
    for (size_t i = 0; i < std::size(kEntries); ++i) {
        const TMenuText& t = kEntries[i];
        QAction* action = t.german ? PagePopup->addAction(Lang3Q(t.german, t.english, t.french))
                                   : PagePopup->addSeparator();
        m_entries.push_back(action);
    }
    QObject::connect(m_entries[0], &QAction::triggered, this, [this] { EditSelectionProperties(); });
    QObject::connect(m_entries[1], &QAction::triggered, this, [this] { EditSelectionFrame(); });
    QObject::connect(m_entries[2], &QAction::triggered, this, [this] { EditSelectionWeb(); });
    QObject::connect(m_entries[4], &QAction::triggered, this, [this] { BringSelectionToFront(); });
    QObject::connect(m_entries[5], &QAction::triggered, this, [this] { SendSelectionToBack(); });
    for (int k = 0; k < 5; ++k) {
        const QString name = QString::fromLatin1(kNewElementClasses[k]);
        // The name is captured by value because the loop's local is gone by the time the entry
        // fires. AddElement runs first, since PlaceWhereFree moves an element that is already on
        // the page.
        QObject::connect(m_entries[7 + k], &QAction::triggered, this, [this, name] { PlaceWhereFree(AddElement(name)); });
    }
    QObject::connect(m_entries[13], &QAction::triggered, this, [this] { DeleteSelection(); });
    QObject::connect(m_entries[15], &QAction::triggered, this, [this] { DuplicateSelection(); });
}

QAction* TDesign::MenuEntry(int index) const
{
    return index >= 0 && index < static_cast<int>(m_entries.size()) ? m_entries[index] : nullptr;
}

// Resets both pointers after deleting, so a second call does nothing. Deleting the submenu also
// frees the tab actions it owns.
void TDesign::ClearTabEntries()
{
    if (m_newPageEntry) {
        PagePopup->removeAction(m_newPageEntry);
        delete m_newPageEntry;
        m_newPageEntry = nullptr;
    }
    if (m_movePageMenu) {
        PagePopup->removeAction(m_movePageMenu->menuAction());
        delete m_movePageMenu;
        m_movePageMenu = nullptr;
    }
}

void TDesign::PopupMenuPopup()
{
    const std::vector<TFP_Element*> selected = SelectedElements();
    const size_t n = selected.size();
    // Stays true for an empty selection; the tests below therefore look at n before they touch
    // selected.front().
    bool oneClass = true;
    for (const TFP_Element* e : selected)
        if (qstrcmp(e->ClassName(), selected.front()->ClassName()) != 0)
            oneClass = false;
    const bool allDecor =
        n > 0 && std::all_of(selected.begin(), selected.end(), [](const TFP_Element* e) {
            return IsDecorElement(e);
        });
    // With nothing selected the entry opens the page's own properties. Otherwise the elements must
    // share one class, because the dialog's result may be copied to the whole selection, and
    // nested pages are excluded.
    m_entries[0]->setEnabled(n == 0 || (oneClass && !dynamic_cast<const TDesign*>(selected.front())));
    // Zero selected elements is allowed here: EditSelectionFrame then edits the page itself.
    m_entries[1]->setEnabled(n < 2);
    m_entries[2]->setEnabled(n == 1 && selected.front()->CanPublish());
    m_entries[4]->setEnabled(n > 0);
    m_entries[5]->setEnabled(n > 0);
    m_entries[13]->setEnabled(allDecor);
    m_entries[15]->setEnabled(allDecor);

    // Runs before the PageTabs test, so entries from an earlier opening disappear even when the
    // page no longer has tabs.
    ClearTabEntries();
    if (!PageTabs)
        return;
    m_newPageEntry = PagePopup->addAction(NewPageText());
    m_newPageEntry->setObjectName(QStringLiteral("NEUEFP"));
    QObject::connect(m_newPageEntry, &QAction::triggered, this, [this] { AddPageTab(); });
    m_movePageMenu = new QMenu(Lang3Q("Auf andere Frontplatte setzen...", "Move to front panel...",
                                      "Déplacer vers panneau de contrôle..."),
                               PagePopup);
    m_movePageMenu->setObjectName(QStringLiteral("FPLSUB"));
    PagePopup->addMenu(m_movePageMenu);
    m_movePageMenu->menuAction()->setEnabled(n > 0 && CanMoveToOtherPage);
    QAction* toNew = m_movePageMenu->addAction(NewPageText());
    // The tab count is read when the entry fires. An index equal to the count makes
    // MoveSelectionToTab add a tab: with 3 tabs it passes 3, and the new tab gets index 3.
    QObject::connect(toNew, &QAction::triggered, this,
                     [this] { MoveSelectionToTab(PageTabs ? PageTabs->count() : 0); });
    m_movePageMenu->addSeparator();
    for (int i = 0; i < PageTabs->count(); ++i) {
        QAction* tab = m_movePageMenu->addAction(PageTabs->tabText(i));
        QObject::connect(tab, &QAction::triggered, this, [this, i] { MoveSelectionToTab(i); });
    }
}

void TDesign::contextMenuEvent(QContextMenuEvent* event)
{
    // An ignored event travels on to the parent widget, so outside edit mode the page does not
    // swallow the right click.
    if (!isEditing || Ctx().RuntimeMode) {
        event->ignore();
        return;
    }
    PopupMenuPopup();
    PagePopup->exec(event->globalPos());
}

// --- Page tabs ----------------------------------------------------------------------------------

namespace {

// Selects tab i without the tab row's own signal and shows its page number.
void ShowTab(TDesign& page, int i)
{
    {
        // Without the blocker the tab row would announce the change itself, and the page would be
        // switched a second time by the explicit call below.
        const QSignalBlocker block(page.PageTabs);
        page.PageTabs->setCurrentIndex(i);
    }
    if (TFrontplatte* window = WindowOf(&page))
        window->ShowSelectedTab();
    else
        page.SetAktiveFrontplatte(page.PageTabs->currentIndex());
}

} // namespace

void TDesign::AddPageTab()
{
    if (!PageTabs)
        return;
    // The caption must be taken before the tab is added, as it is numbered from the current count:
    // two tabs give number 3. The blocker is needed for addTab too, since the first tab of an
    // empty row becomes current and signals it.
    const QString caption = GetPageCaption();
    {
        const QSignalBlocker block(PageTabs);
        PageTabs->addTab(caption);
    }
    ShowTab(*this, PageTabs->count() - 1);
}

void TDesign::MoveSelectionToTab(int32_t page)
{
    if (!PageTabs)
        return;
    // A page number beyond the count also ends up as the index of the one tab added here, so no
    // gaps arise.
    if (page >= PageTabs->count()) {
        const QString caption = GetPageCaption();
        const QSignalBlocker block(PageTabs);
        PageTabs->addTab(caption);
        page = PageTabs->count() - 1;
    }
    // The elements get their new page number first; showing the tab afterwards then finds them
    // there.
    MoveSelectionToPage(page);
    ShowTab(*this, page);
}

// --- Commands -----------------------------------------------------------------------------------

void TDesign::AskCopyToSelection(TFP_Element* source)
{
    // Reads the frames, so callers must ask before they deselect. With fewer than two elements
    // there is nothing to copy to and no question appears.
    const std::vector<TFP_Element*> selected = SelectedElements();
    if (selected.size() < 2)
        return;
    const int answer = MessageBoxText(
        Translate(QStringLiteral("Sämtliche Eigenschaften für gewählte Objekte übernehmen?")),
        Translate(QStringLiteral("Eigenschaften")), mbYesNo, mtConfirmation);
    if (answer != mrYes)
        return;
    for (TFP_Element* e : selected) {
        if (e == source)
            continue;
        CopyElementData(*source, *e);
        e->ApplyAspectRatio();
        e->update();
    }
}

void TDesign::EditSelectionProperties()
{
    const std::vector<TFP_Element*> selected = SelectedElements();
    if (selected.empty()) {
        if (OnPageProperties)
            OnPageProperties();
        return;
    }
    TFP_Element* p = selected.front();
    p->ApplyAspectRatio();
    p->update();
    // Only OK leads to the copy question, while the selection is dropped after Cancel as well.
    if (p->EditProperties() == mrOk)
        AskCopyToSelection(p);
    Deselect(-1);
}

void TDesign::EditSelectionFrame()
{
    const std::vector<TFP_Element*> selected = SelectedElements();
    if (selected.empty()) {
        EditFrameAndBackground();
        return;
    }
    if (selected.size() > 1)
        return;
    TFP_Element* e = selected.front();
    e->EditFrameAndBackground();
    e->ApplyAspectRatio();
    // The dialog and the aspect ratio may have changed the size, so the frame is fitted again with
    // 6 pixels on each side: an element of 100 x 40 gets a frame of 112 x 52.
    if (TSizer* sizer = SizerOf(e))
        sizer->resize(e->width() + 12, e->height() + 12);
    RefreshTransparency(this);
    e->update();
}

// Makes room at the number chosen for the edited element, then closes gaps among the published
// ones. With A = 1, B = 2, C = 3 and C changed to 1, A and B become 2 and 3, and the sorted order
// is C, A, B.
void TDesign::WebRenumber(TFP_Element* edited)
{
    for (TFP_Element* e : Elements)
        if (e != edited && e->WebSortOrder >= edited->WebSortOrder)
            ++e->WebSortOrder;
    std::vector<TFP_Element*> sorted = Elements;
    // The stable sort leaves elements with equal numbers in z-order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TFP_Element* a, const TFP_Element* b) {
        return a->WebSortOrder < b->WebSortOrder;
    });
    // Unpublished elements take no number here, so the published ones count 1, 2, 3 without holes.
    int32_t next = 1;
    for (TFP_Element* e : sorted)
        if (e->IsPublished())
            e->WebSortOrder = next++;
}

void TDesign::EditSelectionWeb()
{
    const std::vector<TFP_Element*> selected = SelectedElements();
    if (selected.empty())
        return;
    TFP_Element* p = selected.front();
    p->ApplyAspectRatio();
    p->update();
    p->AddWebProperties();
    if (p->ShowPropertyDialog() == mrOk) {
        WebRenumber(p);
        AskCopyToSelection(p);
    }
    Deselect(-1);
}

void TDesign::DuplicateSelection()
{
    if (FPState().OnDeleteSelection)
        FPState().OnDeleteSelection();
    while (!Sizers.empty()) {
        TFP_Element* e = Sizers.front()->Element;
        // Deselecting puts the element back on the page, which makes x() and y() page coordinates
        // again; inside its frame they would both be 6. It also shortens Sizers, which ends the
        // loop.
        Deselect(0);
        if (!e)
            continue;
        TFP_Element* copy = AddElement(QString::fromLatin1(e->ClassName()));
        CopyElementData(*e, *copy);
        copy->move(e->x() + 4, e->y() + 4);
        BringSelectionToFront();
    }
    RenumberElements();
}

void TDesign::DeleteSelection()
{
    if (FPState().OnDeleteSelection)
        FPState().OnDeleteSelection();
    // The loop relies on DeleteElement removing the element's frame as well; a frame left in
    // Sizers would keep it running. Frames without an element are removed directly.
    while (!Sizers.empty()) {
        TFP_Element* e = Sizers.front()->Element;
        if (e)
            DeleteElement(e);
        else
            Deselect(0);
    }
}
