// The HTML that elements, pages and the front-panel window write for the published pages,
// the elements' pictures, and the way a browser request reaches the elements it names.

#include "frontpanel/Design.h"
#include "frontpanel/FP_Element.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/web/WebPublishing.h"
#include "core/model/Iobt.h"
#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "ui/Formats.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QImage>
#include <QTabBar>

#include <algorithm>
#include <cmath>

namespace {

// The text goes in as it is, so callers escape it first with HtmlText(). An empty string still
// writes a cell, which keeps the cells after it in their columns.
QString TitleCell(const QString& text)
{
    return QStringLiteral("<th><div align=\"left\"><FONT SIZE=\"2\">") + text +
           QStringLiteral("</div></th>");
}

QString PageTitleCell(const QString& text)
{
    return QStringLiteral("<th><div align=\"left\"><FONT SIZE=\"2\"><FONT COLOR=#FFFFFF>") + text +
           QStringLiteral("</div></th>");
}

}  // namespace

// --- Element base -----------------------------------------------------------------------------

QString TFP_Element::GetRelativeName() const
{
    // With the root design "Main", the name "Main.Page.Knob" becomes "Page.Knob". Links, picture
    // names and the matching of requests all use this shorter form.
    QString name = QualifiedName;
    const QString root = FPState().RootDesignName + u'.';
    // An empty root name leaves only the dot in root. Without this check remove() would then take
    // every dot out of the name and run its parts together.
    if (root.size() > 1)
        name.remove(root);
    return name;
}

bool TFP_Element::SaveSnapshot()
{
    const QString file = WebPictureFile(GetRelativeName());
    // No file name means there is nowhere to store the picture, so the element is not painted at
    // all.
    if (file.isEmpty())
        return false;
    QImage picture;
    PaintToBitmap(picture);
    return SaveWebPicture(file, picture);
}

// Builds the part of the link that names client, page, element and action. Client 2, page 0,
// element "Page.Knob" and action 1 give "ClientNo=2&FPLNo=0&Control=Page.Knob&Action=1". It is not
// yet escaped for HTML; WebActionHref() does that.
QString TFP_Element::WebActionQuery(int32_t action) const
{
    // Joined, not filled in with arg(): the encoded name carries "%" signs.
    return QStringLiteral("ClientNo=") + QString::number(WebState().ClientNumber) +
           QStringLiteral("&FPLNo=") + QString::number(FrontplattenNR) + QStringLiteral("&Control=") +
           QString::fromLatin1(QUrl::toPercentEncoding(GetRelativeName(), ".")) +
           QStringLiteral("&Action=") + QString::number(action);
}

QString TFP_Element::WebActionHref(int32_t action) const
{
    // Escaping turns the "&" between the parameters into "&amp;", as an attribute value needs; the
    // browser turns it back when the link is followed.
    return QStringLiteral("HREF=\"/Details?") + WebActionQuery(action).toHtmlEscaped() + u'"';
}

QString TFP_Element::WriteWebImageLink(const QString& picture, const QString& text,
                                       int32_t action) const
{
    // arg() applies to the second literal alone, so the "%" signs in the link are not taken for
    // place markers. Both texts go into one arg() call, so a "%2" inside the picture address is
    // not replaced either.
    return QStringLiteral("<A ") + WebActionHref(action) +
           QStringLiteral("><IMG BORDER=\"0\" SRC=\"%1\" Alt=\"%2\"></A> ")
               .arg(HtmlText(picture), HtmlText(text));
}

// Saves a fresh picture, then writes the image and opens its map. The map is left open: the caller
// adds its areas and must end with "</map>", as WriteMeasuringWindowMap() does.
void WriteWebImageMapHead(TFP_Element& element, QStringList& lines)
{
    element.SaveSnapshot();
    // The image's usemap and the map's name must agree, or the browser does not tie the areas to
    // the picture; both are therefore made from this one string.
    const QString name = WebPictureName(element.GetRelativeName());
    lines << QStringLiteral("<img src=\"") + WebPictureUrl(element.GetRelativeName()) +
                 QStringLiteral("\" border=\"0\" alt=\"") + HtmlText(element.Hint) + QStringLiteral("\" usemap=\"#") +
                 HtmlText(name) + QStringLiteral("\">");
    lines << QStringLiteral("<map name=\"") + HtmlText(name) + QStringLiteral("\">");
}

