#pragma once
// Small helpers for building dialogs from plain Qt widgets and the library's spin edit.

#include "widgets/SpinEdit.h"

#include <QFont>
#include <QString>

#include <functional>

class QComboBox;

// Gives a widget its object name (the control name tests look it up by) and returns it.
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The library's integer spin edit with a name and a range, without the flat look.
TWLXSpinEdit* SpinEdit(const char* name, int min, int max);

// Calls handler with the spin's value at each of its changes, after the handlers set before
// (a property row's own among them).
void OnSpinChange(TWLXSpinEdit* spin, std::function<void(int value)> handler);

// The text with its last character replaced by "1" (the number-format examples show the
// smallest step this way).
QString LastToOne(QString text);

// `count` times the character, nothing for a count below 1 (the digit runs of the
// number-format examples).
QString Repeated(int count, char c);

// The fixed-pitch font the number-format examples are shown in, so that their digits line up.
QFont ExampleFont();

// A German caption or word in the user's language, through the word table.
QString Tr(const char* german);

// A list at least `width` and at least as wide as its longest entry, its drop-down too, so
// that no choice shows cut.
void FitComboToEntries(QComboBox& combo, int width);
