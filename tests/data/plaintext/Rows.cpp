// Refused: form rows given a text, which their labels show in the format Qt guesses, also
// through a name declared with auto or a member that the header declares.
void TRows::Rows(QFormLayout* form, QLineEdit* edit, const QString& name)
{
    form->addRow(name, edit);
    form->addRow(QStringLiteral("Name:"), edit);
    form->addRow(tr("Name:"), edit);
    auto caption = name.trimmed();
    form->addRow(caption, edit);
    form->addRow(Title, edit);
    form->insertRow(0, name, edit);
}

// Accepted: rows given label widgets (also the header's), or a widget or a layout alone.
void TRows::Labelled(QFormLayout* form, QLineEdit* edit, TPlainLabel* label, const QString& name,
                     QTableWidget* table)
{
    form->addRow(label, edit);
    form->addRow(edit);
    form->addRow(new TPlainLabel(name), edit);
    form->addRow(NameLabel, edit);
    auto* made = new TPlainLabel(name);
    form->addRow(made, edit);
    form->addRow(new QHBoxLayout);
    form->insertRow(0, NameLabel, edit);
    form->insertRow(1, edit);
    table->insertRow(2);
}