// Writes the clickable picture of a measuring window: up to three buttons, then the whole element
// as a refresh area. A null button is left out.
void WriteMeasuringWindowMap(TFP_Element& element, QStringList& lines, const QWidget* start,
                             const QWidget* trigger, const QWidget* tools)
{
    WriteWebImageMapHead(element, lines);
    const auto area = [&](int32_t action, const QWidget* button) {
        if (button)
            lines << element.WriteWebAreaRect(action, element.ControlRectInElement(button),
                                              button->toolTip());
    };
    area(kWebActionStart, start);
    area(kWebActionTrigger, trigger);
    area(kWebActionTools, tools);
    // Where areas overlap, the browser takes the first one listed. The area over the whole element
    // must therefore stay last, or it would swallow the clicks meant for the buttons.
    lines << element.WriteWebAreaRect(kWebActionRefresh, element.rect(), element.Hint);
    lines << QStringLiteral("</map>");
}

QString TFP_Element::WriteWebAreaRect(int32_t action, const QRect& rect, const QString& text) const
{
    // The far corner is left plus width and top plus height, because QRect::right() and bottom()
    // are one less. A rectangle at 10,20 of size 30 x 40 gives "10,20,40,60".
    const QString coords = QStringLiteral("%1,%2,%3,%4")
                               .arg(rect.left())
                               .arg(rect.top())
                               .arg(rect.left() + rect.width())
                               .arg(rect.top() + rect.height());
    return QStringLiteral("<area shape=\"rect\" coords=\"") + coords + QStringLiteral("\" ") +
           WebActionHref(action) + QStringLiteral("alt=\"") + HtmlText(text) +
           QStringLiteral("\" title=\"") + HtmlText(text) + QStringLiteral("\">");
}

QString TFP_Element::WriteWebAreaPoly(int32_t action, const QPoint (&points)[3],
                                      const QString& text) const
{
    // The corners are written as x,y pairs in the order given and joined by commas: (0,0), (10,0),
    // (5,8) become "0,0,10,0,5,8".
    QStringList coords;
    for (const QPoint& p : points)
        coords << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
    return QStringLiteral("<area shape=\"poly\" coords=\"") + coords.join(u',') +
           QStringLiteral("\" ") + WebActionHref(action) + QStringLiteral("alt=\"") +
           HtmlText(text) + QStringLiteral("\" title=\"") + HtmlText(text) + QStringLiteral("\">");
}

// Gives the control's place in the element's own pixels, which are the coordinates the image map
// uses. No control gives a null rectangle.
QRect TFP_Element::ControlRectInElement(const QWidget* control) const
{
    if (!control)
        return QRect();
    // The way over screen coordinates works however deeply the control is nested, with no need to
    // add up the offsets of the widgets between.
    const QPoint topLeft = mapFromGlobal(control->mapToGlobal(QPoint(0, 0)));
    return QRect(topLeft, control->size());
}

QString TFP_Element::WebFieldName() const
{
    // Gives for example "Client2.FPL0.Page.Knob". The element's name is appended after the arg()
    // calls, so a "%1" in it stays as it is.
    return QStringLiteral("Client%1.FPL%2.").arg(WebState().ClientNumber).arg(FrontplattenNR) +
           GetRelativeName();
}

// Writes the combo box as an HTML select. Each option's value is the prefix followed by the
// entry's index, so prefix "A" and the third entry give "A2"; the entry's text is for display
// only.
void TFP_Element::WriteWebClientSelect(QStringList& lines, const QComboBox* list, QChar prefix) const
{
    if (!list)
        return;
    const int width = static_cast<int>(std::nearbyint(list->width() * 1.5));
    lines << QStringLiteral("<select style=\"width:%1px;\" name=\"").arg(width) +
                 HtmlText(WebFieldName()) + QStringLiteral("\">");
    for (int i = 0; i < list->count(); ++i) {
        const QString value = HtmlText(prefix + QString::number(i));
        if (i == list->currentIndex())
            lines << QStringLiteral("<option VALUE=\"") + value + QStringLiteral("\"selected>") +
                         HtmlText(list->itemText(i));
        else
            lines << QStringLiteral("<option VALUE=\"") + value + QStringLiteral("\">") +
                         HtmlText(list->itemText(i));
    }
    lines << QStringLiteral("</select> ") + HtmlText(list->toolTip()) + QStringLiteral("</BR>");
}

// The element as one part of a whole page. WriteWebElement() is the other form, for a request that
// names this element by its path.
void TFP_Element::WriteWebPage(QStringList& lines)
{
    if (WebShowTitle)
        WriteWebTitle(lines);
    lines << WebHeadLines;
    WriteWebSnapshot(lines);
    lines << WebFootLines;
}

