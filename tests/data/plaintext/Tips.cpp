// Refused: tips set or shown outside the plain-text home.
void Tips(QWidget* button, QTabWidget* tabs, QMenu* menu, QStandardItemModel* model,
          const QModelIndex& index, QTextCharFormat& format, const QString& text)
{
    button->setToolTip(text);
    QToolTip::showText(QPoint(), text);
    button->setWhatsThis(text);
    QWhatsThis::showText(QPoint(), text);
    tabs->setTabToolTip(0, text);
    menu->setToolTipsVisible(true);
    model->setData(index, text, Qt::ToolTipRole);
    format.setProperty(QTextFormat::TextToolTip, text);
}

// Accepted: tips through the home, a tip hidden, a status tip (the status bar shows it plain).
void Plain(QWidget* button, const QString& text)
{
    SetToolTipText(button, text);
    ShowToolTipText(QPoint(), text, button);
    QToolTip::hideText();
    button->setStatusTip(text);
}
