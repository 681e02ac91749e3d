// The front-panel window: modes, page tabs and page activation, keys, the hint box, copying
// and printing the panel's picture, the properties dialog and the board's hooks.

#include "WindowTestSupport.h"

#include "common/PrintToPdf.h"

#include "components/media/MediaTestSupport.h"

#include "core/board/BoardHooks.h"
#include "core/circuit/Makro.h"
#include "core/model/FormatVersion.h"
#include "core/board/Platine.h"
#include "frontpanel/ElementRegistry.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/PanelSurface.h"
#include "frontpanel/elements/media/WebBrowser.h"
#include "shell/Composition.h"
#include "platform/Colors.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/ScreenFit.h"
#include "ui/Hotkey.h"
#include "ui/ScrollBoxEx.h"
#include "widgets/SpeedButton.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <utility>
#include <vector>

namespace {

// Counts the events of one type that reach a widget.
class TEventCounter : public QObject {
public:
    // The filter is installed on the watched widget and nothing else holds the counter, so it must
    // live as long as the counting is wanted. Qt drops a filter by itself when the filter object
    // is destroyed, so a local counter needs no clean-up.
    TEventCounter(QWidget* widget, QEvent::Type type) : m_type(type) { widget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning false passes the event on: the counter watches, and the widget still handles
        // its event. Returning true would swallow the very hide or show that a test is about.
        Count += event->type() == m_type ? 1 : 0;
        return false;
    }

private:
    QEvent::Type m_type;
};

// The window, its root page and the temporary folder come from the base fixture; this class adds
// the two set-up steps that the tests below repeat. Page numbers of elements count from 0 like tab
// indices, while page requests to the window count from 1.
class FrontPanelWindowTest : public FrontPanelWindowFixture {
protected:
    // Puts a test switch on the root page. `pageNumber` is the index of its tab counted from 0, so
    // an element with page number 1 shows after `ActivatePageRequest(2)`. The root page keeps the
    // element; a test that wants it gone calls `root->DeleteElement`.
    TTestSwitchElement* AddSwitch(const QString& name, QRect bounds, int32_t pageNumber = 0)
    {
        // The element is made by class name and the cast is unchecked, so the string and the cast
        // type must be changed together.
        auto* e = static_cast<TTestSwitchElement*>(root->AddElement(QStringLiteral("TTestSwitchElement")));
        e->ElementName = name;
        e->setGeometry(bounds);
        e->SetFrontplattenNR(pageNumber);
        return e;
    }
    // Tabs "Frontplatte 1" .. n.
    void MakeTabs(int n)
    {
        // Ends because the menu command adds a tab at every pass. A new window has one tab, so
        // `MakeTabs(3)` gives the command twice; with enough tabs already there the loop does
        // nothing.
        while (PageTabs(*window)->count() < n)
            Give(*window, "NeueFrontplatte1");
        // A new tab becomes the current one, so the first page is activated again and tests start
        // from tab index 0.
        window->ActivatePageRequest(1);
    }
};

// Asks for the widget's own hidden flag and not for `isVisible()`, which is false for every child
// of a window that has not been shown. This way the tests can check parts of a window without
// bringing it onto the screen.
bool Shown(const QWidget* w)
{
    return !w->isHidden();
}

} // namespace

TEST_F(FrontPanelWindowTest, NewWindowStartsInEditModeWithOneTab)
{
    EXPECT_FALSE(window->RunMode());
    EXPECT_EQ(window->Title(), QStringLiteral("Frontplatte"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Frontplatte"));
    ASSERT_EQ(PageTabs(*window)->count(), 1);
    EXPECT_EQ(PageTabs(*window)->tabText(0), QStringLiteral("Frontplatte 1"));
    EXPECT_FALSE(Shown(PageTabs(*window))) << "the tab row shows from two tabs on";
    EXPECT_TRUE(Shown(Part<QWidget>(*window, "Statusbar")));
    EXPECT_EQ(Part<TScrollBoxEx>(*window, "ScrollBox")->widget(), root);
    EXPECT_EQ(window->ActiveDesign(), root);
    EXPECT_TRUE(root->isEditing);
    EXPECT_EQ(root->ElementName, QStringLiteral("Frontplatte"));
    EXPECT_EQ(FPState().HiddenPanel, Part<QWidget>(*window, "HiddenPanel"));
    EXPECT_EQ(FPState().FPGrid, 16);
    // Compares addresses: both accessors must give the same hooks object, so that calls the board
    // makes through its hooks arrive at the front panel.
    EXPECT_EQ(&FrontPanelHooks(), &DesignBoardHooks());

    // The second tab makes the tab row appear and is selected at once: count 2, current index 1.
    Give(*window, "NeueFrontplatte1");
    EXPECT_TRUE(Shown(PageTabs(*window)));
    EXPECT_EQ(PageTabs(*window)->currentIndex(), 1);
}

TEST_F(FrontPanelWindowTest, RunModeWorksTheElementsAndEditModeArrangesThem)
{
    TTestSwitchElement* s = AddSwitch(QStringLiteral("S1"), QRect(10, 10, 40, 20));
    // These bounds are what the stop puts back. They must be set before the run, and differ from
    // the size the window gets during it.
    window->SetSavedBounds(QRect(20, 30, 500, 350));
    // One button is switched off in the options to tell the modes apart: in the run it is hidden
    // while `OpenBtn` shows, and in edit mode it shows in spite of the option.
    window->Options().HelpBtn = false;

    window->SetRunMode(true);
    EXPECT_FALSE(Shown(Part<QWidget>(*window, "Statusbar")));
    EXPECT_TRUE(Shown(Part<QToolButton>(*window, "OpenBtn")));
    EXPECT_FALSE(Shown(Part<QToolButton>(*window, "HelpBtn")))
        << "run mode shows the chosen buttons only";
    EXPECT_FALSE(root->isEditing);
    EXPECT_TRUE(s->ElementEnabled());
    EXPECT_FALSE(s->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(window->testAttribute(Qt::WA_AlwaysShowToolTips))
        << "the elements' tips show while another window is the active one";

    // Changes the size during the run, so that the last check proves a real restore and not merely
    // a window that nobody moved.
    window->resize(640, 480);
    window->SetRunMode(false);
    EXPECT_TRUE(Shown(Part<QWidget>(*window, "Statusbar")));
    EXPECT_FALSE(Shown(Part<QToolButton>(*window, "OpenBtn")));
    EXPECT_TRUE(Shown(Part<QToolButton>(*window, "HelpBtn")));
    EXPECT_TRUE(root->isEditing);
    EXPECT_FALSE(s->ElementEnabled());
    // The element has its own enabled state beside Qt's. Edit mode clears the element's state and
    // makes the widget transparent for the mouse, but leaves Qt's state set, since a widget
    // disabled in Qt would be drawn greyed.
    EXPECT_TRUE(s->isEnabled()) << "not greyed";
    EXPECT_TRUE(s->testAttribute(Qt::WA_TransparentForMouseEvents)) << "but the mouse reaches the page";
    EXPECT_TRUE(root->ElementEnabled()) << "the shown page takes the mouse";
    EXPECT_EQ(window->geometry(), QRect(20, 30, 500, 350)) << "leaving run mode restores the bounds";
}

// Thirty runs and stops of a shown window, alone and as the tool window of another: the run
// keeps the place, and each stop gives back exactly the place before, frame and client area.
// The window is never hidden on the way: a window manager places a window shown again anew,
// its client area where the frame was.
TEST_F(FrontPanelWindowTest, RunsAndStopsKeepTheWindowsPlace)
{
    for (const bool owned : {false, true}) {
        SCOPED_TRACE(owned);
        // Each case gets a fresh window, so the tool window case does not start from flags or
        // bounds that the first case left behind.
        NewWindow();
        QWidget owner;
        if (owned) {
            owner.show();
            window->SetToolWindowOf(&owner);
        }
        window->show();
        window->SetWindowBounds(QRect(300, 160, 500, 350));
        QCoreApplication::processEvents();
        // Both rectangles are kept because they can drift apart: the outer bounds may be right
        // while the client area has moved by the height of the title bar, or the other way round.
        const QRect bounds = window->WindowBounds();
        const QRect client = window->geometry();
        // Installed after the window has been shown and placed, so the count covers the runs and
        // stops alone and has to stay 0.
        TEventCounter hides(window.get(), QEvent::Hide);
        // The rest compares with these bounds, so the test ends here if the window did not get the
        // place it was given.
        ASSERT_EQ(bounds, QRect(300, 160, 500, 350));
        // Every stop is compared with the place before the first run and not with the stop before
        // it. A drift of one pixel a cycle therefore fails at k = 0, and a rare one fails at the
        // cycle where it happens.
        for (int k = 0; k < 30; ++k) {
            // The caller saves the bounds before each run; the stop relies on them. Without this
            // line the stop would go back to whatever was saved last.
            window->SetSavedBounds(window->WindowBounds());
            window->SetRunMode(true);
            QCoreApplication::processEvents();
            // During the run only the corner has to stay, because the run hides the status strip
            // and may use another border. The size is compared again after the stop.
            ASSERT_EQ(window->WindowBounds().topLeft(), bounds.topLeft()) << "run " << k;
            ASSERT_EQ(hides.Count, 0) << "run " << k;
            window->SetRunMode(false);
            QCoreApplication::processEvents();
            ASSERT_EQ(window->WindowBounds(), bounds) << "stop " << k;
            ASSERT_EQ(window->geometry(), client) << "stop " << k;
            ASSERT_EQ(hides.Count, 0) << "stop " << k;
        }
        // Changing the border between the modes touches the window flags, and the window type is
        // part of those flags. After thirty cycles an owned panel must still be a tool window and
        // an independent one must not have become one.
        EXPECT_EQ(window->windowType() == Qt::Tool, owned);
        if (owned) {
            // The transient parent is the link to the owner that the window system knows. It
            // belongs to the native window, so it is checked apart from the window type.
            EXPECT_EQ(window->windowHandle()->transientParent(), owner.windowHandle());
        }
    }
}

// A run keeps a maximised window maximised, with no fixed size for the window manager to take
// as the end of the maximised state, and the stop gives it back maximised with its normal place
// kept for later. A normal window runs with its fixed size and comes back to its place.
TEST_F(FrontPanelWindowTest, RunsKeepTheMaximisedState)
{
    struct Case {
        bool maximized;
        bool fullScreen;
    };
    // The full-screen option alone maximises the window for the length of the run, so the case
    // {false, true} is maximised while running and normal after the stop. With {true, true} the
    // window was maximised before and stays so after the stop.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "maximised " << c.maximized << ", full screen " << c.fullScreen);
        NewWindow();
        window->Options().FullScreen = c.fullScreen;
        window->show();
        const QRect normal(300, 160, 500, 350);
        // The normal place is set before the window is maximised, so that there is a known place
        // to return to when the maximised state ends.
        window->SetWindowBounds(normal);
        if (c.maximized)
            window->setWindowState(Qt::WindowMaximized);
        QCoreApplication::processEvents();
        window->SetSavedBounds(window->WindowBounds());

        window->SetRunMode(true);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->isMaximized(), c.maximized || c.fullScreen);
        // Equal least and greatest sizes are how a fixed size shows in Qt. Only the case {false,
        // false} expects it; the three maximised runs must leave the size free.
        EXPECT_EQ(window->minimumSize() == window->maximumSize(), !c.maximized && !c.fullScreen);

        window->SetRunMode(false);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->isMaximized(), c.maximized);
        // The stop has to lift the fixed size again, otherwise the window could not be resized in
        // edit mode.
        EXPECT_NE(window->minimumSize(), window->maximumSize());
        // Leaving the maximised state by hand brings out the normal place, which must have
        // survived the run in all four cases.
        window->setWindowState(Qt::WindowNoState);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->WindowBounds(), normal);
    }
}

