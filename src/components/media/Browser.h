#pragma once
// The browser component: navigates the web view of its browser element and reports the page.
// A new text on "$URL" is loaded at once, the same text again on a falling "|NAV"; falling
// "|HME", "|RFR", "|FWD" and "|BCK" load the home address, reload, go forward and back
// (reload first when several fall in one step). "/BSY" is high while a page loads and in the
// step that commands one; "$URL" and "$NME" give the address and the title of the page.
// The view loads on its own, so the step only starts a load and never waits for one.
// A view that shows one of the panel's own published pages loads it again when the panel's
// web link is made: a run starts its elements before its link, so they loaded without it. An
// action's address (a click or a form) is not loaded again: it would be carried out again
// (neither by the view's reload and history steps, BrowserControl.h).

#include "components/panel/PanelComponent.h"

class TFP_Browser;

class TBTBrowser : public TBTPanelComponent {
public:
    TV_CLASS_NAME(TBTBrowser)
    TBTBrowser();
    static const TComponentDescription Description;

    QString LastAddress;   // the "$URL" text last loaded
    bool PrevRefresh = false, PrevNavigate = false, PrevForward = false, PrevBack = false,
         PrevHome = false;

    void Calculate() override;
    void SimReset() override;
    void Paint(TCanvas& canvas) override;

private:
    TFP_Browser* Element() const;
    bool m_wasBusy = false;   // the view was loading at the previous step
    uint32_t m_linksSeen = 0;  // the web links made by the time the step last looked
};
