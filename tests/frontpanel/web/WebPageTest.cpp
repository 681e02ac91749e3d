// The published page fragments: the page head, element blocks and titles, nested pages, the
// order and choice of elements, detail pages, pictures, and the dispatch of requests.

#include "WebTestSupport.h"

#include "platform/Context.h"

#include <QFileInfo>
#include <QImage>

namespace {

// The expected lines are compared whole, so these constants must match the generated markup to the
// character. The leading break also tells an element's title table from the page table below: a
// search for kTable passes over lines that begin with kPageTable.
const QString kTable = QStringLiteral(
    "</BR><table border=\"0\" width=\"100%\" bgcolor=#CCCCCC><colgroup><col width=\"40\">"
    "<col width=\"100\"><col width=\"150\"></colgroup><tr>");
const QString kPageTable = QStringLiteral(
    "<table border=\"0\" width=\"100%\" bgcolor=#666666><colgroup><col width=\"40\">"
    "<col width=\"100\"><col width=\"150\"></colgroup><tr>");

QString Cell(const QString& text)
{
    return QStringLiteral("<th><div align=\"left\"><FONT SIZE=\"2\">") + text + QStringLiteral("</div></th>");
}

// Differs from Cell only by the white font, which goes with the darker background of kPageTable.
QString PageCell(const QString& text)
{
    return QStringLiteral("<th><div align=\"left\"><FONT SIZE=\"2\"><FONT COLOR=#FFFFFF>") + text +
           QStringLiteral("</div></th>");
}

// The lines from the first one that starts with `start`.
QStringList From(const QStringList& lines, const QString& start)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(start))
            return lines.mid(i);
    // Without a match the result is empty, so a comparison with expected lines fails cleanly. A
    // caller that goes on to use first() or last() needs a match.
    return {};
}

class WebPageTest : public WebFixture {};

}  // namespace

TEST_F(WebPageTest, PageHeadAndPlainElementBlock)
{
    root->BackgroundFromPanel = false;
    // The low byte is red, so the value is turned round for HTML: 0x0000FF is published as
    // #FF0000.
    root->SetHintergrundFarbe(0x0000FF);
    auto* s1 = static_cast<TTestSwitchElement*>(root->AddElement(QStringLiteral("TTestSwitchElement")));
    s1->ElementName = QStringLiteral("S1");
    // The hint holds all the characters that need escaping and shows up twice, as a title cell and
    // inside the quoted Alt attribute, so both places are checked.
    s1->Hint = QStringLiteral("Pumpe <an> & \"aus\"");
    s1->WebHeadLines = QStringList{QStringLiteral("<b>head</b>")};
    s1->WebFootLines = QStringList{QStringLiteral("<i>foot</i>")};
    WebState().ClientNumber = 3;

    // The first break line closes the page head, the second opens the element's block. With a
    // single page there is no tab list between headline and break. Head and foot lines go out as
    // raw HTML, whereas the hint is escaped.
    const QStringList expected{
        QStringLiteral("<BASEFONT SIZE=\"2\">"),
        QStringLiteral("<BODY BGCOLOR=#FF0000>"),
        QStringLiteral("<TITLE>Frontplatte</TITLE>"),
        QStringLiteral("<FONT Size=\"5\">Frontplatte</FONT></BR></BR>"),
        QStringLiteral("</BR>"),
        QStringLiteral("</BR>"),
        kTable,
        Cell(QStringLiteral("S1")),
        Cell(QStringLiteral("Pumpe &lt;an&gt; &amp; &quot;aus&quot;")),
        QStringLiteral("</tr></table></BR>"),
        QStringLiteral("<b>head</b>"),
        QStringLiteral("<A HREF=\"/Details?ClientNo=3&amp;FPLNo=0&amp;Control=MainModul.S1&amp;Action=1\">"
                       "<IMG BORDER=\"0\" SRC=\"/TempFiles/MainModul.S1.jpg\" "
                       "Alt=\"Pumpe &lt;an&gt; &amp; &quot;aus&quot;\"></A> "),
        QStringLiteral("<i>foot</i>"),
    };
    EXPECT_EQ(Page(0), expected);

    // The picture was written beside the page, the element's size.
    const QImage picture(WebState().DataFolder + QStringLiteral("TempFiles/MainModul.S1.jpg"));
    // A missing or unreadable file loads as a null image of size 0 x 0, so this comparison also
    // shows that Page(0) wrote the picture.
    EXPECT_EQ(picture.size(), s1->size());

    // During a run the title shows only the hint; without publishing nothing at all.
    Ctx().SimRunning = true;
    // Four lines are the table and its three cells. Outside a run there were two cells, name and
    // hint; now two empty cells come before the hint.
    EXPECT_EQ(From(Page(0), kTable).mid(0, 4),
              (QStringList{kTable, Cell(QString()), Cell(QString()),
                           Cell(QStringLiteral("Pumpe &lt;an&gt; &amp; &quot;aus&quot;"))}));
    window->SetPublishModeFlag(0);
    EXPECT_TRUE(Page(0).isEmpty());
}

