// Refused: text edits, wizards and text browsers, which guess, and HTML or Markdown read
// outside the program's own pages.
void Documents(QTextBrowser* browser, QTextDocument* document, QPlainTextEdit* plain,
               const QString& text)
{
    auto* edit = new QTextEdit(text);
    browser->setHtml(text);
    document->setHtml(text);
    browser->insertHtml(text);
    QTextDocumentFragment::fromHtml(text);
    QWizardPage page;
    document->setMarkdown(text);
    plain->appendHtml(text);
    QTextDocumentFragment::fromMarkdown(text);
}

// Accepted: plain text edits and documents given plain text.
void Plain(QPlainTextEdit* edit, QTextDocument* document, const QString& text)
{
    edit->setPlainText(text);
    document->setPlainText(text);
    edit->appendPlainText(text);
}
