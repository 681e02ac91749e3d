/*
 * Fills a Qt file dialog from the question, shows it modally and returns one name, with an empty
 * string standing for no choice.
 */
#include "shell/mainwindow/FileNameDialog.h"

#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include <QFileDialog>

QString AskFileName(const TFileNameQuestion& question)
{
    QFileDialog dialog(question.Parent);
    dialog.setAcceptMode(question.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets the user type a name that does not exist yet, which saving needs; opening
    // insists on an existing file.
    dialog.setFileMode(question.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(question.Suffix);
    dialog.setNameFilter(question.Filter);
    if (!question.Title.isEmpty())
        dialog.setWindowTitle(question.Title);
    dialog.setDirectory(question.Folder);
    if (ShowModal(dialog) != mrOk)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}
