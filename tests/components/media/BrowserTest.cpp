// The web browser element and the browser component against a view of the test's own: when
// the view is made and at which address, the component's navigation rules, the reported page,
// the element's stream, dialog and published link.

#include "components/media/MediaTestSupport.h"

#include "common/OpenWatch.h"
#include "common/StepAllocations.h"

#include "components/media/Browser.h"
#include "frontpanel/ElementTestSupport.h"
#include "frontpanel/elements/media/LocalPage.h"
#include "frontpanel/elements/media/WebBrowser.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/ModalDialogs.h"
#include "widgets/FittedText.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRegion>
#include <QTemporaryDir>
#include <QUrl>

namespace {

using BrowserTest = MediaFixture;

// A browser component with its element on a shown page and every input driven.
struct TBrowserRig {
    explicit TBrowserRig(std::unique_ptr<TBTBrowser> comp)
        : c(std::move(comp)), page(new QWidget), e(LinkNew<TFP_Browser>(*c, page.get())), in(*c)
    {
        e->HomeURL = QStringLiteral("http://home/");
        c->SimReset();
    }
    TBrowserRig& Text(const char* url)
    {
        in.Set(0, 0);
        TBauteilPin* source = c->Inputs[0]->Source();
        source->SetName(QStringLiteral("$T"));
        source->SetPinText(QString::fromUtf8(url));
        return *this;
    }
    void Step() { c->Calculate(); }
    bool Busy() const { return c->Outputs[0]->Value > 2.5L; }

    TFakeBrowsers views;
    std::unique_ptr<TBTBrowser> c;
    std::unique_ptr<QWidget> page;
    std::unique_ptr<TFP_Browser> e;
    TInputs in;
};

} // namespace

TEST_F(BrowserTest, PinsAndNames)
{
    auto c = Create<TBTBrowser>();
    ASSERT_TRUE(c);
    EXPECT_EQ(PinNames(c->Inputs), QStringList({"$URL", "|RFR", "|NAV", "|FWD", "|BCK", "|HME"}));
    EXPECT_EQ(PinNames(c->Outputs), QStringList({"/BSY", "$NME", "$URL"}));
    EXPECT_EQ(c->GetTypeName(), QStringLiteral("Browser"));
}

TEST_F(BrowserTest, TheViewIsMadeOnAShownPageAtTheAddressShown)
{
    TFakeBrowsers views;
    FPState().HiddenPanel = new QWidget;
    std::unique_ptr<QWidget> hidden(FPState().HiddenPanel);
    QWidget page;
    // No page: no view.
    std::unique_ptr<TFP_Browser> e(NewElement<TFP_Browser>(nullptr));
    EXPECT_EQ(e->Control(), nullptr);
    // Placed on a shown page: the home address, silent.
    e->setParent(&page);
    ASSERT_NE(e->Control(), nullptr);
    EXPECT_EQ(e->CurrentURL, e->HomeURL);
    EXPECT_TRUE(views.last->silent);
    EXPECT_EQ(views.log, QStringList({QStringLiteral("go ") + e->HomeAddress()}));
    // Its page hidden: the view goes; shown again: a new view at the address shown.
    e->CurrentURL = QStringLiteral("http://shown/");
    e->setParent(FPState().HiddenPanel);
    EXPECT_EQ(e->Control(), nullptr);
    e->setParent(&page);
    EXPECT_EQ(views.made, 2);
    EXPECT_EQ(views.log.last(), QStringLiteral("go http://shown/"));
    FPState().HiddenPanel = nullptr;
}