// A program start places a window never shown by its stored bounds: the shown window stands
// where the record says, and a record written from it and read into the next program start's
// window puts that one at the same place again, start after start.
TEST_F(FrontPanelWindowTest, EachProgramStartShowsTheWindowAtItsStoredPlace)
{
    for (const bool owned : {false, true}) {
        SCOPED_TRACE(owned);
        const QRect stored(300, 160, 500, 350);
        QByteArray record;
        // The first pass places the window from `stored`, the second and third from the record
        // written at the end of the pass before. An error in writing or reading would add up from
        // start to start, while each pass still compares with `stored`.
        for (int start = 0; start < 3; ++start) {
            SCOPED_TRACE(start);
            NewWindow();
            QWidget owner;
            if (owned) {
                owner.show();
                window->SetToolWindowOf(&owner);
            }
            if (record.isEmpty())
                window->SetWindowBounds(stored);
            else
                ASSERT_EQ(ReadBytes(record, [&](TReader& r) { window->ReadPanelData(r, FormatVersion::kCurrent); }), 0);
            // Showing comes after the bounds are set, in both branches: the point of the test is
            // that a window which has no frame yet still ends up with its frame at the stored
            // corner.
            window->show();
            QCoreApplication::processEvents();
            EXPECT_EQ(window->WindowBounds(), stored);
            EXPECT_EQ(window->frameGeometry().topLeft(), stored.topLeft());
            // Written from the shown window, so the record holds what the window really has on the
            // screen and not the values it was given.
            record = BytesOf([&](TWriter& w) { window->WritePanelData(w); });
        }
    }
}

// Raising alone would leave a minimised window minimised, so the command also has to clear that
// state. The assertion before the call makes sure that the window really was minimised.
TEST_F(FrontPanelWindowTest, BringingToFrontRestoresAMinimisedWindow)
{
    window->show();
    window->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(window->isMinimized());
    window->BringToFront();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
}

// The style follows from the run flag and three options. Edit mode is sizeable; a run is fixed
// unless `Skalierbar` is set; `ToolTitel` picks the tool window variant of either. `FullScreen`
// counts in a run only: {true, true, false, true} gives no border, while the last row, with the
// same option in edit mode, stays sizeable with its buttons.
TEST_F(FrontPanelWindowTest, BorderStyleByModeAndOptions)
{
    struct Case {
        bool run, skalierbar, toolTitel, fullScreen;
        TFormBorderStyle style;
        bool minMax;
    };
    const Case cases[] = {
        {false, false, false, false, bsSizeable, true},
        {true, false, false, false, bsSingle, false},
        {true, true, false, false, bsSizeable, true},
        {false, false, true, false, bsSizeToolWin, true},
        {true, false, true, false, bsToolWindow, false},
        {true, true, true, false, bsSizeToolWin, true},
        {true, true, false, true, bsNone, false},
        {false, false, false, true, bsSizeable, true},
    };
    for (const Case& c : cases) {
        // Sets the flag and not the whole mode, as `BorderStyleForMode` is asked directly for its
        // answer. One window serves for all rows, because each row sets all four inputs anew.
        window->SetRunModeFlag(c.run);
        window->Options().Skalierbar = c.skalierbar;
        window->Options().ToolTitel = c.toolTitel;
        window->Options().FullScreen = c.fullScreen;
        const TBorderStyle b = window->BorderStyleForMode();
        EXPECT_EQ(b.Style, c.style) << c.run << c.skalierbar << c.toolTitel << c.fullScreen;
        EXPECT_EQ(b.MinMaxButtons, c.minMax) << c.run << c.skalierbar << c.toolTitel << c.fullScreen;
    }
}

