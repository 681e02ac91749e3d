// Labels and tool tips show the characters of a text that came from a file, a device or the
// user, even when Qt would read it as HTML; plain-looking tips look as before.
#include "common/ShownCharacters.h"
#include "widgets/PlainText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QPushButton>

namespace {

// Texts that Qt reads as HTML when it is left to guess, and plain ones.
const QString kHtmlLookingTexts[] = {
    QStringLiteral("<b>x</b>"),
    QStringLiteral("<img src=\"/nonexistent/picture.png\">"),
    QStringLiteral("<table><tr><td><table><tr><td><table><tr><td>x"),
    QStringLiteral("&lt;b&gt; &amp; \"quoted\""),
    QStringLiteral("<i>Zeile 1</i>\nZeile 2  mit  Blanks\n"),
    QStringLiteral("Zoom (plus)"),
    QStringLiteral("a < b > c"),
};

TEST(PlainTextTest, LabelsAndTipsShowTheCharactersOfTheirText)
{
    for (const QString& text : kHtmlLookingTexts) {
        SCOPED_TRACE(text.toStdString());
        const TPlainLabel made(text);
        EXPECT_EQ(ShownCharacters(made).toStdString(), text.toStdString());
        TPlainLabel given;
        given.setText(text);
        EXPECT_EQ(ShownCharacters(given).toStdString(), text.toStdString());
        // A tip label as Qt makes one: it guesses the format, and wraps rich text.
        QLabel tip(ToolTipShowing(text));
        tip.setWordWrap(Qt::mightBeRichText(tip.text()));
        EXPECT_EQ(ShownCharacters(tip).toStdString(), text.toStdString());
        // The escaped tip takes the room of the plain text: blanks, lines and line lengths kept.
        QLabel plain(text);
        plain.setTextFormat(Qt::PlainText);
        EXPECT_EQ(tip.sizeHint(), plain.sizeHint());
        if (!Qt::mightBeRichText(text)) {
            EXPECT_EQ(ToolTipShowing(text).toStdString(), text.toStdString())
                << "a plain tip is shown as before";
        }
    }
    EXPECT_EQ(ToolTipShowing(QString()), QString());
}

// A widget's tip and a tip shown at a point show their characters; the widget keeps the text
// itself, which the published pages and the stored form data read.
TEST(PlainTextTest, ATipShownOverAWidgetShowsItsCharacters)
{
    QWidget window;
    window.resize(200, 100);
    auto* button = new QPushButton(QStringLiteral("OK"), &window);
    window.show();
    const QString text = QStringLiteral("<b>Pumpe</b>\n<img src=\"/nonexistent/picture.png\">");
    SetToolTipText(button, text);
    EXPECT_EQ(button->toolTip().toStdString(), text.toStdString());
    QHelpEvent request(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(button, &request);
    const QLabel* tip = ShownToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(ShownCharacters(*tip).toStdString(), text.toStdString());

    const QString other = QStringLiteral("<table><tr><td>Ventil");
    ShowToolTipText(button->mapToGlobal(QPoint(2, 2)), other, button);
    tip = ShownToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(ShownCharacters(*tip).toStdString(), other.toStdString());
    QToolTip::hideText();
}

} // namespace
