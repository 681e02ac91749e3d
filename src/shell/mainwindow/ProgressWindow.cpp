/*
 * Turns progress reports into immediate repaints. SetCancellable has to come before Begin, which
 * reads it to show the button and choose the modality. Button and Esc both end in reject(), which
 * for a cancellable operation only raises the flag that the operation polls.
 */
#include "shell/mainwindow/ProgressWindow.h"

#include "platform/Context.h"
#include "ui/WidgetHelpers.h"
#include "widgets/PlainText.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TProgressWindow::TProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setModal(false);
    Caption = Named(new TPlainLabel(this), "Caption");
    Bar = Named(new QProgressBar(this), "Bar");
    Bar->setRange(0, 100);
    CancelBtn = Named(new QPushButton(this), "CancelBtn");
    CancelBtn->hide();
    connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Caption);
    layout->addWidget(Bar);
    layout->addWidget(CancelBtn, 0, Qt::AlignRight);
    setMinimumWidth(320);
}

void TProgressWindow::Begin(const QString& caption, bool showWindow)
{
    m_cancelRequested = false;
    CancelBtn->setText(Lang3Q("Abbrechen", "Cancel", "Annuler"));
    CancelBtn->setEnabled(true);
    CancelBtn->setVisible(m_cancellable);
    // Set before show(), since Qt applies a changed modality only when the window is shown anew.
    setWindowModality(m_cancellable ? Qt::ApplicationModal : Qt::NonModal);
    Bar->setValue(0);
    SetCaption(caption);
    if (showWindow)
        show();
    Refresh();
}

void TProgressWindow::SetCaption(const QString& caption)
{
    Caption->setText(caption);
    setWindowTitle(caption);
    Refresh();
}

void TProgressWindow::SetPosition(int percent)
{
    // Repeated reports of the same percentage cost no repaint.
    if (Bar->value() == percent)
        return;
    Bar->setValue(percent);
    Refresh();
}

void TProgressWindow::End()
{
    hide();
    // The permission ends with its operation, so the next one must ask again. The cancel request
    // itself stays readable until the next Begin.
    SetCancellable(false);
}

void TProgressWindow::SetCancellable(bool cancellable)
{
    m_cancellable = cancellable;
}

void TProgressWindow::reject()
{
    if (!m_cancellable) {
        QDialog::reject();
        return;
    }
    m_cancelRequested = true;
    CancelBtn->setEnabled(false);  // asked once; the operation stops at its next piece
}

void TProgressWindow::Refresh()
{
    if (isVisible())
        repaint();
}
