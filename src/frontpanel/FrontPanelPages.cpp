// The front-panel window's pages: showing a page (the root page or a macro's page) in the
// scroll box, the page tabs and their menu, and page activation requests.

#include "frontpanel/FrontPanel.h"

#include "frontpanel/Design.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "ui/ScrollBoxEx.h"

#include <QAction>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>
#include <functional>

namespace {

// Every page nested in `page`, at any depth.
void ForEachNestedPage(TDesign* page, const std::function<void(TDesign*)>& action)
{
    // The action runs on a page before the pages inside it. The element list is walked in place,
    // so the action must not add or remove elements.
    for (TFP_Element* e : page->Elements)
        if (auto* nested = dynamic_cast<TDesign*>(e)) {
            action(nested);
            ForEachNestedPage(nested, action);
        }
}

} // namespace

// --- Showing pages --------------------------------------------------------------------------------

void TFrontplatte::RestoreShownPage()
{
    // Undoes ShowPageInScrollBox: the page goes back to the parent and bounds noted there. With no
    // page shown there is nothing to undo, so a second call in a row does nothing.
    TDesign* page = m_shownDesign;
    if (!page)
        return;
    disconnect(page, &QObject::destroyed, this, nullptr);
    page->Deselect(-1);
    page->RenumberElements();
    page->RestoreZOrder();
    // QScrollArea deletes its old widget when it gets a new one, so the page must be taken out
    // before the next setWidget.
    if (ScrollBox->widget() == page)
        ScrollBox->takeWidget();
    QWidget* parent = m_shownParent ? m_shownParent : ScrollBox;
    // setParent hides the widget and loses its position, which is why bounds and visibility are
    // set after it.
    page->setParent(parent);
    page->setGeometry(m_shownBounds);
    if (auto* owner = dynamic_cast<TDesign*>(parent)) {
        // A nested page whose number is not its owner's current one goes to the parking panel.
        // With the owner on page 0, a page numbered 2 is parked.
        if (page->FrontplattenNR != owner->AktiveFrontplatte)
            page->setParent(owner->ParkingPanel());
        page->setVisible(page->GetisVisible());
        owner->RestoreZOrder();
    }
    m_shownDesign = nullptr;
}

void TFrontplatte::ShowPageInScrollBox(TDesign* page)
{
    if (page->OwnerDesign)
        page->OwnerDesign->DeselectElement(page);
    // Parent and bounds are noted before setWidget, which reparents the page and may resize it.
    // RestoreShownPage depends on both.
    m_shownParent = page->OwnerDesign;
    m_shownBounds = page->geometry();
    // Full screen gives the root page a fixed size: a 1920 x 1080 screen makes it 1920 x 1078. The
    // scroll box must not be resizable then, or it would fit the page to its viewport.
    if (m_options.FullScreen && page == m_rootDesign) {
        ScrollBox->setWidgetResizable(false);
        const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 800, 600);
        page->resize(screen.width(), screen.height() - 2);
    } else {
        ScrollBox->setWidgetResizable(true);
    }
    ScrollBox->setWidget(page);
    page->show();
    m_shownDesign = page;
    if (page != m_rootDesign) {
        // A macro's page may go with its macro while it is shown: the root page takes its
        // place once the page is gone.
        connect(page, &QObject::destroyed, this, [this](QObject* gone) {
            // QObject's destructor sends this signal, when the TDesign part is already gone, so
            // the pointers are compared by address and the page is not used.
            if (static_cast<QObject*>(m_shownDesign) == gone)
                m_shownDesign = nullptr;
            if (static_cast<QObject*>(m_activeDesign) != gone)
                return;
            m_activeDesign = m_rootDesign;
            // Queued, so the root page comes up after the destruction has finished. The check is
            // made again then, because another page may have been shown meanwhile.
            QMetaObject::invokeMethod(this, [this] {
                if (!m_shownDesign && m_rootDesign)
                    ActivateDesign(m_rootDesign);
            }, Qt::QueuedConnection);
        });
    }
}

