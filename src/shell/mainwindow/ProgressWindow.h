#pragma once
// The shared progress window of long operations (opening a project, preparing a run, copying a
// compile's large files): a caption and a bar, shown while an operation reports through the
// progress functions, and a Cancel button for an operation that may be stopped.

#include "platform/Progress.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TProgressWindow : public QDialog, public IProgressSink {
public:
    explicit TProgressWindow(QWidget* parent = nullptr);

    void Begin(const QString& caption, bool showWindow) override;
    void SetCaption(const QString& caption) override;
    void SetPosition(int percent) override;
    void End() override;
    void SetCancellable(bool cancellable) override;
    bool CancelRequested() const override { return m_cancelRequested; }

    QLabel* Caption = nullptr;
    QProgressBar* Bar = nullptr;
    QPushButton* CancelBtn = nullptr;  // shown while the operation may be stopped

protected:
    // Esc asks to stop an operation that may be stopped; otherwise it closes as before.
    void reject() override;

private:
    // Paints the window at once; the operation holds the event loop until it ends.
    void Refresh();
    bool m_cancellable = false;
    bool m_cancelRequested = false;
};
