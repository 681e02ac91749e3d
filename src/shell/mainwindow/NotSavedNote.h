#pragma once
// What the program's end could not write of the settings that waited for their file's turn, when
// nobody could be asked (an end on a signal: a logout, a shutdown): noted in the user's
// configuration folder, one note per process, and shown to the person at the program's next
// start, which then takes the notes away.

#include <QStringList>

// Replaces this process's note by lines (each a file and why it was not written); no lines take
// it away.
void NoteNotSaved(const QStringList& lines);

// Shows the notes that ends before left, in one box that waits for nobody, and takes them away.
void ShowNotSavedNotes();