TEST_F(BrowserTest, ANewBrowserShowsTheStartPageInItsLanguageUntilAHomeIsNamed)
{
    TFakeBrowsers views;
    QWidget page;
    const char* words[3] = {"Startadresse", "home address", "adresse de départ"};
    for (uint8_t lang = 0; lang < 3; ++lang) {
        SCOPED_TRACE(int(lang));
        Ctx().CurrentLanguage = lang;
        std::unique_ptr<TFP_Browser> e(NewElement<TFP_Browser>(&page));
        EXPECT_TRUE(e->HomeURL.isEmpty());
        ASSERT_FALSE(views.log.isEmpty());
        const QString address = views.log.last().mid(3);
        EXPECT_EQ(address, TFP_Browser::StartPageURL());
        // A page in itself: no network, no file.
        const QUrl url(address);
        ASSERT_EQ(url.scheme(), QStringLiteral("data"));
        EXPECT_TRUE(QUrl::fromPercentEncoding(address.toUtf8()).contains(QString::fromUtf8(words[lang])));
        // Published by its title alone: a browser does not open a data address from a link.
        QStringList lines;
        e->WriteWebSnapshot(lines);
        EXPECT_EQ(lines, QStringList{TFP_Browser::StartPageTitle()});
        e->HomeURL = QStringLiteral("http://named/");
        EXPECT_EQ(e->HomeAddress(), e->HomeURL);
    }
}

// The home address the user confirms in the dialog is shown at once: the start page, which
// says that no home address is named, does not stay.
TEST_F(BrowserTest, TheDialogsHomeIsShownAtOnce)
{
    TFakeBrowsers views;
    QWidget page;
    std::unique_ptr<TFP_Browser> e(NewElement<TFP_Browser>(&page));
    ASSERT_EQ(views.log, QStringList{QStringLiteral("go ") + TFP_Browser::StartPageURL()});
    TScopedDialogResponder dialogs;
    // The person types a home address and answers the dialog.
    const auto edit = [&](const char* typed, int answer) {
        dialogs.Answer([typed, answer](QDialog& d) {
            Row<TEditPropEditor>(d, 1)->Edit->setText(QString::fromLatin1(typed));
            return answer;
        });
        return e->EditProperties();
    };
    EXPECT_EQ(edit("http://new-home/", 1), 1);
    EXPECT_EQ(e->HomeURL, QStringLiteral("http://new-home/"));
    EXPECT_EQ(e->CurrentURL, QStringLiteral("http://new-home/"));
    EXPECT_EQ(views.log.last(), QStringLiteral("go http://new-home/"));
    // Cancel leaves the view where it is.
    const qsizetype told = views.log.size();
    EXPECT_EQ(edit("http://other/", 2), 2);
    EXPECT_EQ(views.log.size(), told);
    EXPECT_EQ(e->HomeURL, QStringLiteral("http://new-home/"));
    EXPECT_EQ(e->CurrentURL, QStringLiteral("http://new-home/"));
    // OK with the home left as it was leaves the view where the circuit sent it.
    e->CurrentURL = QStringLiteral("http://circuit/");
    EXPECT_EQ(edit("http://new-home/", 1), 1);
    EXPECT_EQ(views.log.size(), told);
    EXPECT_EQ(e->CurrentURL, QStringLiteral("http://circuit/"));
}

