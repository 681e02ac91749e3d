// Refused: text edits and wizards, which guess, and HTML read outside the program's own pages.
void Documents(QTextBrowser* browser, QTextDocument* document, const QString& text)
{
    auto* edit = new QTextEdit(text);
    browser->setHtml(text);
    document->setHtml(text);
    browser->insertHtml(text);
    QTextDocumentFragment::fromHtml(text);
    QWizardPage page;
}

// Accepted: plain text edits and documents given plain text.
void Plain(QPlainTextEdit* edit, QTextDocument* document, const QString& text)
{
    edit->setPlainText(text);
    document->setPlainText(text);
}
