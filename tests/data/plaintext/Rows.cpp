// Refused: form rows given a text, which their labels show in the format Qt guesses.
void Rows(QFormLayout* form, QLineEdit* edit, const QString& name)
{
    form->addRow(name, edit);
    form->addRow(QStringLiteral("Name:"), edit);
    form->addRow(tr("Name:"), edit);
}

// Accepted: rows given label widgets, or a widget alone.
void Labelled(QFormLayout* form, QLineEdit* edit, TPlainLabel* label, const QString& name)
{
    form->addRow(label, edit);
    form->addRow(edit);
    form->addRow(new TPlainLabel(name), edit);
}
