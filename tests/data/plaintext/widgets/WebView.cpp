// A viewer of the program's own pages. Accepted: it shows pages as HTML.
void TWebView::ShowPage(const QString& page)
{
    setHtml(page);
}

// Refused: a text given to the view itself, whose format it guesses.
void TWebView::Note(const QString& text)
{
    append(text);
}