void TFP_Element::WriteWebSnapshot(QStringList& lines)
{
    // The picture is saved before the link to it is written, so the browser loads the state of
    // this request.
    SaveSnapshot();
    lines << WriteWebImageLink(WebPictureUrl(GetRelativeName()), Hint, kWebActionRefresh);
    WriteWebImageMap(lines);
}

void TFP_Element::WriteWebTitle(QStringList& lines)
{
    lines << QStringLiteral(
        "</BR><table border=\"0\" width=\"100%\" bgcolor=#CCCCCC><colgroup><col width=\"40\">"
        "<col width=\"100\"><col width=\"150\"></colgroup><tr>");
    // During a run the element's name and its component's label stay hidden; two empty cells keep
    // the hint in the third column.
    if (Ctx().SimRunning) {
        lines << TitleCell(QString()) << TitleCell(QString());
    } else {
        lines << TitleCell(HtmlText(ElementName));
        if (Component)
            lines << TitleCell(HtmlText(Component->GetLabel()));
    }
    lines << TitleCell(HtmlText(Hint));
    lines << QStringLiteral("</tr></table></BR>");
}

void TFP_Element::WriteWebElement(QStringList& lines)
{
    WriteWebTitle(lines);
    lines << WebHeadLines;
    // The single-element view reloads itself every three seconds, so it follows the element
    // without a click.
    lines << QStringLiteral("<meta http-equiv=\"refresh\" content=\"3\"><img src=\"") +
                 HtmlText(WebPictureUrl(GetRelativeName())) + QStringLiteral("\" Alt=\"") +
                 HtmlText(Hint) + QStringLiteral("\"> ");
    WriteWebImageMap(lines);
    lines << WebFootLines;
}

void TFP_Element::WriteWebImageMap(QStringList&) {}

// The base element knows the refresh action alone and ignores other numbers; elements with
// controls override this.
void TFP_Element::WebAction(int32_t action)
{
    if (action == kWebActionRefresh)
        SaveSnapshot();
}

void TFP_Element::WebSubmit(const QString&) {}

// --- Pages ------------------------------------------------------------------------------------

void TDesign::WriteWebTitle(QStringList& lines)
{
    if (WebShowTitle)
        lines << QStringLiteral("</BR></BR>");
    lines << QStringLiteral(
        "<table border=\"0\" width=\"100%\" bgcolor=#666666><colgroup><col width=\"40\">"
        "<col width=\"100\"><col width=\"150\"></colgroup><tr>");
    // During a run the relative name is left out, and the second empty cell holds its column; the
    // page's own name is shown in both cases.
    if (Ctx().SimRunning) {
        lines << PageTitleCell(QString()) << PageTitleCell(QString());
    } else {
        lines << PageTitleCell(QString()) << PageTitleCell(HtmlText(GetRelativeName()));
    }
    lines << PageTitleCell(HtmlText(ElementName));
    lines << QStringLiteral("</tr></table>");
}

void TDesign::WriteWebElement(QStringList& lines)
{
    // The page's own title and picture come first, then its elements. Page -1 with an empty path
    // means all published elements, whatever page number they carry.
    TFP_Element::WriteWebElement(lines);
    WriteWebElements(-1, QString(), lines);
}

// Works in two ways. With an empty path it writes the elements of the page one after another,
// nested pages included. With a path it writes just the elements whose relative name equals the
// path and searches the nested pages for them. A negative page number switches the page filter
// off.
void TDesign::WriteWebElements(int32_t page, const QString& path, QStringList& lines)
{
    // The sorting works on a copy, so the order of Elements itself stays. Elements with equal
    // WebSortOrder keep their list order: 2, 1, 1 is written as second, third, first.
    std::vector<TFP_Element*> sorted = Elements;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TFP_Element* a, const TFP_Element* b) {
        return a->WebSortOrder < b->WebSortOrder;
    });
    for (TFP_Element* e : sorted) {
        // An unpublished nested page is skipped before the descent below, so its elements are not
        // written either.
        if ((page >= 0 && e->FrontplattenNR != page) || !e->IsPublished())
            continue;
        auto* nested = dynamic_cast<TDesign*>(e);
        if (!path.isEmpty()) {
            if (e->GetRelativeName() == path)
                e->WriteWebElement(lines);
            if (nested)
                nested->WriteWebElements(page, path, lines);
        } else if (nested) {
            if (nested->WebShowTitle)
                nested->WriteWebTitle(lines);
            lines << nested->WebHeadLines;
            // The nested page has already passed the page filter, so its elements are taken
            // without one.
            nested->WriteWebElements(-1, QString(), lines);
            lines << nested->WebFootLines;
            if (nested->WebShowTitle)
                lines << QStringLiteral("<HR>");
        } else {
            if (e->WebShowTitle)
                lines << QStringLiteral("</BR>");
            e->WriteWebPage(lines);
        }
    }
}