// The elements of all pages belong to the root page; activation moves them between two parents.
// Those of the active page are children of `root`, the others wait in the hidden panel. Both
// switches have the same bounds, so the parent is what tells which one is shown.
TEST_F(FrontPanelWindowTest, PageActivationShowsTheTabsElements)
{
    MakeTabs(3);
    TTestSwitchElement* first = AddSwitch(QStringLiteral("S1"), QRect(10, 10, 40, 20), 0);
    TTestSwitchElement* second = AddSwitch(QStringLiteral("S2"), QRect(10, 10, 40, 20), 1);

    // Requests count pages from 1: 0x0002 selects tab index 1 and with it the elements whose page
    // number is 1.
    window->ActivatePageRequest(0x0002);
    EXPECT_EQ(PageTabs(*window)->currentIndex(), 1);
    EXPECT_EQ(root->AktiveFrontplatte, 1);
    EXPECT_EQ(second->parentWidget(), root);
    EXPECT_EQ(first->parentWidget(), Part<QWidget>(*window, "HiddenPanel"));

    window->ActivatePageRequest(0x0001);
    EXPECT_EQ(first->parentWidget(), root);
    EXPECT_EQ(second->parentWidget(), Part<QWidget>(*window, "HiddenPanel"));
}

TEST_F(FrontPanelWindowTest, PageRequestWithPrintBitPrintsToPdf)
{
    MakeTabs(2);
    AddSwitch(QStringLiteral("S2"), QRect(10, 10, 40, 20), 1);
    const QString pdf = dir.filePath(QStringLiteral("panel.pdf"));
    int setups = 0;
    // Takes the place of choosing a printer and sends the output to a PDF file, so the test needs
    // no installed printer. The document name is already set when the hook is called.
    window->Events().OnSetupPrinter = [&](QPrinter& printer) {
        ++setups;
        EXPECT_EQ(printer.docName(), QStringLiteral("FPL"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    };
    // Set up before the request so that a preview or print dialog would be counted. The count has
    // to remain 0.
    TScopedDialogResponder dialogs;
    // 0x1002 is two parts: the bit 0x1000 asks for printing and the lower part 2 names the page,
    // counted from 1. Tab index 1 is therefore activated first and then printed.
    window->ActivatePageRequest(0x1002);
    EXPECT_EQ(PageTabs(*window)->currentIndex(), 1);
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(dialogs.Count(), 0) << "printed directly, without a preview";
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_EQ(Part<QWidget>(*window, "NewToolPanel")->height(), 2)
        << "the tool strip is closed for the picture";
}

// The preview keeps its settings unless cancelled. "Drucken" brings the print dialog, where
// printing to a PDF file needs no printer: the panel is one page of the chosen size in the
// stored orientation. Cancelling the print dialog prints nothing.
TEST_F(FrontPanelWindowTest, PrintPreviewKeepsSettingsAndPrintsOnRequest)
{
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    TScopedDialogResponder dialogs;
    // The answers are used in the order they are given, one for each dialog that opens. This first
    // one cancels the preview, so no print dialog follows and the count is 1.
    dialogs.AnswerResult(mrCancel);
    window->Print().Headline = QStringLiteral("alt");
    Give(*window, "PrintBtn");
    EXPECT_EQ(window->Print().Headline, QStringLiteral("alt"));
    EXPECT_EQ(dialogs.Count(), 1);

    // Edits the headline in the preview and closes it with the result of "Drucken". The cast gives
    // the lambda the plain integer result that the responder takes.
    const auto printKessel = [](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("HeadlineEdit"))->setText(QStringLiteral("Kessel 2"));
        return int(mrYes);
    };
    dialogs.Answer(printKessel);
    // Second dialog of this round: the print dialog is cancelled. The count goes from 1 to 3, no
    // file appears, and the headline typed in the preview is kept all the same, because the
    // preview itself was accepted.
    dialogs.AnswerResult(mrCancel);
    Give(*window, "PrintBtn");
    EXPECT_EQ(dialogs.Count(), 3);
    EXPECT_EQ(window->Print().Headline, QStringLiteral("Kessel 2"));
    EXPECT_FALSE(QFileInfo::exists(pdf));

    AddSwitch(QStringLiteral("S1"), QRect(10, 10, 40, 20));
    // Orientation 1 is landscape. The page is then 842 by 595 points, which is A4 on its side at
    // 72 points to the inch: 297 mm give 841.9 and 210 mm give 595.3, hence the tolerance of 1.
    window->Print().Orientation = 1;
    dialogs.Answer(printKessel);
    dialogs.Answer(PrintDialogToPdf(pdf));
    Give(*window, "PrintBtn");
    EXPECT_EQ(dialogs.Count(), 5);
    const TPdfPages pages = ReadPdfPages(pdf);
    EXPECT_TRUE(pages.IsPdf);
    EXPECT_EQ(pages.Count, 1);
    EXPECT_NEAR(pages.Size.width(), 842, 1);
    EXPECT_NEAR(pages.Size.height(), 595, 1);
    // The zoom runs against the picture's size: the middle value 100 prints at scale 1, the lower
    // end 0 at ten times the size and the upper end 200 at a tenth. That is why 150 is the smaller
    // picture in the test below.
    EXPECT_EQ(PrintScaleForZoom(100), 1.0L);
    EXPECT_NEAR(double(PrintScaleForZoom(0)), 10.0, 1e-12);
    EXPECT_NEAR(double(PrintScaleForZoom(200)), 0.1, 1e-12);
}

// The PDF is the page the preview shows: the paper in the preview and the PDF's page have the
// stored orientation, and the panel's picture lies inside the page with the headline above it
// and the comment lines below it, in the middle with "Seitenmitte", at every zoom the page
// takes. The text layer keeps "ü" and "ß".
TEST_F(FrontPanelWindowTest, ThePdfIsThePageThePreviewShows)
{
    AddSwitch(QStringLiteral("S1"), QRect(10, 10, 40, 20));
    window->Print().Headline = QStringLiteral("Grüße vom Kessel");
    window->Print().Comment = {QStringLiteral("Maß 1"), QStringLiteral("Maß 2")};
    // Sizes of the panel are in pixels, those of the expected page in points. The 600 by 300 panel
    // is wider in shape than either page and is limited by the width; the 300 by 500 panel is
    // taller than the landscape page's shape and is limited by the height.
    struct Case {
        const char* what;
        QSize panel;
        int32_t orientation;
        int zoom;
        QSizeF page;
    } const cases[] = {{"landscape", {600, 300}, 1, 100, {842, 595}},
                       {"portrait", {600, 300}, 0, 100, {595, 842}},
                       {"landscape, smaller", {600, 300}, 1, 150, {842, 595}},
                       {"landscape, a tall panel", {300, 500}, 1, 100, {842, 595}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->resize(c.panel);
        const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(c.what));
        window->Print().Orientation = c.orientation;
        window->Print().Centered = true;
        QSize paper;
        TScopedDialogResponder dialogs;
        // Runs in place of the user in the preview. The dialog is shown and its events are
        // processed first, since the paper gets its real size only with the layout.
        dialogs.Answer([&](QDialog& d) {
            d.show();
            QApplication::processEvents();
            if (auto* shown = d.findChild<QWidget*>(QStringLiteral("Paper")))
                paper = shown->size();
            // The zoom is set through the scroll bar, so the value travels the way a user's choice
            // does: from the preview to the printed page.
            if (auto* zoom = d.findChild<QScrollBar*>(QStringLiteral("ZoomScroller")))
                zoom->setValue(c.zoom);
            return int(mrYes);
        });
        dialogs.Answer(PrintDialogToPdf(pdf));
        Give(*window, "PrintBtn");
        ASSERT_EQ(dialogs.Count(), 2);
        ASSERT_FALSE(paper.isEmpty()) << "no paper in the preview";
        // Compares two truth values: a landscape case needs paper wider than high, and the
        // portrait case needs the opposite.
        EXPECT_EQ(paper.width() > paper.height(), c.orientation == 1) << paper.width() << "x" << paper.height();

        const TPdfContent page = ReadPdfContent(pdf);
        EXPECT_NEAR(page.Page.width(), c.page.width(), 1);
        EXPECT_NEAR(page.Page.height(), c.page.height(), 1);
        ASSERT_EQ(page.Pictures.size(), 1u);
        const QRectF panel = page.Pictures.front();
        EXPECT_TRUE(QRectF(QPointF(0, 0), page.Page).contains(panel))
            << panel.left() << "," << panel.top() << " " << panel.width() << "x" << panel.height();
        // The left margin against the right one: `right()` is measured from the left edge of the
        // page, so it is subtracted from the page width first.
        EXPECT_NEAR(panel.left(), page.Page.width() - panel.right(), 1.0) << "not centred";
        ASSERT_EQ(page.Texts.size(), 3u);
        const TPdfText& headline = page.Texts[0];
        EXPECT_EQ(headline.Text, QStringLiteral("Grüße vom Kessel"));
        // The origin of a text in a PDF lies on its baseline. Going up by the font size gives a
        // line at or above the tops of the letters, and this must not lie outside the page.
        EXPECT_GE(headline.Origin.y() - headline.Size, 0.0) << "headline cut at the top";
        EXPECT_LT(headline.Origin.y(), panel.top());
        // The PDF gives the start of the headline but not its width. The width is measured here in
        // the same font at 1000 pixels, where rounding hardly matters, and scaled down: an advance
        // of 7500 at 1000 pixels is 150 at size 20. Family and weight must match those of the
        // printed headline.
        QFont arial(QStringLiteral("Arial"));
        arial.setBold(true);
        arial.setPixelSize(1000);
        const double headWidth = QFontMetricsF(arial).horizontalAdvance(headline.Text) * headline.Size / 1000;
        // The tolerance is 3 % of the panel's width, as the measured font metrics and the printed
        // ones need not agree exactly.
        EXPECT_NEAR(headline.Origin.x() + headWidth / 2, panel.center().x(), panel.width() * 0.03)
            << "the headline is not centred over the panel";
        EXPECT_EQ(page.Texts[1].Text, QStringLiteral("Maß 1"));
        EXPECT_EQ(page.Texts[2].Text, QStringLiteral("Maß 2"));
        // The first comment line has to be below the picture and the last one still on the page;
        // with the order of the texts checked above, this places both lines.
        EXPECT_GT(page.Texts[1].Origin.y(), panel.bottom());
        EXPECT_LE(page.Texts[2].Origin.y(), page.Page.height());
        // The block of headline, picture and comments stands in the middle of the page.
        const double above = headline.Origin.y() - headline.Size;
        // The free space below counts from the last baseline, the one above from the top of the
        // headline. These are not quite the same kind of edge, so the comparison allows 3 % of the
        // page height, about 18 points on the landscape page.
        const double below = page.Page.height() - page.Texts[2].Origin.y();
        EXPECT_NEAR(above, below, page.Page.height() * 0.03) << above << " above, " << below << " below";
        // At the middle zoom the page takes the panel as large as its printable area lets it.
        if (c.zoom == 100) {
            // One of the two directions must be used up. The wide panel passes by its width of
            // more than 95 % of the page. The tall one passes by the height: on a 595 point page,
            // less than about 36 points may be left above and below together. At zoom 150 neither
            // has to hold.
            EXPECT_TRUE(panel.width() > page.Page.width() * 0.95 || above + below < page.Page.height() * 0.06)
                << panel.width() << " wide, " << above << " above, " << below << " below";
        }
    }
}

TEST_F(FrontPanelWindowTest, PrintingWithoutAPrinterIsReported)
{
    // The folder in this path does not exist, so the printer cannot open its output. This makes
    // printing fail without depending on the printers of the machine.
    window->Events().OnSetupPrinter = [](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QStringLiteral("/nonexistent-folder/x/y.pdf"));
    };
    // Answers the message box in place of a user and keeps the request. It must exist before the
    // call, and exactly one box is expected along with the result false.
    TScopedMessageResponder boxes;
    EXPECT_FALSE(window->PrintDirect(window->CapturePanelImage()));
    EXPECT_EQ(boxes.Requests().size(), 1u);
}