TEST_F(WebPageTest, PageHeadListsTabsAndTheHelpLink)
{
    Give(*window, "NeueFrontplatte1");
    Give(*window, "NeueFrontplatte1");
    // Stops the test here if a page is missing, because the tab texts 0 to 2 are read below.
    ASSERT_EQ(PageTabs(*window)->count(), 3);
    // Only the file name may reach the link, percent-encoded: "Anlage <1>.pdf" becomes
    // Anlage%20%3C1%3E.pdf and the folder is dropped.
    window->SetHelpFile(QStringLiteral("C:\\Hilfe\\Anlage <1>.pdf"));

    // Skips the BASEFONT and BODY lines. The takeFirst calls then use up the title and headline,
    // leaving the tab list at the front.
    QStringList head = Page(1).mid(2);
    EXPECT_EQ(head.takeFirst(),
              QStringLiteral("<TITLE>Frontplatte - %1</TITLE>").arg(PageTabs(*window)->tabText(1)));
    EXPECT_EQ(head.takeFirst(), QStringLiteral("<FONT Size=\"5\">Frontplatte</FONT></BR></BR>"));
    QStringList tabs{QStringLiteral(" | ")};
    // One separator and three lines for each of three tabs make ten lines, with the requested page
    // in bold. What follows them must be the closing break alone, as page 1 has no elements.
    for (int i = 0; i < 3; ++i) {
        tabs << (i == 1 ? QStringLiteral("<span style=\"font-weight:bold\">")
                        : QStringLiteral("<span style=\"font-weight:normal\">"))
             << QStringLiteral("<A HREF=\"/Front?ClientNo=0&amp;FPLNo=%1\">%2</A>").arg(i).arg(PageTabs(*window)->tabText(i))
             << QStringLiteral("</span> | ");
    }
    EXPECT_EQ(head.mid(0, tabs.size()), tabs);
    EXPECT_EQ(head.mid(tabs.size()), QStringList{QStringLiteral("</BR>")}) << "no help link while the option is off";

    window->Options().HelpBtn = true;
    EXPECT_TRUE(Page(1).contains(QStringLiteral("<a href=\"/TempFiles/Anlage%20%3C1%3E.pdf\">Help</a>")));
}

TEST_F(WebPageTest, ElementsInSortOrderOfTheirPageAndNeverDecor)
{
    // The probes are added as 3, 1, 2 so that creation order cannot pass for sort order. S9 has
    // sort value 0 and would come first if elements of other pages were let in.
    AddProbe(root, QStringLiteral("S3"), 3);
    AddProbe(root, QStringLiteral("S1"), 1);
    AddProbe(root, QStringLiteral("S2"), 2);
    AddProbe(root, QStringLiteral("S9"), 0, 1);  // on page 1
    AddProbe(root, QStringLiteral("S4"), 4)->WebPublish = false;
    TFP_Element* label = root->AddElement(QString::fromLatin1(kDecorClass));
    label->ElementName = QStringLiteral("L1");
    // Set on purpose: the decor class must stay unpublished even when its flag asks for
    // publishing.
    label->WebPublish = true;

    QStringList names;
    for (const QString& line : Page(0))
        for (const char* name : {"S1", "S2", "S3", "S4", "S9", "L1"})
            if (line == Cell(QString::fromLatin1(name)))
                names << QString::fromLatin1(name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")}));
    EXPECT_FALSE(label->IsPublished());

    // Page 1 holds only its own element.
    EXPECT_TRUE(Page(1).join(u'\n').contains(QStringLiteral("MainModul.S9")));
    EXPECT_FALSE(Page(1).join(u'\n').contains(QStringLiteral("MainModul.S1")));
}

TEST_F(WebPageTest, NestedPagesWithAndWithoutTitle)
{
    TDesign* macro = AddPage(QStringLiteral("Makro: M1"));
    AddProbe(macro, QStringLiteral("S1"));
    AddProbe(macro, QStringLiteral("S2"))->WebShowTitle = false;

    macro->WebShowTitle = false;
    // The first line starting with a break is the end of the page head; mid(1) drops it, so the
    // list begins with the first element's own break.
    QStringList lines = From(Page(0), QStringLiteral("</BR>")).mid(1);  // after the page head
    EXPECT_FALSE(lines.contains(kPageTable));
    EXPECT_FALSE(lines.contains(QStringLiteral("<HR>")));
    EXPECT_EQ(lines.first(), QStringLiteral("</BR>"));
    // The link keeps the real name, with colon and space encoded as %3A%20. The picture name has a
    // space in place of the colon, hence %20%20 in the address and two spaces on disk.
    EXPECT_EQ(lines.last(), QStringLiteral(
                                "<A HREF=\"/Details?ClientNo=0&amp;FPLNo=0&amp;Control=MainModul.Makro%3A%20M1.S2&amp;Action=2\">"
                                "<IMG BORDER=\"0\" SRC=\"/TempFiles/MainModul.Makro%20%20M1.S2.jpg\" Alt=\"S2 hint\"></A> "));
    EXPECT_TRUE(QFileInfo::exists(WebState().DataFolder + QStringLiteral("TempFiles/MainModul.Makro  M1.S2.jpg")));

    macro->WebShowTitle = true;
    lines = From(Page(0), QStringLiteral("</BR></BR>"));
    // The double break that opens the page's block and the five title lines after it make six; the
    // check also guards last() below.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.mid(1, 5), (QStringList{kPageTable, PageCell(QString()), PageCell(QStringLiteral("MainModul.Makro: M1")),
                                             PageCell(QStringLiteral("Makro: M1")), QStringLiteral("</tr></table>")}));
    EXPECT_EQ(lines.last(), QStringLiteral("<HR>"));
}