// One request can name several elements; each pair of name and value is passed down with the same
// action number.
void TDesign::HandleWebRequest(const QString& request, int32_t action)
{
    for (const TWebRequestPair& pair : ParseWebRequest(request))
        DispatchWebRequest(pair.first, pair.second, action);
}

void TDesign::DispatchWebRequest(const QString& name, const QString& value, int32_t action)
{
    // A copy: an action may change the page's list.
    const std::vector<TFP_Element*> elements = Elements;
    for (TFP_Element* e : elements) {
        if (e->GetRelativeName() == name && e->IsPublished()) {
            // The value matters for a submit alone; other actions are told by their number.
            if (action == kWebActionSubmit)
                e->WebSubmit(value);
            else
                e->WebAction(action);
        }
        if (auto* nested = dynamic_cast<TDesign*>(e))
            nested->DispatchWebRequest(name, value, action);
    }
}

// --- Front-panel window -----------------------------------------------------------------------

void TFrontplatte::WritePageHead(int32_t page, QStringList& lines)
{
    // BuildWebPage() makes the same check, so a panel that is not published adds no lines at all.
    if (m_publishMode == 0 || !m_rootDesign)
        return;
    const QString caption = HtmlText(windowTitle().isEmpty() ? m_title : windowTitle());
    const int tabs = PageCount();
    lines << QStringLiteral("<BASEFONT SIZE=\"2\">");
    const int32_t color = m_rootDesign->BackgroundFromPanel ? FPState().DesignPanelColor
                                                          : m_rootDesign->HintergrundFarbe;
    lines << QStringLiteral("<BODY BGCOLOR=") + ColorToHtml(color) + u'>';
    QString title = caption;
    // The tab's text joins the title only when there are several tabs and the page number is one
    // of them.
    if (tabs > 1 && page >= 0 && page < tabs)
        title += QStringLiteral(" - ") + HtmlText(TabControl1->tabText(page));
    lines << QStringLiteral("<TITLE>") + title + QStringLiteral("</TITLE>");
    lines << QStringLiteral("<FONT Size=\"5\">") + caption + QStringLiteral("</FONT></BR></BR>");
    if (tabs > 1) {
        lines << QStringLiteral(" | ");
        for (int i = 0; i < tabs; ++i) {
            lines << (i == page ? QStringLiteral("<span style=\"font-weight:bold\">")
                                : QStringLiteral("<span style=\"font-weight:normal\">"));
            lines << QStringLiteral("<A HREF=\"%1/Front?ClientNo=%2&amp;FPLNo=%3\">%4</A>")
                         .arg(HtmlText(WebState().BaseAddress), QString::number(WebState().ClientNumber),
                              QString::number(i), HtmlText(TabControl1->tabText(i)));
            lines << QStringLiteral("</span> | ");
        }
    }
    if (m_options.HelpBtn && !m_helpFile.isEmpty()) {
        QString name = m_helpFile;
        // The panel's file name may carry backslashes, which QFileInfo takes for separators on
        // Windows alone. Once replaced, "docs\help.htm" gives "help.htm" everywhere.
        name.replace(u'\\', u'/');
        lines << QStringLiteral("<a href=\"") +
                     HtmlText(WebTempFileUrl(QFileInfo(name).fileName())) +
                     QStringLiteral("\">Help</a>");
    }
    lines << QStringLiteral("</BR>");
}

void TFrontplatte::BuildWebPage(int32_t page, const QString& path, QStringList& lines)
{
    if (m_publishMode == 0 || !m_rootDesign)
        return;
    // This must be set before any line is written: GetRelativeName() strips this name, and both
    // the links and the comparison with path depend on the result.
    FPState().RootDesignName = m_rootDesign->ElementName;
    m_rootDesign->MatchQualifiedName(QStringLiteral("MainModul"), QString());
    WritePageHead(page, lines);
    m_rootDesign->WriteWebElements(page, path, lines);
}