TEST_F(FrontPanelWindowTest, CopyPutsThePictureOnTheClipboard)
{
    AddSwitch(QStringLiteral("S1"), QRect(10, 10, 40, 20));
    // Cleared first, so that the picture found afterwards can only come from the copy command; the
    // second part clears again for the opposite check.
    QApplication::clipboard()->clear();
    Give(*window, "CopyBtn");
    const QImage image = QApplication::clipboard()->image();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), window->size());

    QApplication::clipboard()->clear();
    // In run mode the key F4 stands for the copy button and works only when the options show that
    // button. The clipboard therefore has to stay empty.
    window->Options().CopyBtn = false;
    window->SetRunMode(true);
    window->KeyDown(115, 0);  // F4 without its button
    EXPECT_TRUE(QApplication::clipboard()->image().isNull());
}

TEST_F(FrontPanelWindowTest, PictureShowsTheElementsWithoutTheEditModesMarks)
{
    window->resize(640, 480);
    window->show();
    QApplication::processEvents();
    // Red and blue are equal in this value, so it reads the same in either byte order. It is also
    // a colour that the page and the elements do not use, which lets the grid lines be counted by
    // colour alone.
    const int32_t magenta = 0xFF00FF;
    FPState().FPGridColor = magenta;
    window->ShowGrid(true);
    Give(*window, "SB_ZeichneRaster");
    // The element starts at 96 = 6 x 16, on a grid line in both directions, and reaches to x =
    // 136. The line at x = 128 therefore crosses it, which the last checks use.
    TTestSwitchElement* s = AddSwitch(QStringLiteral("S1"), QRect(96, 96, 40, 20));
    root->SelectElement(0);
    // Selecting one element must give one frame. The frame pointer is used after the picture was
    // taken, so taking it must not destroy and rebuild the selection.
    ASSERT_EQ(root->Sizers.size(), 1u);
    TSizer* frame = root->Sizers.front();
    QWidget* bar = Part<QWidget>(*window, "Statusbar");
    ASSERT_TRUE(Shown(bar));

    const QImage image = window->CapturePanelImage();
    ASSERT_FALSE(image.isNull());
    // Reference colour of the bare page. The point lies outside the element and between grid
    // lines: 300 and 200 are not multiples of 16.
    const QColor page = image.pixelColor(root->mapTo(window.get(), QPoint(300, 200)));
    int gridPixels = 0;
    // Goes over the whole picture, as a grid line could show up anywhere, also in the area of the
    // status strip. Each comparison adds 0 or 1.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            gridPixels += image.pixelColor(x, y) == TColorToQColor(magenta);
    EXPECT_EQ(gridPixels, 0) << "no grid lines";
    // The frame's own coordinates are mapped into the window, because the picture covers the whole
    // window. The handle's centre is taken, since its edge may be blended with what lies beside
    // it.
    EXPECT_EQ(image.pixelColor(frame->mapTo(window.get(), frame->HandleRect(1).center())), page)
        << "no grab handles";
    EXPECT_EQ(image.pixelColor(bar->mapTo(window.get(), bar->rect().center())), page)
        << "the page in place of the bar of grid and align buttons";

    // The edit mode is as it was.
    EXPECT_TRUE(Shown(bar));
    EXPECT_EQ(bar->height(), 24);
    EXPECT_TRUE(EditGridDrawn());
    EXPECT_EQ(root->Sizers.size(), 1u);
    EXPECT_EQ(s->parentWidget(), frame);
    // A plain grab shows the window as the user sees it, with grid and frame, to set against the
    // captured picture.
    const QImage edit = window->grab().toImage();
    // The counterpart of the check above: at the same point a handle is drawn in edit mode, so
    // finding the page colour there in the captured picture does mean something.
    EXPECT_NE(edit.pixelColor(frame->mapTo(window.get(), frame->HandleRect(1).center())), page);
    // The grid is back, and the frame draws its lines where the page has them (every 16 pixels
    // of the page): x = 128 lies in the frame's band above the element, x = 127 does not.
    const auto grid = [&](QPoint onPage) {
        // Takes a point in the page's coordinates and tells whether the grid colour is there on
        // the screen.
        return edit.pixelColor(root->mapTo(window.get(), onPage)) == TColorToQColor(magenta);
    };
    // The points below use `frame->y()` as a coordinate of the page, which is right only while the
    // frame is a direct child of the page. The next line makes sure that the frame reaches above
    // the element.
    ASSERT_EQ(frame->parentWidget(), root);
    ASSERT_LT(frame->y(), 96);
    // 320 = 20 x 16 is a grid line and 319 is not. The row 201 lies between the horizontal lines
    // at 192 and 208, so only a vertical line can give the colour here.
    EXPECT_TRUE(grid(QPoint(320, 201)));
    EXPECT_FALSE(grid(QPoint(319, 201)));
    EXPECT_TRUE(grid(QPoint(128, frame->y())));
    EXPECT_FALSE(grid(QPoint(127, frame->y())));
}