// An address read with a project is not loaded on opening: its page would learn when and where
// the project is opened, and run its scripts. The element shows the address until its run
// starts or the user confirms the dialog; then the view loads the stored address.
TEST_F(BrowserTest, StreamKeepsSizeAndAddressesAndLoadsThemOnlyAtTheRunOrOnTheUsersWord)
{
    TFakeBrowsers views;
    FPState().HiddenPanel = new QWidget;
    std::unique_ptr<QWidget> hidden(FPState().HiddenPanel);
    QWidget page;
    std::unique_ptr<TFP_Browser> a(NewElement<TFP_Browser>(nullptr));
    a->resize(321, 123);
    a->HomeURL = QStringLiteral("http://127.0.0.1:9/home");
    a->CurrentURL = QStringLiteral("http://127.0.0.1:9/logger");
    const QByteArray bytes = BytesOf([&](TWriter& w) { a->WriteElementData(w); });
    auto read = [&](std::unique_ptr<TFP_Browser>& e) {
        views.log.clear();
        EXPECT_EQ(ReadBytes(bytes, [&](TReader& r) { e->ReadElementData(r, 44); }), 0);
    };

    auto c = Create<TBTBrowser>();
    std::unique_ptr<TFP_Browser> b(LinkNew<TFP_Browser>(*c, &page));
    read(b);
    EXPECT_EQ(b->size(), QSize(321, 123));
    EXPECT_EQ(b->HomeURL, QStringLiteral("http://127.0.0.1:9/home"));
    EXPECT_EQ(b->CurrentURL, QStringLiteral("http://127.0.0.1:9/logger"));
    EXPECT_EQ(b->Control(), nullptr);
    b->setParent(FPState().HiddenPanel);  // its page hidden and shown again
    b->setParent(&page);
    EXPECT_EQ(b->Control(), nullptr);
    EXPECT_TRUE(views.log.isEmpty()) << views.log.join(u' ').toStdString();
    EXPECT_EQ(BytesOf([&](TWriter& w) { b->WriteElementData(w); }), bytes);
    c->SimReset();  // the run starts
    ASSERT_NE(b->Control(), nullptr);
    EXPECT_EQ(views.log, QStringList{QStringLiteral("go http://127.0.0.1:9/logger")});

    // The user's word: the home address confirmed in the dialog is shown at once.
    std::unique_ptr<TFP_Browser> d(NewElement<TFP_Browser>(&page));
    read(d);
    TScopedDialogResponder dialogs;
    dialogs.AnswerResult(1);
    EXPECT_EQ(d->EditProperties(), 1);
    EXPECT_EQ(views.log, QStringList{QStringLiteral("go http://127.0.0.1:9/home")});

    // Nothing named: the program's own start page, which needs no leave.
    a->HomeURL.clear();
    a->CurrentURL.clear();
    const QByteArray empty = BytesOf([&](TWriter& w) { a->WriteElementData(w); });
    std::unique_ptr<TFP_Browser> f(NewElement<TFP_Browser>(&page));
    views.log.clear();
    EXPECT_EQ(ReadBytes(empty, [&](TReader& r) { f->ReadElementData(r, 44); }), 0);
    EXPECT_EQ(views.log, QStringList{QStringLiteral("go ") + TFP_Browser::StartPageURL()});
    FPState().HiddenPanel = nullptr;
}

// An address read with a project waits for the run: the element shows of it what fits above
// the sentence that says so, however long the address and however large the element: every
// line within the text's column, the whole text within the element, and of a long address as
// many lines as fit (a few at most), the last one ended by "…". What a paint costs is measured
// by bench/web_browser.cpp.
TEST_F(BrowserTest, AWaitingAddressShowsWhatFitsAboveTheSentence)
{
    TFakeBrowsers views;
    QWidget page;
    const QString sentence = QStringLiteral("Die Seite wird geladen, wenn der Lauf startet.");
    const QString longAddress = QStringLiteral("http://127.0.0.1:9/") + QString(1 << 20, u'a');
    struct Case {
        const char* name;
        QString address;
        QString shown;  // empty: a head of the address, ended by "…"
    };
    const Case cases[] = {
        {"short", QStringLiteral("http://127.0.0.1:9/logger"), QStringLiteral("http://127.0.0.1:9/logger")},
        {"control characters", QStringLiteral("http://a\tb/\r\n"), QString::fromUtf16(u"http://a\uFFFDb/\uFFFD\uFFFD")},
        {"1 MB", longAddress, QString()},
        {"1 MB of NUL", QString(1 << 20, QChar(0)), QString()},
    };
    // The small element has room for one line of the address: it shows a head of any address
    // that does not fit that line.
    const QSize sizes[] = {{200, 200}, {3000, 2000}, {120, 90}};
    for (const QSize size : sizes) {
        const bool small = size.height() < 100;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(size.width()) + " x " +
                         std::to_string(size.height()));
            std::unique_ptr<TFP_Browser> a(NewElement<TFP_Browser>(nullptr));
            a->resize(size);
            a->CurrentURL = c.address;
            const QByteArray bytes = BytesOf([&](TWriter& w) { a->WriteElementData(w); });
            std::unique_ptr<TFP_Browser> e(NewElement<TFP_Browser>(&page));
            ASSERT_EQ(ReadBytes(bytes, [&](TReader& r) { e->ReadElementData(r, 44); }), 0);
            ASSERT_EQ(e->Control(), nullptr);
            const QString text = e->WaitingText();
            ASSERT_TRUE(text.endsWith(QStringLiteral("\n\n") + sentence)) << text.right(200).toStdString();
            const QStringList lines = text.chopped(sentence.size() + 2).split(u'\n');

            // The text as the element draws it, in its column in the middle of the element.
            const QRect column = e->TextRect();
            EXPECT_LE(column.width(), TFP_Browser::kMostTextColumn);
            EXPECT_EQ(column.center().x(), e->rect().center().x());
            const QFontMetrics fm(e->font());
            const int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextWrapAnywhere;
            const QRect drawn = fm.boundingRect(column, flags, text);
            const int sentenceLines = fm.boundingRect(column, flags, sentence).height() / fm.height();
            // Each line of the address stays one line, and all of it stands in the element.
            EXPECT_EQ(drawn.height() / fm.height(), lines.size() + 1 + sentenceLines);
            for (const QString& line : lines)
                EXPECT_LE(fm.horizontalAdvance(line), column.width()) << line.toStdString();
            EXPECT_LE(lines.size(), TFP_Browser::kMostAddressLines);
            if (lines.size() > 1) {
                EXPECT_TRUE(e->rect().contains(drawn));
            }

            const QString address = lines.join(QString());
            if (small) {
                EXPECT_EQ(lines.size(), 1);
            }
            if (!c.shown.isEmpty() && (!small || address == c.shown)) {
                EXPECT_EQ(address, c.shown);
            } else {
                // What fits: a line more would leave the element, or the most lines show.
                EXPECT_TRUE(lines.size() == TFP_Browser::kMostAddressLines ||
                            drawn.height() + fm.height() > column.height())
                    << lines.size();
                EXPECT_TRUE(address.endsWith(QChar(0x2026))) << address.right(50).toStdString();
                EXPECT_TRUE(ShownText(c.address).startsWith(address.chopped(1)));
            }
            e->grab();  // paints it
        }
    }
}

