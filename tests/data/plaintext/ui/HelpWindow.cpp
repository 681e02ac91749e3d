// A viewer of the program's own pages. Accepted: it shows pages, captions its buttons.
void THelpWindow::Show(const QUrl& page, QToolButton* button, const QString& caption)
{
    Browser->setSource(page);
    button->setText(caption);
    auto* other = new QTextBrowser(this);
    other->setSource(page);
}

// Refused: a browser given a text, whose format it guesses.
void THelpWindow::Shown(QTextBrowser* shown, const QString& text)
{
    Browser->setText(text);
    Browser->append(text);
    Browser->setMarkdown(text);
    shown->setText(text);
}
