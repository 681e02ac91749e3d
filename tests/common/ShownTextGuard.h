#pragma once
// A guard of every test binary (installed by TestMain.cpp): it fails the running test, naming
// the widget and its text, when a widget holds a text in a way that Qt reads as HTML or
// Markdown whenever the text merely looks so, as it would when the text came from a file, a
// device or the user. It judges every widget made anywhere, shown or not: when it is shown,
// when the widget it lies in goes (so also every widget of a dialog that a test answers
// through the responder without showing it) and, for those that still stand, when the test
// ends. It fails:
// - a label (also a form row's, a box's informative text, a wizard's title) whose format is
//   left to Qt (Qt::AutoText) or is Markdown, and a rich label that shows anything but what
//   SetRichText (widgets/PlainText.h) composed, with its texts escaped (a label left to guess
//   is made plain by the door of plain text as it is polished, before it is laid out: the
//   guard finds one that never was, and every one while the door is closed);
// - a text edit other than a text browser (QTextEdit guesses in setText and its constructor;
//   plain text is edited in a QPlainTextEdit);
// - a text browser, other than the web view (widgets/WebView.h), that holds a text other than
//   the page it shows by its address (setSource): it guessed the format in setText or append,
//   or read HTML or Markdown, and reads any file an image in it names;
// - a plain text edit whose document holds any format of its own (an image, a table, a bold
//   run ...), which only HTML or Markdown gives it (appendHtml, a document given setHtml or
//   setMarkdown);
// - a tool tip that Qt reads as HTML: every tip shown by a tool-tip event, and each widget
//   with a tip (a tool button's from its action, too) when it is shown, which is then asked
//   to show a tip that looks like HTML (a widget shows its tip only while it is shown); and
//   the tips that Qt shows by itself from what a widget holds (a text edit's characters, a
//   page's title attribute among them, an item view's items and header sections): the first
//   that looks like HTML is hovered when the widget is shown and, while it is shown, when the
//   test ends.
// Qt's own file, colour, font, print and page dialogs are left alone: they show Qt's captions,
// and the names and boxes they show besides (a file's, a printer's) are items, or labels that the
// door of plain text (widgets/PlainText.h) makes plain as they are polished.

// Installs the guard on the application (once it exists).
void InstallShownTextGuard();

// Judges every widget made since the running test began that still stands, as the end of each
// test does.
void JudgeStandingWidgets();