// A paint of an element whose address waits lays out only what it shows, whatever the address
// and the element's size: it allocates about as much for an address of a million characters as
// for one of ten thousand (both more than a paint shows; the million alone are 2 MB), in a small
// element and in the middle of a large one, and in a corner of the large one, which the text
// does not reach, a small part of what the middle takes. Counted in bytes allocated, not timed
// (bench/web_browser.cpp measures the time a paint takes).
TEST_F(BrowserTest, AWaitingPaintLaysOutWhatItShowsWhateverTheAddress)
{
    TFakeBrowsers views;
    QWidget page;
    // The bytes one paint of `exposed` allocates, after a first paint that set up fonts and caches.
    const auto paint = [&page](QSize size, qsizetype chars, const QRect& exposed) {
        std::unique_ptr<TFP_Browser> a(NewElement<TFP_Browser>(nullptr));
        a->resize(size);
        a->CurrentURL = QStringLiteral("http://127.0.0.1:9/") + QString(chars, u'a');
        const QByteArray bytes = BytesOf([&](TWriter& w) { a->WriteElementData(w); });
        std::unique_ptr<TFP_Browser> e(NewElement<TFP_Browser>(&page));
        EXPECT_EQ(ReadBytes(bytes, [&](TReader& r) { e->ReadElementData(r, 44); }), 0);
        EXPECT_EQ(e->Control(), nullptr) << "the address does not wait";
        QImage image(exposed.size(), QImage::Format_RGB32);
        e->render(&image, QPoint(), QRegion(exposed));
        return AllocatedBytesOf([&] { e->render(&image, QPoint(), QRegion(exposed)); });
    };
    const QSize small(200, 200);
    const QSize large(20000, 20000);
    const QSize window(1600, 1000);
    const QRect middle(QRect(QPoint(), large).center() - QPoint(window.width() / 2, window.height() / 2), window);
    const long smallShorter = paint(small, 10000, QRect(QPoint(), small));
    if (smallShorter < 0)
        GTEST_SKIP() << "allocations are counted under the address sanitizer only";
    constexpr long kSlack = 256 * 1024;
    EXPECT_LT(paint(small, 1000000, QRect(QPoint(), small)), smallShorter + kSlack) << "in a small element";
    const long middleLonger = paint(large, 1000000, middle);
    EXPECT_LT(middleLonger, paint(large, 10000, middle) + kSlack) << "in the middle of a large element";
    EXPECT_LT(paint(large, 1000000, QRect(QPoint(), window)) * 10, middleLonger) << "in its corner";
}

