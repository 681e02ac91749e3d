#pragma once
// The chart's dialogs: the print preview with its headline-and-comment dialog, and the dialog
// that edits a pinned comment. Tests reach their controls by object name through the modal
// dialog responder.

#include "widgets/BoxRows.h"

#include <QDialog>
#include <QFont>
#include <QPoint>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QScrollBar;
class QWidget;

// Headline and comment lines of the printout. The memo holds the leading comment lines, at most
// kMemoLines lines of kMemoChars characters in all, and takes them when the dialog is first
// shown, so that a preview the user only looks at lays none of them out; lines beyond stay as
// they are after the edited ones, and a note says how many. The memo holds its lines as rows
// (BoxRows.h): a line the user leaves comes back as it was given.
class TprTextDlg : public QDialog {
public:
    static constexpr qsizetype kMemoLines = 1000;
    static constexpr qsizetype kMemoChars = 100000;

    explicit TprTextDlg(QWidget* parent);
    QLineEdit* HeadlineEdit = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* KeptNote = nullptr;  // shown only when lines stay beyond the memo

    void SetComments(const QStringList& comments);
    // The comment lines as given, or as the memo holds them (and those beyond) once shown.
    QStringList Comments() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList m_comments;
    qsizetype m_inMemo = 0;  // how many of them the memo holds
    bool m_filled = false;
};

// The print preview. The paper keeps the page's proportions; the owner paints on it
// (OnPaint) and hears of text and zoom changes. Results: 2 cancel, 1 keep the settings,
// 6 print.
class TPreviewDlg : public QDialog {
public:
    TPreviewDlg(QWidget* parent, QPrinter& printer);

    QWidget* Paper = nullptr;
    QWidget* PaintBox = nullptr;
    QScrollBar* ZoomScroller = nullptr;
    QCheckBox* CB_SW = nullptr;
    QCheckBox* CB_Mitte = nullptr;
    QCheckBox* cb_Hintergrund = nullptr;
    TprTextDlg* TextDlg = nullptr;
    QPoint Offset;  // the chart's top-left corner in preview pixels, as dragged

    std::function<void(QPainter&, QSize)> OnPaint;
    std::function<void()> OnTextChange;
    std::function<void()> OnZoomChange;

    // The paper sized to the page's proportions within the left area.
    void FitPaper();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPrinterName();
    QPrinter& m_printer;
    QWidget* m_area = nullptr;
    bool m_dragging = false;
    QPoint m_last;
};

// Edits a comment: its text, the commented point and its font. Result 5 deletes it.
// A line edit lays its whole text out at every change, so a comment longer than
// kLineEditChars is edited in a box of rows (BoxRows.h), which Enter does not part; an untouched
// box gives the comment back as it was.
class TKommentarDlg : public QDialog {
public:
    static constexpr qsizetype kLineEditChars = kBoxRowChars;

    TKommentarDlg(QWidget* parent, const QString& text, double x, double y, const QFont& font);
    QLineEdit* xEdit = nullptr;
    QLineEdit* yEdit = nullptr;
    QLineEdit* KommentarEdit = nullptr;  // the text of a comment up to kLineEditChars, else null
    QPlainTextEdit* KommentarBox = nullptr;  // the text of a longer one, else null
    double X = 0, Y = 0;
    QFont Font;

    // The comment's text as edited.
    QString Comment() const;
    void SetComment(const QString& text);
    // Takes x and y from the edits; false (and a message) when one is no number.
    bool TakeNumbers();
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_given;
};
