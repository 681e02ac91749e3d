#pragma once
// The help window: the program's help pages (HTML files beside the program) in a browser of
// its own, with back, forward and the contents page. One window serves every request; it
// reads only local files.

#include <QList>
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QToolButton;

class THelpWindow : public QWidget {
public:
    explicit THelpWindow(QWidget* parent = nullptr);

    // Shows the page (a local file) and brings the window to the front; false when the file
    // cannot be read.
    bool ShowPage(const QUrl& page);

    QTextBrowser* Browser = nullptr;
    QToolButton* BackBtn = nullptr;
    QToolButton* ForwardBtn = nullptr;
    QToolButton* ContentsBtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes the window a window of the owner (nullptr: of its own) where it stands.
    void SetOwner(QWidget* owner);
    void PlaceBeside(const QWidget& dialog);
    void LinkClicked(const QUrl& link);
    QUrl m_contents;  // the contents page of the folder last shown
    QPointer<QWidget> m_owner;
};

// Where the help window (its frame, of size `size`) stands when it is first shown for a dialog
// (its frame `dialog`, the frames of its buttons `buttons`) within the screen's `area`: beside
// the dialog where the screen has room (right, left, below, above), made smaller where a side
// holds at least 400 x 300 pixels, else over the dialog but clear of its buttons (made smaller
// where even that leaves too little room).
QRect HelpPlace(const QRect& area, const QRect& dialog, const QList<QRect>& buttons, QSize size);

// The one help window (nullptr until the first page is shown or after it was closed).
THelpWindow* HelpWindow();
// Makes the help window the viewer of the program's help requests.
void InstallHelpWindow();