TEST_F(BrowserTest, PublishedLinkNamesThePageAndIsEscaped)
{
    TFakeBrowsers views;
    QWidget page;
    std::unique_ptr<TFP_Browser> e(NewElement<TFP_Browser>(&page));
    e->CurrentURL = QStringLiteral("http://x/?a=1&b=\"2\"");
    QStringList lines;
    e->WriteWebSnapshot(lines);
    // Without a title the address is the text.
    EXPECT_EQ(lines, QStringList({"<A HREF=\"http://x/?a=1&amp;b=&quot;2&quot;\">"
                                  "http://x/?a=1&amp;b=&quot;2&quot;</A>"}));
    views.last->title = QStringLiteral("<b>Seite</b>");
    lines.clear();
    e->WriteWebSnapshot(lines);
    EXPECT_TRUE(lines.value(0).endsWith(QStringLiteral("\">&lt;b&gt;Seite&lt;/b&gt;</A>")));
}

// The view exists only while the element's page is shown: a page not shown still publishes the
// title it showed last, and the start page its title, never its data address.
TEST_F(BrowserTest, APageNotShownPublishesTheTitleShownLast)
{
    TFakeBrowsers views;
    FPState().HiddenPanel = new QWidget;
    std::unique_ptr<QWidget> hidden(FPState().HiddenPanel);
    QWidget page;
    std::unique_ptr<TFP_Browser> e(NewElement<TFP_Browser>(&page));
    auto published = [&] {
        QStringList lines;
        e->WriteWebSnapshot(lines);
        return lines;
    };
    views.last->title = TFP_Browser::StartPageTitle();
    e->setParent(FPState().HiddenPanel);
    ASSERT_EQ(e->Control(), nullptr);
    EXPECT_EQ(published(), QStringList{TFP_Browser::StartPageTitle()});

    // The component followed the view to a page with a title.
    e->setParent(&page);
    e->CurrentURL = QStringLiteral("http://x/");
    views.last->title = QStringLiteral("Seite & Co");
    e->setParent(FPState().HiddenPanel);
    EXPECT_EQ(published(), QStringList{"<A HREF=\"http://x/\">Seite &amp; Co</A>"});

    // A new home from the dialog: its page is not loaded yet, so no title of the old page.
    TScopedDialogResponder dialogs;
    dialogs.Answer([](QDialog& d) {
        Row<TEditPropEditor>(d, 1)->Edit->setText(QStringLiteral("http://new/"));
        return 1;
    });
    e->setParent(&page);
    ASSERT_EQ(e->EditProperties(), 1);
    EXPECT_EQ(published(), QStringList{"<A HREF=\"http://new/\">http://new/</A>"});
    e->setParent(FPState().HiddenPanel);
    EXPECT_EQ(published(), QStringList{"<A HREF=\"http://new/\">http://new/</A>"});
    FPState().HiddenPanel = nullptr;
}

