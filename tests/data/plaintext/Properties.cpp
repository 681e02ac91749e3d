// Refused: tips set as properties, and a box's informative and detailed texts.
void Properties(QWidget* widget, QMessageBoxLike* box, const QString& text)
{
    widget->setProperty("toolTip", text);
    widget->setProperty("whatsThis", text);
    box->setInformativeText(text);
    box->setDetailedText(text);
}

// Accepted: other properties.
void Tagged(QWidget* widget, const QString& text)
{
    widget->setProperty("Tag", 3);
    widget->setProperty("Caption", text);
    widget->setProperty("statusTip", text);
}
