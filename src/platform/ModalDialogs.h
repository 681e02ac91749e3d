#pragma once
// The one way to show a dialog modally. Tests install a responder that sets the dialog's
// values through its API and returns a modal result; a headless run without a responder
// cancels the dialog at once, so no test and no offscreen run can hang on a window.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QDialog;
class QObject;

// Shows the dialog modally and returns its modal result (mrOk, mrCancel ... of MessageBox.h).
// The dialog's own accept()/reject() give mrOk/mrCancel; a dialog may set another result
// with SetModalResult before it closes.
int ShowModal(QDialog& dialog);

// Shows a dialog that edits `target`. A run steps while the dialog stands, and a step may free
// what it edits (a recording that starts anew frees its comments): then this dialog and those
// opened from it close, a box says that nothing was changed, and the result is mrCancel, so a
// caller that acts only on its other results never touches what is gone. What is no object of
// its own (an entry of a list, a recording) is stood for by one its owner frees with it.
int ShowModalFor(QDialog& dialog, const QObject& target);

// Sets the result that ShowModal returns when the dialog closes (e.g. mrYes from a button).
void SetModalResult(QDialog& dialog, int result);

using TDialogResponder = std::function<int(QDialog&)>;

void SetDialogResponder(TDialogResponder responder);

// For tests: answers dialogs for its lifetime from a queue of handlers (each gets the dialog
// and returns the modal result); with the queue empty it answers mrCancel. Counts the dialogs
// and remembers their window titles.
class TScopedDialogResponder {
public:
    TScopedDialogResponder();
    ~TScopedDialogResponder();
    TScopedDialogResponder(const TScopedDialogResponder&) = delete;
    TScopedDialogResponder& operator=(const TScopedDialogResponder&) = delete;

    void Answer(std::function<int(QDialog&)> handler);
    void AnswerResult(int result);
    int Count() const { return m_count; }
    const QStringList& Titles() const { return m_titles; }

private:
    int Respond(QDialog& dialog);
    std::deque<std::function<int(QDialog&)>> m_handlers;
    int m_count = 0;
    QStringList m_titles;
    TDialogResponder m_previous;
};