// A view that shows the panel's own published pages loaded them as the run started, before
// the run linked the panel to its web server; once the link stands it loads them again, once.
// Other pages are left alone, and so is the address of an action on the panel's pages (its
// answer said it was not carried out; loaded again it would be carried out now): neither the
// link nor showing the element anew sends it again, the page it was made on is shown then.
// "|RFR" is the view's reload, which sends no such address either (WebEngineBrowserTest).
TEST_F(BrowserTest, ThePanelsOwnPagesLoadAgainOnceItsLinkStands)
{
    ResetWebState();
    TBrowserRig r(Create<TBTBrowser>());
    r.e->CurrentURL = QStringLiteral("http://127.0.0.1:8080/Front?FPLNo=0");
    r.c->SimReset();
    r.views.log.clear();
    r.Step();
    EXPECT_TRUE(r.views.log.isEmpty());
    WebState().PageAddress = QStringLiteral("http://127.0.0.1:8080/");
    ++WebState().LinksMade;
    r.Step();
    EXPECT_EQ(r.views.log, QStringList{"go http://127.0.0.1:8080/Front?FPLNo=0"});
    EXPECT_TRUE(r.Busy());
    r.Step();
    EXPECT_EQ(r.views.log.size(), 1);
    r.e->CurrentURL = QStringLiteral("http://elsewhere/");
    ++WebState().LinksMade;
    r.Step();
    EXPECT_EQ(r.views.log.size(), 1);

    struct Case {
        const char* address;
        bool linkLoads;        // loaded again once the link stands
        const char* shownAs;   // the address shown when the element is shown anew
    };
    WebState().ClientNumber = 3;
    const Case cases[] = {
        {"http://127.0.0.1:8080/", true, "http://127.0.0.1:8080/"},
        {"http://127.0.0.1:8080/Element?FPLNo=0&Control=MainModul.S1",
         true, "http://127.0.0.1:8080/Element?FPLNo=0&Control=MainModul.S1"},
        {"http://127.0.0.1:8080/Details?ClientNo=1&FPLNo=4&Control=MainModul.S1&Action=2#x",
         false, "http://127.0.0.1:8080/Front?ClientNo=3&FPLNo=4"},
        {"http://127.0.0.1:8080/Submit?Client1.FPL2.MainModul.N2=5",
         false, "http://127.0.0.1:8080/Front?ClientNo=3&FPLNo=2"},
        {"http://127.0.0.1:8080/TempFiles/MainModul.S1.jpg",
         false, "http://127.0.0.1:8080/TempFiles/MainModul.S1.jpg"},
        {"http://elsewhere/Details?id=5", false, "http://elsewhere/Details?id=5"},
        // The same server by another loopback name; another port is another server.
        {"http://localhost:8080/Front?FPLNo=0", true, "http://localhost:8080/Front?FPLNo=0"},
        {"http://localhost:8080/Details?ClientNo=1&FPLNo=0&Control=MainModul.S1&Action=2",
         false, "http://localhost:8080/Front?ClientNo=3&FPLNo=0"},
        {"http://127.0.0.1:8081/Details?ClientNo=1&FPLNo=0&Control=MainModul.S1&Action=2",
         false, "http://127.0.0.1:8081/Details?ClientNo=1&FPLNo=0&Control=MainModul.S1&Action=2"},
    };
    for (const Case& c : cases) {
        const QString address = QString::fromUtf8(c.address);
        r.e->CurrentURL = address;
        r.views.log.clear();
        ++WebState().LinksMade;
        r.Step();
        r.Step();
        EXPECT_EQ(r.views.log, c.linkLoads ? QStringList{QStringLiteral("go ") + address} : QStringList())
            << c.address;
        r.in.Set(1, 5);
        r.Step();
        r.in.Set(1, 0);
        r.Step();
        EXPECT_EQ(r.views.log.value(r.views.log.size() - 1), QStringLiteral("refresh")) << c.address;
        r.e->setParent(nullptr);
        r.e->setParent(r.page.get());
        EXPECT_EQ(r.views.log.value(r.views.log.size() - 1),
                  QStringLiteral("go ") + QString::fromUtf8(c.shownAs))
            << c.address;
    }
    ResetWebState();
}

// Before any link told where the pages are, the panel's own are where the server the program
// starts serves them: an action's address kept from an earlier session (a project saved while
// the view showed a refused click) is not sent when the element is shown as the next run
// starts, before that run's link stands; sent, it would reach the panel once the link stood.
TEST_F(BrowserTest, AnActionKeptFromAnEarlierSessionIsNotSentBeforeAnyLink)
{
    ResetWebState();
    TBrowserRig r(Create<TBTBrowser>());
    r.e->CurrentURL =
        QStringLiteral("http://127.0.0.1:8080/Details?ClientNo=1&FPLNo=4&Control=MainModul.S1&Action=2");
    r.views.log.clear();
    r.e->setParent(nullptr);
    r.e->setParent(r.page.get());
    EXPECT_EQ(r.views.log.join(u'|').toStdString(), "go http://127.0.0.1:8080/Front?ClientNo=0&FPLNo=4");
}

