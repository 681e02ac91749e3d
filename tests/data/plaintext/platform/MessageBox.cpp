// The message-box layer.
// Accepted: boxes given the plain format in the block they are made in, the class's enums.
int Shown(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, caption, QString(), QMessageBox::NoButton);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    return box.exec();
}

void Queued(const QString& caption, const QString& text)
{
    auto* notice = new QMessageBox(QMessageBox::Information, caption, QString());
    notice->setTextFormat(Qt::PlainText);
    notice->setText(text);
    notice->show();
    QPointer<QMessageBox> kept = notice;
}

// Refused: a box that keeps the guess, one given the plain format only in another block, one
// without a name, a static box and a box of its own kind.
int Guessed(const QString& caption, const QString& text)
{
    QMessageBox guessed(QMessageBox::Warning, caption, text);
    return guessed.exec();
}

void Elsewhere(const QString& text)
{
    QMessageBox* late = nullptr;
    {
        late = new QMessageBox(QMessageBox::Warning, text, text);
    }
    late->setTextFormat(Qt::PlainText);
}

QMessageBox* Unnamed(const QString& text)
{
    return new QMessageBox(QMessageBox::Warning, text, text);
}

int Static(const QString& text)
{
    return QMessageBox::warning(nullptr, text, text);
}

class TOwnBox : public QMessageBox {
};