TEST_F(FrontPanelWindowTest, DeletingPagesOnlyWhenEmpty)
{
    MakeTabs(3);
    TTestSwitchElement* onThird = AddSwitch(QStringLiteral("S3"), QRect(0, 0, 40, 20), 2);
    TScopedMessageResponder boxes;

    // Request 3 is tab index 2, the page that holds the element. Deleting it is refused with a
    // message and the number of tabs stays.
    window->ActivatePageRequest(3);
    Give(*window, "Lschen1");
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, QString::fromUtf8("Es können nur leere Frontplatten gelöscht werden!"));
    EXPECT_EQ(boxes.Requests()[0].caption, QString::fromUtf8("Frontplatte löschen"));
    EXPECT_EQ(PageTabs(*window)->count(), 3);

    // The middle page is empty and goes. The element on the page behind it moves from page number
    // 2 to 1, and the current index stays 1, which is now the former third page.
    window->ActivatePageRequest(2);
    Give(*window, "Lschen1");
    EXPECT_EQ(PageTabs(*window)->count(), 2);
    EXPECT_EQ(onThird->FrontplattenNR, 1) << "pages after the deleted one move down";
    EXPECT_EQ(PageTabs(*window)->currentIndex(), 1);

    // Once its element is gone the page may be deleted. It was the last tab, so the current index
    // has to fall back from 1 to 0.
    root->DeleteElement(onThird);
    Give(*window, "Lschen1");  // the last tab
    EXPECT_EQ(PageTabs(*window)->count(), 1);
    EXPECT_EQ(PageTabs(*window)->currentIndex(), 0);
    // Same command with one empty page left: being empty is not enough, the window keeps at least
    // one page.
    Give(*window, "Lschen1");
    EXPECT_EQ(PageTabs(*window)->count(), 1) << "one page always stays";
}

TEST_F(FrontPanelWindowTest, MovingATabSwapsCaptionsAndPageNumbers)
{
    MakeTabs(2);
    PageTabs(*window)->setTabText(0, QStringLiteral("Kessel"));
    PageTabs(*window)->setTabText(1, QStringLiteral("Pumpen"));
    TTestSwitchElement* a = AddSwitch(QStringLiteral("A"), QRect(0, 0, 40, 20), 0);
    TTestSwitchElement* b = AddSwitch(QStringLiteral("B"), QRect(0, 0, 40, 20), 1);

    window->ActivatePageRequest(2);
    // The menu sets its commands' states when it is about to open. Emitting the signal does this
    // without opening the menu, which would wait for the user.
    emit Part<QMenu>(*window, "FPopup")->aboutToShow();
    // The second of two tabs is current: it has a neighbour on the left and none on the right.
    EXPECT_TRUE(Part<QAction>(*window, "Nachlinks1")->isEnabled());
    EXPECT_FALSE(Part<QAction>(*window, "Nachrechts1")->isEnabled());
    Give(*window, "Nachlinks1");
    EXPECT_EQ(PageTabs(*window)->tabText(0), QStringLiteral("Pumpen"));
    EXPECT_EQ(PageTabs(*window)->tabText(1), QStringLiteral("Kessel"));
    // The move exchanges the page numbers of the elements as well as the captions, A from 0 to 1
    // and B from 1 to 0. With captions alone the elements would stay behind under the wrong tab.
    EXPECT_EQ(a->FrontplattenNR, 1);
    EXPECT_EQ(b->FrontplattenNR, 0);
    // The moved page remains the current one: the index follows it to 0, so B is still the element
    // on show.
    EXPECT_EQ(PageTabs(*window)->currentIndex(), 0);
    EXPECT_EQ(b->parentWidget(), root);
}

TEST_F(FrontPanelWindowTest, CheckPageNumbersAddsMissingTabs)
{
    // Page number 2 needs three tabs, so a window with one tab must get at least two more.
    AddSwitch(QStringLiteral("A"), QRect(0, 0, 40, 20), 2);
    AddSwitch(QStringLiteral("B"), QRect(0, 0, 40, 20), 100000);  // a damaged file
    window->CheckeFrontplattenNummern();
    EXPECT_GE(PageTabs(*window)->count(), 3);
    // An element numbered 100000 would ask for 100001 tabs. The number of tabs is limited, so a
    // bad number in a file cannot flood the window with them.
    EXPECT_LE(PageTabs(*window)->count(), 1000);
    EXPECT_EQ(PageTabs(*window)->tabText(2), QStringLiteral("Frontplatte 3"));
    EXPECT_EQ(PageTabs(*window)->currentIndex(), PageTabs(*window)->count() - 1);
}

TEST_F(FrontPanelWindowTest, ArrowKeysNudgeTheSelectionInEditMode)
{
    window->resize(640, 480);
    window->show();
    QApplication::processEvents();
    ASSERT_GT(root->width(), 300) << "the page fills the scroll box";
    TTestSwitchElement* s = AddSwitch(QStringLiteral("S1"), QRect(100, 100, 40, 20));
    root->SelectElement(0);
    // Keys are given as Windows virtual key codes: 37 is left, 39 right, 40 down.
    window->KeyDown(39, 0);  // right: one grid step
    // The step is added and not rounded to a grid line: 100 + 16 = 116, although the next line is
    // at 112. The position is asked with `ElementRect`, because a selected element is a child of
    // its frame and its own geometry is relative to that frame.
    EXPECT_EQ(root->ElementRect(s).topLeft(), QPoint(116, 100));
    window->KeyDown(40, hsCtrl);  // down with Ctrl: one pixel
    EXPECT_EQ(root->ElementRect(s).topLeft(), QPoint(116, 101));
    EXPECT_EQ(FPState().FPGrid, 16) << "Ctrl changes the grid only for the key";

    // `setChecked` changes the state of the button without running its command, so the command is
    // given afterwards and reads the new state. The order matters.
    Part<QToolButton>(*window, "SB_Raster")->setChecked(false);
    Give(*window, "SB_Raster");
    EXPECT_FALSE(Part<QToolButton>(*window, "SB_R8")->isEnabled());
    window->KeyDown(37, 0);
    EXPECT_EQ(root->ElementRect(s).topLeft(), QPoint(115, 101)) << "no snapping: one pixel";
    // With snapping back on, the grid step comes from the size button that is down, here 8.
    Part<QToolButton>(*window, "SB_Raster")->setChecked(true);
    Part<QToolButton>(*window, "SB_R8")->setChecked(true);
    Give(*window, "SB_Raster");
    EXPECT_EQ(FPState().FPGrid, 8);
}

