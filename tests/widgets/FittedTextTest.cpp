#include "SansFont.h"
#include "widgets/FittedText.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include <iterator>

namespace {

const QString kGoesOn{QChar(kTextGoesOn)};

TEST(FittedTextTest, ControlCharactersAreShownReplaced)
{
    const char16_t raw[] = u"a\u0000b\tc\r\nd\u001F\u007F\u0081\u009F\u00A0\u20AC";
    const QString controls = QString::fromUtf16(raw, qsizetype(std::size(raw)) - 1);
    EXPECT_EQ(ShownText(controls), QString::fromUtf16(u"a\uFFFDb\uFFFDc\uFFFD\uFFFDd\uFFFD\uFFFD\uFFFD\uFFFD\u00A0\u20AC"));
    EXPECT_EQ(ShownHead(controls, 3), QString::fromUtf16(u"a\uFFFDb") + kGoesOn);
    EXPECT_EQ(ShownHead(controls, 100), ShownText(controls));
    // A pair that would be split stays out whole.
    const QString pair = QString::fromUtf16(u"ab\U0001F600c");
    EXPECT_EQ(ShownHead(pair, 3), QStringLiteral("ab") + kGoesOn);
    EXPECT_EQ(ShownHead(pair, 4), QString::fromUtf16(u"ab\U0001F600") + kGoesOn);
}

// A name reads as the characters it holds, in their order, on one line: the marks that turn
// the direction of the text and the line breaks of any kind are shown replaced.
TEST(FittedTextTest, ANameShowsItsMarksAndLineBreaks)
{
    const struct {
        const char16_t* name;
        const char16_t* shown;
    } cases[] = {
        {u"Bericht\u202Efdp.prj", u"Bericht\uFFFDfdp.prj"},
        {u"a\u200Eb\u200Fc\u061Cd", u"a\uFFFDb\uFFFDc\uFFFDd"},
        {u"\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {u"Zeile 1\nZeile 2\r\u2028\u2029.prj", u"Zeile 1\uFFFDZeile 2\uFFFD\uFFFD\uFFFD.prj"},
        {u"Kessel \u00C4\u00DF \u05D0\u05D1.prj", u"Kessel \u00C4\u00DF \u05D0\u05D1.prj"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownName(QString::fromUtf16(c.name)), QString::fromUtf16(c.shown));
}

// A line shows the text's head that fits the width, ended by "…" when the text goes on, and
// never wider than the width, whatever the text holds and however long it is.
TEST(FittedTextTest, ALineShowsTheHeadThatFits)
{
    const QFontMetrics fm(Sans());
    const int width = 200;
    struct Case {
        const char* name;
        QString text;
        bool whole;  // shown whole (controls replaced)
    };
    const Case cases[] = {
        {"short", QStringLiteral("x=1,5 ; y=2"), true},
        {"empty", QString(), true},
        {"long", QString(100000, u'w'), false},
        {"control characters", QString(1000, QChar(0)), false},
        {"a few control characters", QString(3, QChar(0)), true},
        {"blanks", QString(100000, u' '), false},
        {"marks of no width", QString(100000, QChar(0x0301)), false},
        {"pairs", QString::fromUtf16(u"\U0001F600").repeated(5000), false},
        {"line breaks", QStringLiteral("a\nb\r\n").repeated(10000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString line = FittedLine(c.text, fm, width);
        EXPECT_LE(fm.horizontalAdvance(line), width);
        EXPECT_FALSE(line.contains(QChar(0)) || line.contains(u'\n') || line.contains(u'\r'));
        if (c.whole) {
            EXPECT_EQ(line, ShownText(c.text));
            continue;
        }
        EXPECT_TRUE(line.endsWith(kGoesOn)) << line.toStdString();
        EXPECT_LE(line.size(), width + 3);  // no character narrower than a pixel, and "…"
        EXPECT_TRUE(ShownText(c.text).startsWith(line.chopped(1)));
    }
    // A text that fits is not cut (a pixel spared for the rounding of its width), a few
    // characters more are, and most of the line stays.
    QString fits;
    while (fm.horizontalAdvance(fits + u'n') < width - 1)
        fits += u'n';
    EXPECT_EQ(FittedLine(fits, fm, width), fits);
    const QString more = FittedLine(fits + QStringLiteral("nnnn"), fm, width);
    EXPECT_TRUE(more.endsWith(kGoesOn));
    EXPECT_GT(more.size(), fits.size() * 3 / 4);
    EXPECT_TRUE(FittedLine(QStringLiteral("abc"), fm, 0).isEmpty());
}

} // namespace
