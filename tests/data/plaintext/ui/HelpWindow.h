// A viewer of the program's own pages: its browser.
class THelpWindow : public QWidget {
    QTextBrowser* Browser = nullptr;
};
