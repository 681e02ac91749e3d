#pragma once
// The dialogs that ShowModal (platform/ModalDialogs.h) shows now, one opened from the other.

class QDialog;
class QWidget;

// The dialog that ShowModal showed before `window` and that is still open, i.e. the one
// `window` was opened from; nullptr when `window` is no such dialog or lies lowest.
QDialog* DialogBeneath(const QWidget* window);
// True while ShowModal shows the window.
bool IsShownModally(const QWidget* window);
