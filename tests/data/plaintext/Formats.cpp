// Refused: a label or box made rich, or left to guess, outside the home, and the home's rich
// text given HTML that is no literal.
void Formats(QLabel* label, Qt::TextFormat format, const QString& text)
{
    label->setTextFormat(Qt::RichText);
    label->setTextFormat(Qt::AutoText);
    label->setTextFormat(format);
    label->setTextFormat(Qt::MarkdownText);
    SetRichText(label, text);
    SetRichText(label, QStringLiteral("<b>%1</b>").arg(text));
}

// Accepted: the plain format anywhere, the home's rich text for the program's own HTML, the
// texts it shows in its list.
void Plain(QLabel* label, const QString& link)
{
    label->setTextFormat(Qt::PlainText);
    SetRichText(label, QStringLiteral("<a href=\"%1\">%1</a>"), {link});
    SetRichText(label, "<i>" "%1</i>", {link});
}