void TFrontplatte::ActivateDesign(TDesign* page)
{
    if (!page)
        return;
    // The order of the next steps matters: in run mode nested pages are first disabled throughout,
    // then the owners of the new page are enabled, the pages inside it disabled, and last the page
    // itself enabled.
    if (Ctx().RuntimeMode)
        ForEachNestedPage(m_rootDesign, [](TDesign* d) {
            d->SetElementEnabled(false);
            d->SetisVisible(!TDesign::ContainsOnlyDesigns(d));
        });
    for (TDesign* d = page->OwnerDesign; d && d != m_rootDesign; d = d->OwnerDesign)
        d->SetElementEnabled(true);
    ForEachNestedPage(page, [](TDesign* d) {
        d->SetElementEnabled(false);
        d->SetisVisible(!TDesign::ContainsOnlyDesigns(d));
    });
    page->SetElementEnabled(true);

    // The old page must go back first, since showing the new one overwrites the noted parent and
    // bounds.
    if (m_shownDesign != page) {
        RestoreShownPage();
        ShowPageInScrollBox(page);
    }
    page->RestoreZOrder();
    // Must be set before ShowSelectedTab, which works on the active page.
    m_activeDesign = page;

    if (page == m_rootDesign) {
        m_rootDesign->OnPageProperties = [this] { EditProperties(); };
        setWindowTitle(m_title);
        TabControl1->setVisible(TabControl1->count() > 1);
    } else {
        setWindowTitle(page->ElementName.toUpper());
        TabControl1->setVisible(false);
        const QSignalBlocker block(TabControl1);
        TabControl1->setCurrentIndex(page->FrontplattenNR);
    }
    ShowSelectedTab();
    page->RefreshTransparency(this);
}

void TFrontplatte::ShowSelectedTab()
{
    if (!m_activeDesign)
        return;
    m_activeDesign->Deselect(-1);
    // The tab index is the page number, so callers that move tabs with signals blocked must call
    // this method themselves.
    m_activeDesign->SetAktiveFrontplatte(TabControl1->currentIndex());
    if (m_activeDesign == m_rootDesign)
        TabControl1->setVisible(TabControl1->count() > 1);
    m_activeDesign->RefreshTransparency(this);
}

void TFrontplatte::DeleteAllElements()
{
    // The front is fetched anew each round because deleting changes the list. The loop ends
    // because DeleteElement takes the element out of it.
    while (!m_rootDesign->Elements.empty())
        m_rootDesign->DeleteElement(m_rootDesign->Elements.front());
}

void TFrontplatte::CheckeFrontplattenNummern(bool addTabs)
{
    if (m_readingProject)
        return;
    bool added = false;
    {
        const QSignalBlocker block(TabControl1);
        if (addTabs) {
            // Tabs for the pages the elements name (no more than the bar takes).
            int64_t wanted = TabControl1->count();
            // An element on page 4 needs five tabs. The sum is 64 bits wide so that the largest
            // page number cannot overflow.
            for (const TFP_Element* e : m_rootDesign->Elements)
                wanted = std::max<int64_t>(wanted, int64_t(e->FrontplattenNR) + 1);
            const int before = TabControl1->count();
            TabControl1->GrowTo(int(std::min<int64_t>(wanted, TPageTabBar::kMostTabs)),
                                &TDesign::PageCaption);
            added = TabControl1->count() > before;
        }
        // Elements beyond the bar move to its last page: with 3 tabs, page 5 becomes page 2.
        for (TFP_Element* e : m_rootDesign->Elements)
            if (e->FrontplattenNR >= TabControl1->count())
                e->SetFrontplattenNR(TabControl1->count() - 1);
        if (added)
            TabControl1->setCurrentIndex(TabControl1->count() - 1);
    }
    ShowSelectedTab();
}

