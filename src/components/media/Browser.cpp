#include "components/media/Browser.h"

#include "components/media/Projector.h"
#include "frontpanel/elements/media/BrowserControl.h"
#include "frontpanel/elements/media/WebBrowser.h"
#include "frontpanel/web/WebPublishing.h"

const TComponentDescription TBTBrowser::Description{
    .Name = "TBTBrowser", .Prefix = {"www"}, .HelpContext = 18088,
    .TypeName = {"Browser", "Browser", "Browser"}, .Inputs = {6}, .Outputs = {3},
    .InputNames = "$URL |RFR |NAV |FWD |BCK |HME", .OutputNames = "/BSY $NME $URL",
    .Category = TPaletteCategory::Anzeigen,
    .SearchNames = {"Webbrowser", "Web browser", "Navigateur"}};

TBTBrowser::TBTBrowser()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TFP_Browser"));
}

TFP_Browser* TBTBrowser::Element() const
{
    return ElementAs<TFP_Browser>();
}

void TBTBrowser::Calculate()
{
    TFP_Browser* e = Element();
    TBrowserControl* view = e ? e->Control() : nullptr;
    if (!view)
        return;
    try {
        // The page being loaded; once more in the step that sees the load ended, so that a
        // title that came late is not missed.
        const bool busy = view->Busy();
        if (busy || m_wasBusy) {
            const QString address = view->LocationURL();
            if (!address.isEmpty()) {
                const QString title = view->LocationName();
                SetOutputText(2, address);
                SetOutputText(1, title.isEmpty() ? address : title);
                e->CurrentURL = address;
            }
        }
        m_wasBusy = busy;
        if (busy) {
            SetOutputDigital(0, true);
            return;
        }
        if (WebState().LinksMade != m_linksSeen) {
            m_linksSeen = WebState().LinksMade;
            // Only a page view: an action's address shows the answer that it was not
            // carried out, and loading it again would carry it out now.
            if (OwnWebTarget(e->CurrentURL) == TWebTarget::Page) {
                SetOutputDigital(0, true);
                view->Navigate(e->CurrentURL);
                return;
            }
        }
        const QString text = GetInputText(0);
        SetOutputDigital(0, false);
        if (text != LastAddress) {
            // An emptied input loads nothing; the buttons work on, and the text that comes
            // next is new again.
            LastAddress = text;
            if (!text.isEmpty()) {
                SetOutputDigital(0, true);
                view->Navigate(text);
                return;
            }
        }
        const bool home = GetInputDigital(5);
        if (home != PrevHome) {
            PrevHome = home;
            if (!home) {
                SetOutputDigital(0, true);
                view->Navigate(e->HomeAddress());
            }
        }
        // One command per step, in this order; a command ends the step, and the inputs after
        // it take their new levels in a later step.
        const bool refresh = GetInputDigital(1);
        const bool navigate = GetInputDigital(2);
        const bool forward = GetInputDigital(3);
        const bool back = GetInputDigital(4);
        if (refresh != PrevRefresh) {
            PrevRefresh = refresh;
            if (!refresh) {
                SetOutputDigital(0, true);
                view->Refresh();
                return;
            }
        }
        if (navigate != PrevNavigate) {
            PrevNavigate = navigate;
            if (!navigate) {
                if (text.isEmpty())
                    return;
                SetOutputDigital(0, true);
                view->Navigate(text);
                return;
            }
        }
        if (forward != PrevForward) {
            PrevForward = forward;
            if (!forward) {
                SetOutputDigital(0, true);
                view->GoForward();
                return;
            }
        }
        if (back != PrevBack) {
            PrevBack = back;
            if (!back) {
                SetOutputDigital(0, true);
                view->GoBack();
                return;
            }
        }
    } catch (...) {
        // Whatever the view raises, the outputs keep their values and the run goes on.
    }
}

void TBTBrowser::SimReset()
{
    // The run is the user's word: the element's view loads its address from now on.
    if (TFP_Browser* e = Element())
        e->AllowLoading();
    LastAddress.clear();
    m_wasBusy = false;
    m_linksSeen = WebState().LinksMade;
}

void TBTBrowser::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    DrawSlidesSymbol(canvas, CenterX(), CenterY());
}
