#pragma once
// The web view inside the browser element, behind an interface so that the program does not
// link the browser engine: Qt WebEngine lives in a module of its own (tavrinol_webbrowser,
// beside the program) that is loaded when the first browser control is made, so a project
// without a browser element starts as fast as before. Tests put a fake in its place.

#include "frontpanel/elements/media/LocalPage.h"

#include <QString>

#include <functional>

class QWidget;

class TBrowserControl {
public:
    virtual ~TBrowserControl() = default;
    // The view, a child of the widget the control was made for; it goes with the control.
    virtual QWidget* Widget() = 0;
    // Loads the address, not from the cache. Returns at once; the page loads on its own. A
    // local page is read after the call returns, not in it.
    virtual void Navigate(const QString& address) = 0;
    // Reload, and steps through the history. None of them, nor the view's own menu, sends an
    // address again that asks something else when asked again (TAddressToAskAgain): a reload
    // loads that other address, a step passes over the entry to the next one beyond it (none
    // there: the view stays).
    virtual void Refresh() = 0;
    virtual void GoForward() = 0;
    virtual void GoBack() = 0;
    // From the start of a page load to its end (failed or not).
    virtual bool Busy() const = 0;
    // The address and the title of the page shown or being loaded.
    virtual QString LocationURL() const = 0;
    virtual QString LocationName() const = 0;
    // While set, the page's script dialogs (alert, confirm, prompt) are not shown.
    virtual void SetSilent(bool silent) = 0;
};

// What the view loads when it asks for an address again (AddressToAskAgain of
// frontpanel/web/WebPublishing.h): an action on the panel's own pages would be carried out
// again.
using TAddressToAskAgain = QString (*)(const QString& address);

// The entry the module exports: makes a control as a child of parent that shows a local page
// (a file: address) only as what readLocalPage reads of it (frontpanel/elements/media/LocalPage.h)
// and asks an address again only as askAgain says.
extern "C" {
using TCreateBrowserControl = TBrowserControl* (*)(QWidget* parent, TLocalPageReader readLocalPage,
                                                   TAddressToAskAgain askAgain);
}
inline constexpr const char* kBrowserModule = "tavrinol_webbrowser";
inline constexpr const char* kBrowserModuleEntry = "TavrinolCreateBrowserControl";

using TBrowserControlFactory = std::function<TBrowserControl*(QWidget* parent)>;

// A new control as a child of parent (owned by the caller); nullptr when the module cannot be
// loaded (BrowserModuleError says why).
TBrowserControl* CreateBrowserControl(QWidget* parent);
// What the engine needs set before it starts, for a process whose effective user is
// effectiveUser: the engine refuses its sandbox to the root user and ends the whole process, so
// for root (user 0) the sandbox is switched off (QTWEBENGINE_DISABLE_SANDBOX). The module is
// loaded only after this ran.
void PrepareBrowserEngine(unsigned effectiveUser);
// Whether controls can be made: the module loads (it is loaded here if it was not yet), or tests
// make them.
bool BrowserControlsAvailable();
// Tests: makes controls with factory in place of the module; an empty factory restores it.
void SetBrowserControlFactory(TBrowserControlFactory factory);
// Why the module could not be loaded; empty while it loaded or was not needed yet.
QString BrowserModuleError();
