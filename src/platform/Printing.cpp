/*
 * Starts a print job in two steps, the optional dialog and then the painter, and tells the user
 * only when the second one fails.
 */
#include "platform/Printing.h"

#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

bool BeginPrinting(QPainter& painter, QPrinter& printer, QWidget* owner, const QString& failure)
{
    if (owner) {
        QPrintDialog dialog(&printer, owner);
        if (ShowModal(dialog) != mrOk)
            return false;
    }
    if (painter.begin(&printer))
        return true;
    MessageDlg(failure, mtError, mbOK);
    return false;
}