TEST_F(WebPageTest, DetailPageOfOneElement)
{
    TDesign* macro = AddPage(QStringLiteral("Makro: M1"));
    TWebProbe* s5 = AddProbe(macro, QStringLiteral("S5"));
    AddProbe(root, QStringLiteral("S1"));
    s5->WebHeadLines = QStringList{QStringLiteral("<p>")};

    // Comparing everything from the first title table to the end shows that S1 of the root is left
    // out. The picture is a plain image instead of a link, and the refresh tag makes the browser
    // reload after three seconds.
    const QStringList lines = From(Page(0, QStringLiteral("MainModul.Makro: M1.S5")), kTable);
    EXPECT_EQ(lines, (QStringList{kTable, Cell(QStringLiteral("S5")), Cell(QStringLiteral("S5 hint")),
                                  QStringLiteral("</tr></table></BR>"), QStringLiteral("<p>"),
                                  QStringLiteral("<meta http-equiv=\"refresh\" content=\"3\"><img "
                                                 "src=\"/TempFiles/MainModul.Makro%20%20M1.S5.jpg\" Alt=\"S5 hint\"> ")}));
    // A page's detail page lists its elements.
    EXPECT_TRUE(Page(0, QStringLiteral("MainModul.Makro: M1")).join(u'\n').contains(QStringLiteral("Control=MainModul.Makro%3A%20M1.S5")));
}

TEST_F(WebPageTest, RequestsReachTheNamedPublishedElements)
{
    TWebProbe* s1 = AddProbe(root, QStringLiteral("S1"));
    TWebProbe* n2 = AddProbe(root, QStringLiteral("N2"));
    TWebProbe* hidden = AddProbe(root, QStringLiteral("S3"));
    hidden->WebPublish = false;
    TDesign* macro = AddPage(QStringLiteral("Makro: M1"));
    TWebProbe* inner = AddProbe(macro, QStringLiteral("S1"));
    Page(0);  // names the elements

    // Each row holds a request, its action and the log expected from each published probe; the
    // unpublished one must stay silent in every row.
    struct Case {
        const char* request;
        int action;
        QStringList s1, n2, inner;
    };
    // Action 12 hands over the value of each pair, while the other actions call the named element
    // and ignore the value. An element may be named by the key, also behind a client prefix, or by
    // the value of Control. Pairs are split before decoding: a%26b%3Dc%2Bd+e arrives whole as
    // "a&b=c+d e". The full path decides, so the macro's S1 is reached without the root's S1.
    // Unpublished or unknown names and malformed parts are passed over.
    const Case cases[] = {
        {"MainModul.S1=1&MainModul.N2=3.5", 12, {"submit 1"}, {"submit 3.5"}, {}},
        {"MainModul.S1=1&MainModul.N2=3.5", 5, {"action 5"}, {"action 5"}, {}},
        {"ClientNo=1&FPLNo=0&Control=MainModul.S1&Action=2", 2, {"action 2"}, {}, {}},
        {"Client1.FPL0.MainModul.N2=a%26b%3Dc%2Bd+e", 12, {}, {"submit a&b=c+d e"}, {}},
        {"Control=MainModul.Makro%3A+M1.S1&Action=2", 2, {}, {}, {"action 2"}},
        {"MainModul.S3=1&MainModul.S9=2&garbage&&=&%ZZ", 12, {}, {}, {}},
        {"", 12, {}, {}, {}},
    };
    for (const Case& c : cases) {
        s1->Log.clear();
        n2->Log.clear();
        inner->Log.clear();
        hidden->Log.clear();
        root->HandleWebRequest(QString::fromLatin1(c.request), c.action);
        EXPECT_EQ(s1->Log, c.s1) << c.request;
        EXPECT_EQ(n2->Log, c.n2) << c.request;
        EXPECT_EQ(inner->Log, c.inner) << c.request;
        EXPECT_TRUE(hidden->Log.isEmpty()) << c.request;
    }
}

