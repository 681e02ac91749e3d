// A viewer of the program's own pages. Accepted: it shows pages as HTML.
void TWebView::ShowPage(const QString& page)
{
    setHtml(page);
}