TEST_F(BrowserTest, ANewAddressLoadsOnceAndTheSameAgainOnlyOnAFallingNav)
{
    TBrowserRig r(Create<TBTBrowser>());
    r.views.log.clear();
    r.Text("http://a/");
    r.Step();
    EXPECT_TRUE(r.Busy());
    r.Step();
    r.Step();
    EXPECT_EQ(r.views.log, QStringList({"go http://a/"}));
    EXPECT_FALSE(r.Busy());
    r.in.Set(2, 5);
    r.Step();
    r.in.Set(2, 0);
    r.Step();
    EXPECT_EQ(r.views.log, QStringList({"go http://a/", "go http://a/"}));
    // A new run loads the wired text once more.
    r.c->SimReset();
    r.Step();
    EXPECT_EQ(r.views.log.size(), 3);
}

TEST_F(BrowserTest, EmptyAddressLoadsNothingButHomeStillWorks)
{
    TBrowserRig r(Create<TBTBrowser>());
    r.views.log.clear();
    r.Text("");
    r.in.Set(2, 5);
    r.Step();
    r.in.Set(2, 0);
    r.Step();
    EXPECT_TRUE(r.views.log.isEmpty());
    r.in.Set(5, 5);
    r.Step();
    r.in.Set(5, 0);
    r.Step();
    EXPECT_EQ(r.views.log, QStringList({"go http://home/"}));
    // An address taken away again leaves the buttons working.
    r.Text("http://a/");
    r.Step();
    r.Text("");
    r.Step();
    r.in.Set(5, 5);
    r.Step();
    r.in.Set(5, 0);
    r.Step();
    EXPECT_EQ(r.views.log, QStringList({"go http://home/", "go http://a/", "go http://home/"}));
}

TEST_F(BrowserTest, OneCommandPerStepReloadFirst)
{
    TBrowserRig r(Create<TBTBrowser>());
    r.views.log.clear();
    r.Text("");
    for (int i : {1, 4})
        r.in.Set(i, 5);
    r.Step();
    for (int i : {1, 4})
        r.in.Set(i, 0);
    r.Step();
    EXPECT_EQ(r.views.log, QStringList({"refresh"}));
    r.Step();  // "|BCK" is seen falling only now
    EXPECT_EQ(r.views.log, QStringList({"refresh", "back"}));
    r.Step();
    r.in.Set(3, 5);
    r.Step();
    r.in.Set(3, 0);
    r.Step();
    EXPECT_EQ(r.views.log, QStringList({"refresh", "back", "forward"}));
}

TEST_F(BrowserTest, WhileLoadingReportsThePageAndCommandsWait)
{
    TBrowserRig r(Create<TBTBrowser>());
    r.views.log.clear();
    TFakeBrowserControl& view = *r.views.last;
    view.busy = true;
    view.url = QStringLiteral("http://p/");
    r.Text("http://q/");
    r.Step();
    EXPECT_TRUE(r.Busy());
    EXPECT_EQ(r.c->Outputs[2]->GetPinText(), QStringLiteral("http://p/"));
    EXPECT_EQ(r.c->Outputs[1]->GetPinText(), QStringLiteral("http://p/"));  // no title yet
    EXPECT_EQ(r.e->CurrentURL, QStringLiteral("http://p/"));
    EXPECT_TRUE(r.views.log.isEmpty());
    // The title that comes with the end of the load is reported.
    view.busy = false;
    view.title = QStringLiteral("Seite P");
    r.Step();
    EXPECT_EQ(r.c->Outputs[1]->GetPinText(), QStringLiteral("Seite P"));
    EXPECT_EQ(r.views.log, QStringList({"go http://q/"}));
}