TEST_F(WebPageTest, RequestParserKeepsItsLimits)
{
    const QString longValue(3000, u'x');
    const auto pairs = ParseWebRequest(QStringLiteral("MainModul.N1=") + longValue);
    ASSERT_EQ(pairs.size(), 1u);
    // The limit covers name, equals sign and value together. An overlong part is cut to it, unlike
    // an overlong request, which gives no pairs.
    EXPECT_EQ(pairs[0].first.size() + 1 + pairs[0].second.size(), kWebRequestPartLength);

    // A form's fields are all taken, however many, while the request stays within its bytes;
    // a longer request is taken not at all rather than cut.
    QString many;
    for (int i = 0; i < 200; ++i)
        many += QStringLiteral("MainModul.S%1=1&").arg(i);
    // The 200 fields come to 3290 characters, and doubled to 6580. The limit must lie between the
    // two for both checks to hold, so changing it may mean changing the field count.
    ASSERT_LE(many.size(), kWebLongestRequest);
    const auto fields = ParseWebRequest(many);
    ASSERT_EQ(fields.size(), 200u);
    EXPECT_EQ(fields.back().first, QStringLiteral("MainModul.S199"));
    EXPECT_TRUE(ParseWebRequest(many + many).empty());
    // The bound is in bytes: "ü" is encoded as two.
    const QString wide = QStringLiteral("MainModul.T1=") +
                         QString(int(kWebLongestRequest - 13) / 2 + 1, QChar(0xFC));
    EXPECT_TRUE(ParseWebRequest(wide).empty());
    EXPECT_EQ(ParseWebRequest(wide.chopped(1)).size(), 1u);
    // The text before the element name is dropped, so the pair is split at the second equals sign.
    EXPECT_EQ(ParseWebRequest(QStringLiteral("x=MainModul.S1=2")),
              (std::vector<TWebRequestPair>{{QStringLiteral("MainModul.S1"), QStringLiteral("2")}}));
}

TEST_F(WebPageTest, RefreshActionRewritesThePicture)
{
    auto* s1 = static_cast<TTestSwitchElement*>(root->AddElement(QStringLiteral("TTestSwitchElement")));
    s1->ElementName = QStringLiteral("S1");
    Page(0);
    const QString file = WebState().DataFolder + QStringLiteral("TempFiles/MainModul.S1.jpg");
    // Succeeds only if Page(0) wrote the picture; after this, a file found there can only come
    // from the request.
    ASSERT_TRUE(QFile::remove(file));
    root->HandleWebRequest(QStringLiteral("Control=MainModul.S1&Action=1"), 1);
    EXPECT_TRUE(QFileInfo::exists(file));
    // Other actions leave a plain element's picture alone.
    ASSERT_TRUE(QFile::remove(file));
    root->HandleWebRequest(QStringLiteral("Control=MainModul.S1&Action=4"), 4);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(WebPageTest, PictureNamesStayInsideThePictureFolder)
{
    EXPECT_EQ(WebPictureName(QStringLiteral("MainModul.Makro: M1.S1")), QStringLiteral("MainModul.Makro  M1.S1"));
    EXPECT_EQ(WebPictureName(QStringLiteral("../../etc/x")), QStringLiteral(".. .. etc x"));
    // Separators become spaces but dots are kept, so a name made of dots alone needs a replacement
    // of its own.
    EXPECT_EQ(WebPictureName(QStringLiteral("..")), QStringLiteral("_"));
    // Only the folders are compared; the name x is a placeholder and no such file has to exist.
    EXPECT_EQ(QFileInfo(WebPictureFile(QStringLiteral("a/../../b"))).absolutePath(),
              QFileInfo(WebState().DataFolder + QStringLiteral("TempFiles/x")).absolutePath());
}

TEST_F(WebPageTest, ElementFormsEscapeTheServerAddress)
{
    // The address ends up in a quoted attribute, where a bare quote would end it early.
    WebState().BaseAddress = QStringLiteral("http://host/a\"b&c");
    EXPECT_EQ(WebFormStart(), QStringLiteral("<form action=\"http://host/a&quot;b&amp;c/Submit\">"));
    EXPECT_EQ(WebFormEnd().last(), QStringLiteral("</form>"));
}
