#pragma once
// The file dialog of the project and macro files: the name of a file to open or to save.

#include <QString>

class QWidget;

struct TFileNameQuestion {
    bool Save = false;     // a name to save under (else an existing file to open)
    QString Folder{};      // where the dialog starts
    QString Suffix{};      // added to a saved name that has none
    QString Filter{};      // the dialog's name filter
    QString Title{};       // empty: the dialog's own
    QWidget* Parent = nullptr;
};

// The name chosen; empty when the dialog was cancelled.
QString AskFileName(const TFileNameQuestion& question);
