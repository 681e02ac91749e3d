// The plain-text home. Accepted: the home makes labels, sets formats and shows tips.
TPlainLabel::TPlainLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void SetRichText(QLabel* label, const QString& html)
{
    label->setTextFormat(Qt::RichText);
    label->setText(html);
}

void SetToolTipText(QWidget* widget, const QString& text)
{
    widget->setToolTip(text);
    QToolTip::showText(QPoint(), text, widget);
}