// Clicks a button of the window with the mouse (press and release in its middle).
static void ClickButton(QWidget* button)
{
    // The middle of the button in its own coordinates; the events need the same point on the
    // screen as well.
    const QPoint p(button->width() / 2, button->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(button->mapToGlobal(p)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // A release names the left button as the one that changed, but no longer as held, as Qt
    // expects it.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(button->mapToGlobal(p)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // The events are delivered at once, so the button's command has run when the helper returns.
    // Going through the mouse also works the latching and the button groups, which a test of the
    // group rules needs.
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
}

TEST_F(FrontPanelWindowTest, StatusStripButtonsLatchByTheirGroups)
{
    window->resize(640, 480);
    window->show();
    QApplication::processEvents();
    // Each row: the button clicked, then grid step, snapping, grid shown and the size button down.
    const struct {
        const char* button;
        int grid;
        bool snap, shown;
        const char* sizeDown;
    } steps[] = {
        {"SB_R4", 4, true, false, "SB_R4"},
        {"SB_R4", 4, true, false, "SB_R4"},      // a latched size stays down
        {"SB_R32", 32, true, false, "SB_R32"},   // and is released by another
        {"SB_Raster", 1, false, false, "SB_R32"},
        {"SB_Raster", 32, true, false, "SB_R32"},
        {"SB_ZeichneRaster", 32, true, true, "SB_R32"},
        {"SB_ZeichneRaster", 32, true, false, "SB_R32"},
    };
    int row = 0;
    for (const auto& step : steps) {
        ClickButton(Part<QToolButton>(*window, step.button));
        EXPECT_EQ(FPState().FPGrid, step.grid) << "row " << row;
        EXPECT_EQ(Part<QToolButton>(*window, "SB_Raster")->isChecked(), step.snap) << "row " << row;
        EXPECT_EQ(FPState().FPGridVisible, step.shown) << "row " << row;
        // Checks all four size buttons in every row: the expected one has to be down and the other
        // three up.
        for (const char* size : {"SB_R4", "SB_R8", "SB_R16", "SB_R32"})
            EXPECT_EQ(Part<QToolButton>(*window, size)->isChecked(), qstrcmp(size, step.sizeDown) == 0)
                << "row " << row;
        ++row;
    }
}

TEST_F(FrontPanelWindowTest, GridColourButtonShowsThePickedColour)
{
    window->resize(640, 480);
    window->show();
    QApplication::processEvents();
    TScopedDialogResponder responder;
    responder.Answer([](QDialog& d) {
        // The cast to a reference throws if another kind of dialog came up, so the test cannot go
        // on with the wrong one.
        auto& dialog = dynamic_cast<QColorDialog&>(d);
        EXPECT_EQ(dialog.currentColor(), TColorToQColor(clGray)) << "starts from the button's colour";
        dialog.setCurrentColor(TColorToQColor(clRed));
        return mrOk;
    });
    ClickButton(Part<TWLXSpeedButton>(*window, "GridColorBtn"));
    EXPECT_EQ(FPState().FPGridColor, clRed);
    QWidget* button = Part<TWLXSpeedButton>(*window, "GridColorBtn");
    const QImage face = button->grab().toImage();
    EXPECT_EQ(face.pixelColor(face.width() / 2, face.height() / 2), TColorToQColor(clRed));
    // The left edge at half height must differ from the chosen colour: the button paints the
    // colour inside a border and does not fill itself completely.
    EXPECT_NE(face.pixelColor(0, face.height() / 2), TColorToQColor(clRed)) << "framed";
}

TEST_F(FrontPanelWindowTest, RunModeKeysGoToHotkeysAndShownButtons)
{
    TTestSwitchElement* s = AddSwitch(QStringLiteral("S1"), QRect(0, 0, 40, 20));
    QString receivers;
    // Both hooks write to one string, "v" for down and "^" for up, so the order between them is
    // visible as well: key 65 pressed and released gives "65v65^".
    window->Events().HotkeyReceiversDown = [&](uint16_t key, uint8_t) { receivers += QString::number(key) + u'v'; };
    window->Events().HotkeyReceiversUp = [&](uint16_t key) { receivers += QString::number(key) + u'^'; };
    int stops = 0;
    window->Events().StopHook = [&] { ++stops; };

    window->KeyDown(65, 0);  // edit mode: no hotkeys
    EXPECT_TRUE(s->KeyLog.isEmpty());

    // Set before the run starts, so that F7 has no button to stand for when it is pressed.
    window->Options().DlgBtn = false;
    window->SetRunMode(true);
    TScopedDialogResponder dialogs;
    window->KeyDown(118, 0);  // F7 without its button
    EXPECT_EQ(dialogs.Count(), 0);
    window->KeyDown(65, hsShift);
    window->KeyUp(65, 0);
    // F7 opens no dialog here, yet it is in the element's log as 118: the elements get a key
    // whether or not it also stands for a button. The log shows the key codes without the Shift
    // state.
    EXPECT_EQ(s->KeyLog, QStringLiteral("S1+118 S1+65 S1-65 ")) << "every key of the run mode";
    EXPECT_TRUE(receivers.endsWith(QStringLiteral("65v65^")));
    // The state is read first and then compared for a change, so the check does not depend on how
    // the hint button starts out.
    const bool pressed = Part<QToolButton>(*window, "HintBtn")->isChecked();
    window->KeyDown(119, 0);  // F8
    EXPECT_NE(Part<QToolButton>(*window, "HintBtn")->isChecked(), pressed);
    // Escape asks for the stop through the hook.
    window->KeyDown(27, 0);
    EXPECT_EQ(stops, 1);
}

TEST_F(FrontPanelWindowTest, HintBoxStaysInsideAndAboveTheCursor)
{
    window->resize(400, 300);
    window->HintMessage(QStringLiteral("Pumpe P1"), QPoint(390, 100));
    THintBox* box = Part<THintBox>(*window, "HintBox");
    EXPECT_TRUE(Shown(box));
    EXPECT_LE(box->x() + box->width(), 390);
    // The box would run past the right edge at x = 390 in a window 400 wide, so it is moved left
    // until 10 pixels remain. It stands 5 pixels above the pointer, where it does not cover what
    // is pointed at.
    EXPECT_EQ(box->x() + box->width(), 400 - 10);
    EXPECT_EQ(box->y(), 100 - box->height() - 5);
    // An empty text is the way to take the box away.
    window->HintMessage(QString());
    EXPECT_FALSE(Shown(box));

    // A box without a window, to check the line division by itself: carriage returns separate
    // lines, and one at the end opens no further line.
    THintBox lines;
    lines.ShowText(QStringLiteral("a\r"));
    EXPECT_EQ(lines.Lines().size(), 1);
    const int oneLine = lines.height();
    lines.ShowText(QStringLiteral("a\rb"));
    EXPECT_EQ(lines.Lines(), (QStringList{"a", "b"}));
    EXPECT_GT(lines.height(), oneLine);

    // A long hint: the box takes what its window (the screen, without one) holds, the text
    // stays whole.
    const QSize screen = AvailableScreenArea().size();
    // Two ways to be too long: one line that must be wrapped or cut, and 20000 short lines. Both
    // have to end in an ellipsis in the lines shown, while `Text` keeps the whole hint.
    for (const QString& hint : {QStringLiteral("Pumpe am Kessel 2 ").repeated(20000),
                                QStringLiteral("Pumpe\r").repeated(20000)}) {
        lines.ShowText(hint);
        EXPECT_EQ(lines.Text, hint);
        EXPECT_LE(lines.width(), screen.width() + 10);
        EXPECT_LE(lines.height(), screen.height() + 10);
        EXPECT_TRUE(lines.Lines().back().endsWith(QChar(0x2026)));
        // Close to the lower right corner, where a box that is only moved and not limited in size
        // would leave the window.
        window->HintMessage(hint, QPoint(390, 280));
        EXPECT_LE(box->width(), window->width());
        EXPECT_LE(box->height(), window->height());
    }
}

TEST_F(FrontPanelWindowTest, ClosingDuringARunStopsItAndStaysOpen)
{
    int stops = 0;
    window->Events().StopHook = [&] { ++stops; };
    window->SetRunMode(true);
    // During a run the close request is refused and turned into a call of the stop hook. The
    // window does not leave run mode by itself, so the test does it before closing again, which
    // then succeeds.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(stops, 1);
    window->SetRunMode(false);
    EXPECT_TRUE(window->close());
}

TEST_F(FrontPanelWindowTest, PropertiesDialogAppliesAndStoresTheOptions)
{
    TScopedDialogResponder dialogs;
    dialogs.Answer([](QDialog& d) {
        // The edits are found by their order in the dialog, the title first and the tab's name
        // second. A new edit placed before them would have to be taken into account here.
        const QList<QLineEdit*> edits = d.findChildren<QLineEdit*>();
        EXPECT_GE(edits.size(), 2);
        // The expectation above does not end the function, so this guard keeps the test from
        // indexing into a list that is too short.
        if (edits.size() >= 2) {
            edits[0]->setText(QStringLiteral("Anlage"));  // "Titel"
            edits[1]->setText(QStringLiteral("Kessel"));  // "Name" of the tab
        }
        return int(mrOk);
    });
    TTestSwitchElement* s = AddSwitch(QStringLiteral("S1"), QRect(0, 0, 40, 20));
    Give(*window, "Umbenennen");
    EXPECT_EQ(s->StartCalls, 1) << "edit mode without auto-save: start values";
    EXPECT_EQ(dialogs.Titles().value(0), QStringLiteral("Frontplatte"));
    // The title goes to three places, all checked: the stored title, the caption of the window and
    // the name of the root page.
    EXPECT_EQ(window->Title(), QStringLiteral("Anlage"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Anlage"));
    EXPECT_EQ(PageTabs(*window)->tabText(0), QStringLiteral("Kessel"));
    EXPECT_EQ(root->ElementName, QStringLiteral("Anlage"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("UNSAVED_Default.set"))))
        << "the options go into the state file at once";

    // The second round is cancelled and must leave the values of the first one standing.
    dialogs.AnswerResult(mrCancel);
    Give(*window, "Umbenennen");
    EXPECT_EQ(window->Title(), QStringLiteral("Anlage"));
}

TEST_F(FrontPanelWindowTest, BoardHooksGiveMacrosRealGroups)
{
    auto* group = static_cast<TDesign*>(root->AddElement(QStringLiteral("TDesign")));
    TFP_Element* label = group->AddElement(QString::fromLatin1(kDecorClass));
    label->Hint = QStringLiteral("im Makro");
    label->setGeometry(5, 5, 50, 16);
    group->setGeometry(40, 50, 120, 80);
    TFrontPanelHooks& hooks = FrontPanelHooks();
    // The caption given by the board ends up as the group's name. The group is the first element
    // of the root page, hence index 0 below.
    hooks.SetGroupCaption(*group, QStringLiteral("Makro 1: Mix"));
    EXPECT_EQ(group->ElementName, QStringLiteral("Makro 1: Mix"));
    EXPECT_EQ(hooks.IndexOfElement(*root, *group), 0);

    TPlatine board;
    auto macro = NewObject<TMakro>();
    macro->Design = group;
    macro->ParentDesign = root;
    // The board writes the macro's record and the front panel's hooks add the group's elements to
    // it, so one round trip covers both sides.
    const QByteArray record = BytesOf([&](TWriter& w) { board.WriteMacroRecord(macro.get(), w); }, true);

    // A second group, empty and without bounds of its own. Whatever it has after reading must have
    // come from the record: place, size, and the one label with its hint.
    auto* copy = static_cast<TDesign*>(root->AddElement(QStringLiteral("TDesign")));
    auto macro2 = NewObject<TMakro>();
    macro2->Design = copy;
    macro2->ParentDesign = root;
    EXPECT_EQ(ReadBytes(record, [&](TReader& r) { board.ReadMacroGeometry(macro2.get(), r, 44); }, true), 0);
    EXPECT_EQ(copy->geometry(), QRect(40, 50, 120, 80));
    ASSERT_EQ(copy->Elements.size(), 1u);
    EXPECT_EQ(copy->Elements[0]->Hint, QStringLiteral("im Makro"));
    EXPECT_EQ(copy->Elements[0]->geometry(), QRect(5, 5, 50, 16));

    // Without a group: the list of an empty page.
    EXPECT_EQ(BytesOf([&](TWriter& w) { hooks.SaveElements(nullptr, w); }),
              BytesOf([](TWriter& w) { WriteEmptyElementList(w); }));
}

TEST_F(FrontPanelWindowTest, AMacroPageCanBeShownInsteadOfTheRoot)
{
    MakeTabs(2);
    auto* group = static_cast<TDesign*>(root->AddElement(QStringLiteral("TDesign")));
    group->ElementName = QStringLiteral("Makro 1: Mix");
    group->setGeometry(40, 50, 120, 80);
    group->SetFrontplattenNR(1);
    // The group lies on page 1 of the root, so that page is made active; showing the group must
    // keep this tab index although the tab row is hidden.
    root->SetAktiveFrontplatte(1);

    // The scroll box takes the group in place of the root page. The group is torn out of its
    // parent for this, so its old parent and bounds have to be put back when the root returns.
    window->ActivateDesign(group);
    EXPECT_EQ(Part<TScrollBoxEx>(*window, "ScrollBox")->widget(), group);
    EXPECT_EQ(window->ActiveDesign(), group);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("MAKRO 1: MIX"));
    EXPECT_FALSE(Shown(PageTabs(*window)));
    EXPECT_EQ(PageTabs(*window)->currentIndex(), 1);

    window->ActivateDesign(root);
    EXPECT_EQ(Part<TScrollBoxEx>(*window, "ScrollBox")->widget(), root);
    EXPECT_EQ(group->parentWidget(), root);
    EXPECT_EQ(group->geometry(), QRect(40, 50, 120, 80)) << "the page gets its place back";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Frontplatte"));

    // A shown macro page that goes with its macro.
    window->ActivateDesign(group);
    // Deletes the page while it is on show. The window must have gone back to the root page by the
    // time the call returns, or it would hold a page that is gone.
    root->DeleteElement(group);
    EXPECT_EQ(window->ActiveDesign(), root);
    // Lets postponed deletions and layout run, to see that the scroll box still holds the root
    // page after them.
    QApplication::processEvents();
    EXPECT_EQ(Part<TScrollBoxEx>(*window, "ScrollBox")->widget(), root);
    EXPECT_EQ(Frontplatte(), window.get());
}

TEST_F(FrontPanelWindowTest, NestedPagesTakeNoInputInEditMode)
{
    // An element within a group on the root page: the mode has to pass through the group to the
    // elements inside it, not just to the root's direct children.
    auto* group = static_cast<TDesign*>(root->AddElement(QStringLiteral("TDesign")));
    auto* inner = static_cast<TTestSwitchElement*>(group->AddElement(QStringLiteral("TTestSwitchElement")));
    window->SetRunMode(true);
    EXPECT_TRUE(group->ElementEnabled());
    EXPECT_TRUE(inner->ElementEnabled());
    window->SetRunMode(false);
    EXPECT_FALSE(group->ElementEnabled()) << "a click reaches the root page, which selects the group";
    EXPECT_FALSE(inner->ElementEnabled());
    EXPECT_TRUE(root->ElementEnabled());
    EXPECT_TRUE(group->isEnabled());
}

TEST_F(FrontPanelWindowTest, HoverHintNamesTheElementUnderThePointer)
{
    TTestSwitchElement* s = AddSwitch(QStringLiteral("P1"), QRect(10, 10, 40, 20));
    s->Hint = QStringLiteral("Pumpe");
    // (20, 20) is inside the switch, which covers x from 10 to 50 and y from 10 to 30. The text is
    // the element's hint followed by its name. At (300, 300) there is no element and the box goes.
    root->ShowHoverHint(QPoint(20, 20));
    EXPECT_EQ(Part<THintBox>(*window, "HintBox")->Text, QStringLiteral("Pumpe P1"));
    EXPECT_TRUE(Shown(Part<THintBox>(*window, "HintBox")));
    root->ShowHoverHint(QPoint(300, 300));
    EXPECT_FALSE(Shown(Part<THintBox>(*window, "HintBox")));
}

// The hover hint goes when the pointer leaves the window or its pages, at a click, and at a run's
// start and stop; it never stays over the page for the next thing the user does.
TEST_F(FrontPanelWindowTest, HoverHintGoesWhenThePointerLeavesAtAClickAndAtRunStartAndStop)
{
    TTestSwitchElement* s = AddSwitch(QStringLiteral("P1"), QRect(10, 10, 40, 20));
    s->Hint = QStringLiteral("Pumpe");
    window->show();
    THintBox* box = Part<THintBox>(*window, "HintBox");
    // Sends one mouse event straight to a widget. A move carries no button, while a press carries
    // the left one both as the cause and as held.
    const auto move = [](QWidget* target, QEvent::Type type, QPoint at) {
        QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    // The order counts for the last two: the run is stopped by the row after the one that starts
    // it. The rows before them work in edit mode.
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"the pointer leaves the window",
         [&] {
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(window.get(), &leave);
         }},
        {"the pointer goes onto the tool strip",
         [&] { move(Part<QWidget>(*window, "NewToolPanel"), QEvent::MouseMove, QPoint(5, 5)); }},
        {"a click on the page", [&] { move(root, QEvent::MouseButtonPress, QPoint(300, 300)); }},
        {"a click on the element", [&] { move(s, QEvent::MouseButtonPress, QPoint(5, 5)); }},
        {"the run starts", [&] { window->SetRunMode(true); }},
        {"the run stops", [&] { window->SetRunMode(false); }},
    };
    for (const auto& [way, act] : ways) {
        SCOPED_TRACE(way);
        // The hint is brought up again for each way, and the assertion makes sure of it; otherwise
        // a way that does nothing would pass because the box was still hidden from the way before.
        root->ShowHoverHint(QPoint(20, 20));
        ASSERT_TRUE(Shown(box));
        act();
        EXPECT_FALSE(Shown(box));
    }
    // Over the page the hint follows the pointer as before.
    move(root, QEvent::MouseMove, QPoint(20, 20));
    EXPECT_TRUE(Shown(box));
    EXPECT_EQ(box->Text, QStringLiteral("Pumpe P1"));
}

// The window draws without OpenGL until a web browser's view comes into it (the view draws into
// a texture): shown, with other elements, it stays so; a browser element on the shown page makes
// it ready for the view, and the window stays the one it was, its owner's tool window at its place.
TEST_F(FrontPanelWindowTest, OnlyABrowserViewMakesTheWindowReadyForOpenGL)
{
    // Stands in for real browser views and therefore has to exist before the browser element is
    // made.
    TFakeBrowsers browsers;
    ElementRegistry().RegisterElement<TFP_Browser>();
    QWidget owner;
    owner.show();
    window->SetToolWindowOf(&owner);
    window->show();
    window->SetWindowBounds(QRect(300, 160, 500, 350));
    // An ordinary element comes first, to show that elements as such do not prepare the window.
    AddSwitch(QStringLiteral("P1"), QRect(10, 10, 40, 20));
    QCoreApplication::processEvents();
    // The native window's identity before the browser arrives. Had the window been created anew on
    // the way, it would have another one, and could lose its place and its owner.
    const WId id = window->winId();
    const QRect bounds = window->WindowBounds();
    EXPECT_FALSE(TextureSurfacePrepared(*window));

    auto* browser = static_cast<TFP_Browser*>(root->AddElement(QStringLiteral("TFP_Browser")));
    browser->setGeometry(60, 10, 200, 150);
    // Gives the browser element the chance to create its view, which the next line requires before
    // the window is looked at.
    QCoreApplication::processEvents();
    ASSERT_NE(browser->Control(), nullptr);
    EXPECT_TRUE(TextureSurfacePrepared(*window));
    EXPECT_EQ(window->winId(), id);
    EXPECT_EQ(window->windowHandle()->transientParent(), owner.windowHandle());
    EXPECT_EQ(window->WindowBounds(), bounds);
    EXPECT_TRUE(window->isVisible());
}

// A window manager may minimise the front panel's owner with it (openbox minimises the whole
// group), and where no task bar shows the owner nothing brings either back. Minimised by its own
// button (it had the focus), the panel hides, its owner stays, and its show command brings it
// back; minimised with its owner, it stays with it.
TEST_F(FrontPanelWindowTest, MinimisedOnItsOwnThePanelHidesAndItsOwnerStays)
{
    QWidget owner;
    owner.show();
    window->SetToolWindowOf(&owner);
    window->show();
    // The window manager minimises both at once, the focus still where the user clicked.
    const auto minimiseBoth = [&](QWidget& focused) {
        focused.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == focused.windowHandle(); }));
        window->setWindowState(Qt::WindowMinimized);
        owner.setWindowState(Qt::WindowMinimized);
        // Leaves time for the panel to react to the state changes, as its answer need not come
        // within the calls themselves.
        QTest::qWait(20);
    };
    minimiseBoth(*window);
    // Hidden and minimised are different states in Qt: a minimised window still counts as visible.
    // In this first case the panel is hidden and the owner is brought back.
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(owner.isMinimized());
    EXPECT_TRUE(owner.isVisible());
    window->BringToFront();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());

    minimiseBoth(owner);
    // Minimised together with its owner the panel is left alone: still visible in Qt's sense and
    // minimised, so the two can come back together.
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMinimized());
    EXPECT_TRUE(owner.isMinimized());
}

