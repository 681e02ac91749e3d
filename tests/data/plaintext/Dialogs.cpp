// Refused: boxes outside the message-box layer and the classes that guess their text's format.
void Dialogs(QWidget* parent, const QString& text)
{
    QMessageBox::information(parent, text, text);
    QInputDialog::getText(parent, text, text);
    QProgressDialog progress(text, QString(), 0, 100, parent);
    QErrorMessage errors(parent);
    QSplashScreen splash;
    QStaticText painted(text);
}
