#pragma once
// A guard of every test binary (installed by TestMain.cpp): a widget that is shown or painted
// fails the running test when Qt would read a text it shows as HTML whenever the text merely
// looks like HTML, as it would when the text came from a file, a device or the user. It sees
// every way a text reaches the screen, whoever made the widget:
// - a label (also a form row's, a box's informative text, a wizard's title) whose format is
//   left to Qt (Qt::AutoText);
// - a text edit other than a text browser (QTextEdit guesses in setText and its constructor;
//   plain text is edited in a QPlainTextEdit, the program's own pages are text browsers);
// - a tool tip that Qt reads as HTML: every tip shown by a tool-tip event, and each widget
//   with a tip (a tool button's from its action, too) when it is shown, which is then asked
//   to show a tip that looks like HTML.
// Qt's own file, colour and font dialogs, which show only Qt's captions, are left alone.

class QObject;

// Installs the guard on the application (once it exists).
void InstallShownTextGuard();
