// Refused: a label or box made rich, or left to guess, outside the home.
void Formats(QLabel* label, Qt::TextFormat format)
{
    label->setTextFormat(Qt::RichText);
    label->setTextFormat(Qt::AutoText);
    label->setTextFormat(format);
}

// Accepted: the plain format anywhere, the home's rich text for the program's own HTML.
void Plain(QLabel* label, const QString& link)
{
    label->setTextFormat(Qt::PlainText);
    SetRichText(label, QStringLiteral("<a href=\"%1\">%1</a>").arg(link.toHtmlEscaped()));
}