TEST_F(BrowserTest, WithoutAViewTheStepDoesNothing)
{
    auto c = Create<TBTBrowser>();
    std::unique_ptr<TFP_Browser> e = LinkNew<TFP_Browser>(*c);
    TInputs in(*c);
    c->SimReset();
    c->Calculate();
    EXPECT_EQ(c->Outputs[0]->Value, 0.0L);
    c->SetLink(nullptr);
}

// A local page for the engine: shown as HTML or as text by its name's ending; one that is not
// read (too large, a pipe, a link to a terminal, which stay unopened) shows a line that says
// why, in the user's language.
TEST_F(BrowserTest, ALocalPageIsShownByItsEndingAndOneNotReadSaysWhy)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("rohr.html"));
    TOpenWatch watch(pipe);
    const QString line = dir.filePath(QStringLiteral("leitung.html"));
    ASSERT_TRUE(QFile::link(watch.Terminal(), line));
    const QByteArray html = "<p>Seite</p>";
    const QByteArray none = "text/plain;charset=UTF-8";
    struct Case {
        const char* name;
        QByteArray bytes;   // written unless empty
        QByteArray type;
        const char* why[3];  // the line shown instead, in German, English and French
    };
    const Case cases[] = {
        {"a.html", html, "text/html", {}},
        {"a.HTM", html, "text/html", {}},
        {"a.xhtml", html, "text/html", {}},
        {"a.shtml", html, "text/html", {}},
        {"a.txt", html, "text/plain", {}},
        {"gross.html", QByteArray(kMostLocalPage + 1, 'x'), none,
         {"ist zu groß", "is too large", "est trop volumineux"}},
        // Letters pass as they are, other bytes take three characters of the engine's address.
        {"buchstaben.html", QByteArray(kMostLocalPage / 2, 'x'), "text/html", {}},
        {"zeichen.html", QByteArray(kMostLocalPage / 2, '<'), none,
         {"ist zu groß, um gezeigt zu werden", "is too large to be shown", "est trop volumineuse pour être affichée"}},
        {"rohr.html", {}, none, {"keine gewöhnliche Datei", "not a regular file", "pas un fichier ordinaire"}},
        {"leitung.html", {}, none, {"keine gewöhnliche Datei", "not a regular file", "pas un fichier ordinaire"}},
    };
    for (const Case& c : cases) {
        const QString name = dir.filePath(QString::fromLatin1(c.name));
        if (!c.bytes.isEmpty()) {
            QFile file(name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        for (uint8_t lang = 0; lang < 3; ++lang) {
            SCOPED_TRACE(std::string(c.name) + " in language " + std::to_string(lang));
            Ctx().CurrentLanguage = lang;
            const TLocalPage page = ReadLocalPage(QUrl::fromLocalFile(name));
            EXPECT_EQ(page.mimeType.toStdString(), c.type.toStdString());
            EXPECT_EQ(page.ok, !c.why[lang]);
            if (c.why[lang])
                EXPECT_TRUE(page.bytes.contains(c.why[lang]) && page.bytes.contains(c.name)) << page.bytes.left(200).constData();
            else
                EXPECT_EQ(page.bytes.toStdString(), c.bytes.toStdString());
        }
    }
    EXPECT_FALSE(watch.PipeOpened());
    EXPECT_FALSE(watch.TerminalOpened());
}

// The engine ends the whole process when root starts its sandbox: for root the sandbox is
// switched off before the engine starts; for anyone else the environment stays as it was.
TEST_F(BrowserTest, TheEnginesSandboxIsSwitchedOffForRootOnly)
{
    const char* name = "QTWEBENGINE_DISABLE_SANDBOX";
    const bool wasSet = qEnvironmentVariableIsSet(name);
    const QByteArray was = qgetenv(name);
    qunsetenv(name);
    PrepareBrowserEngine(1000);
    EXPECT_FALSE(qEnvironmentVariableIsSet(name));
    PrepareBrowserEngine(0);
    EXPECT_EQ(qgetenv(name), QByteArray("1"));
    if (wasSet)
        qputenv(name, was);
    else
        qunsetenv(name);
}