// --- Page tabs ------------------------------------------------------------------------------------

void TFrontplatte::AddPage()
{
    if (TabControl1->count() >= TPageTabBar::kMostTabs)
        return;
    const QString caption = m_rootDesign->GetPageCaption();
    {
        const QSignalBlocker block(TabControl1);
        TabControl1->addTab(caption);
    }
    const int page = TabControl1->count() - 1;
    // ShowSelectedTab clears the selection, so the selected elements must move to the new page
    // before it runs.
    m_rootDesign->MoveSelectionToPage(page);
    {
        const QSignalBlocker block(TabControl1);
        TabControl1->setCurrentIndex(page);
    }
    ShowSelectedTab();
}

void TFrontplatte::DeleteSelectedPage()
{
    const int i = TabControl1->currentIndex();
    const bool used = std::any_of(m_rootDesign->Elements.begin(), m_rootDesign->Elements.end(),
                                  [i](const TFP_Element* e) { return e->FrontplattenNR == i; });
    if (used) {
        MessageBoxText(Lang3Q("Es können nur leere Frontplatten gelöscht werden!",
                              "Only empty front panels can be deleted!",
                              "Seuls les panneaux de contrôle vides peuvent être effacés !"),
                       Lang3Q("Frontplatte löschen", "Delete front panel",
                              "Effacer panneau de contrôle"),
                       mbOK, mtWarning);
        return;
    }
    if (TabControl1->count() <= 1)
        return;  // the last page stays
    {
        const QSignalBlocker block(TabControl1);
        TabControl1->removeTab(i);
        // Page numbers stay without a gap: after page 1 of four is removed, 2 becomes 1 and 3
        // becomes 2. Removing the last one, 3, selects tab 2.
        for (TFP_Element* e : m_rootDesign->Elements)
            if (e->FrontplattenNR > i)
                e->SetFrontplattenNR(e->FrontplattenNR - 1);
        TabControl1->setCurrentIndex(std::min(i, TabControl1->count() - 1));
    }
    ShowSelectedTab();
}

void TFrontplatte::MoveTabPage(int from, int to)
{
    for (TFP_Element* e : m_rootDesign->Elements) {
        // The two pages trade places. The else matters: without it an element just moved to the
        // new page would be moved straight back.
        if (e->FrontplattenNR == from)
            e->SetFrontplattenNR(to);
        else if (e->FrontplattenNR == to)
            e->SetFrontplattenNR(from);
    }
    {
        const QSignalBlocker block(TabControl1);
        const QString a = TabControl1->tabText(from);
        TabControl1->setTabText(from, TabControl1->tabText(to));
        TabControl1->setTabText(to, a);
        TabControl1->setCurrentIndex(to);
    }
    ShowSelectedTab();
}

void TFrontplatte::MoveSelectedPage(int by)
{
    const int i = TabControl1->currentIndex();
    const int to = i + by;
    if (i >= 0 && to >= 0 && to < TabControl1->count())
        MoveTabPage(i, to);
}

void TFrontplatte::UpdateTabMenu()
{
    const int i = TabControl1->currentIndex();
    Command(TPanelCommand::MovePageLeft)->setEnabled(i > 0);
    Command(TPanelCommand::MovePageRight)->setEnabled(i < TabControl1->count() - 1);
}

void TFrontplatte::ActivatePageRequest(uint32_t lParam)
{
    // The low 12 bits hold the page number counted from 1, and bit 0x1000 asks for a print: 0x1003
    // shows tab 2 and prints it. The picture is taken after the page is shown.
    const int index = static_cast<int>(lParam & 0xFFF) - 1;
    {
        const QSignalBlocker block(TabControl1);
        TabControl1->setCurrentIndex(index);
    }
    ShowSelectedTab();
    if (lParam & 0x1000) {
        const QImage image = CapturePanelImage();
        PrintDirect(image);
    }
}