TEST_F(FrontPanelWindowTest, ToolStripClosedModeStaysClosedDuringARun)
{
    QWidget* strip = Part<QWidget>(*window, "NewToolPanel");
    const auto pointerEnters = [strip] {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(strip, &enter);
    };
    window->SetToolbarMode(2);
    window->SetRunMode(true);
    // The strip is set to its closed height by hand, so the test does not have to wait for it to
    // close.
    strip->setFixedHeight(2);
    pointerEnters();
    // In mode 2 the pointer opens the strip in edit mode, to a height of 25, but not in a run.
    EXPECT_EQ(strip->height(), 2);
    window->SetRunMode(false);
    pointerEnters();
    EXPECT_EQ(strip->height(), 25);
    window->SetToolbarMode(0);
    strip->setFixedHeight(2);
    QTimer* check = Part<QTimer>(*window, "Timer1");
    ASSERT_NE(check, nullptr);
    // With an interval of 0 the timer fires at the next processing of events, so the regular check
    // runs without waiting for its usual time.
    check->start(0);  // its next check at once
    QApplication::processEvents();
    EXPECT_EQ(strip->height(), 25) << "mode 0 keeps the strip open";
}

// The window system is told a least size that keeps the title and a row of the page, in edit
// mode and in a run of a sizeable panel whose tool strip has closed, also once the panel's
// settings dialog was closed with OK, so that a drag by the frame cannot shrink the panel to a
// line.
TEST_F(FrontPanelWindowTest, ThePanelKeepsALeastSizeInEveryMode)
{
    TScopedDialogResponder dialogs;
    dialogs.AnswerResult(mrOk);
    window->Options().Skalierbar = true;
    window->SetToolbarMode(2);
    window->show();
    // Edit mode comes twice, as the limit must also be right after a run and not only in a new
    // window.
    for (const bool run : {false, true, false}) {
        window->SetRunMode(run);
        // The limit depends on the strip's height: open it asks for at least 25 + 32 = 57 pixels,
        // closed in the run for 2 + 32 = 34.
        Part<QWidget>(*window, "NewToolPanel")->setFixedHeight(run ? 2 : 25);
        QCoreApplication::processEvents();
        for (const bool settingsApplied : {false, true}) {
            SCOPED_TRACE(testing::Message() << "run " << run << ", settings applied " << settingsApplied);
            if (settingsApplied)
                Give(*window, "Umbenennen");
            // Read from the native window handle and not from the widget, since this is the limit
            // that the window system applies when the user drags the frame.
            const QSize least = window->windowHandle()->minimumSize();
            EXPECT_GE(least.height(), Part<QWidget>(*window, "NewToolPanel")->height() + 32);
            EXPECT_GE(least.width(), 120);
            // Asks for far less than allowed. What remains must still leave the page 32 pixels of
            // height.
            window->resize(1, 1);
            QCoreApplication::processEvents();
            EXPECT_GE(Part<TScrollBoxEx>(*window, "ScrollBox")->height(), 32);
        }
    }
}

TEST_F(FrontPanelWindowTest, KeyEventsReachTheWindowFirst)
{
    TTestSwitchElement* s = AddSwitch(QStringLiteral("S1"), QRect(0, 0, 40, 20));
    window->SetRunMode(true);
    // `Qt::Key_A` is 65, the code that the element logs. The events go to the window and not to
    // the switch, so the log proves that the window passes keys on to elements without the focus.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(window.get(), &press);
    QApplication::sendEvent(window.get(), &release);
    EXPECT_EQ(s->KeyLog, QStringLiteral("S1+65 S1-65 "));
}
