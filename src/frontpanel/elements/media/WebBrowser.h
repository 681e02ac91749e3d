#pragma once
// The web browser of the front panel: a web view inside the element's frame that shows a page.
// The element keeps a home address and the address shown. The view exists only while the
// element lies on a page that is shown: it is made anew, at the address shown, whenever the
// element comes onto a shown page (and after the element is read), and goes when the element
// leaves it; an action on the panel's own published pages is not sent again so: the page it
// was made on is shown instead. Script dialogs of the pages are suppressed. Its component
// navigates the view.
// An address read with a project is not loaded on opening (its page would learn when and where
// the project is opened, and run its scripts in the program): the element shows the address
// until a run starts or the user confirms the home address in the element's dialog.

#include "frontpanel/FP_Element.h"

#include <memory>

class TBrowserControl;
class QTextOption;

class TFP_Browser : public TFP_Element {
public:
    FP_CLASS_NAME(TFP_Browser)

    explicit TFP_Browser(QWidget* owner = nullptr);
    ~TFP_Browser() override;

    // Empty while the user has named no home: the view then shows the start page.
    QString HomeURL;
    QString CurrentURL;
    // The home address, or the start page while none is named.
    QString HomeAddress() const;
    // A page of the program's own, in its language, that says how to name the home address;
    // it needs no network and no file.
    static QString StartPageURL();
    static QString StartPageTitle();

    // The view; nullptr while the element's page is not shown or the browser is missing.
    TBrowserControl* Control() const { return m_control.get(); }
    // Drops the view and, on a shown page, makes a new one at CurrentURL (the home address
    // when empty, its page for an action on the panel's own pages), once the address may be
    // loaded.
    void RecreateControl();
    // Whether the view may load the address: a new element, or since a run started or the user
    // confirmed the dialog; not an address just read with a project.
    bool MayLoad() const { return m_mayLoad; }
    // A run starts: the view may load its address from now on (made now on a shown page).
    void AllowLoading();

    // What the element shows while its address waits for a run: the address, as much of it as
    // leaves room for the sentence that says so below it (a few lines at most, in a column of
    // bounded width, so that a paint costs the same whatever the element's stored size).
    QString WaitingText() const;
    // Where the element's texts are painted: a column in the middle at most kMostTextColumn
    // wide; and how they break into lines. Of a waiting address at most kMostAddressLines show.
    static constexpr int kMostTextColumn = 640;
    static constexpr qsizetype kMostAddressLines = 16;
    QRect TextRect() const;
    static QTextOption TextOption();

    void AfterConstruction() override;
    void Paint(TCanvas& canvas) override;
    void WriteElementData(TWriter& writer) override;
    void ReadElementData(TReader& reader, uint8_t version) override;
    int EditProperties() override;
    // One link to the page shown, its title as the text (the address when it has none), also
    // while the page is not shown; the start page only by its title.
    void WriteWebSnapshot(QStringList& lines) override;

protected:
    bool event(QEvent* event) override;

private:
    // The lines of the sentence under a waiting address, and those the address gets above it.
    qsizetype SentenceLines() const;
    qsizetype AddressRoom(qsizetype sentenceLines) const;
    // Whether the waiting text can reach into the exposed part of the element.
    bool WaitingTextExposed(const QRect& exposed) const;
    // The title of the page the view shows, kept when the view goes.
    void RememberTitle();

    std::unique_ptr<TBrowserControl> m_control;
    QString m_title;
    bool m_viewOutdated = false;  // the view shows a page other than CurrentURL (until made anew)
    bool m_unavailable = false;   // a view was wanted but the browser could not be loaded
    bool m_mayLoad = true;
};
