/*
 * Checks the dialog that edits a number format, both as a modal call that changes a TFormat and as
 * a dialog object filled by LoadFromFormat. In the modal tests a responder stands in for the user:
 * it edits the controls by name and returns OK or Cancel, and the format is compared afterwards.
 * The other tests work on the controls directly and follow how the chosen mode decides which of
 * them are enabled and what the two example texts show. Captions in three languages and the route
 * from the help button to a page are covered as well.
 */
#include "platform/Context.h"
#include "platform/Help.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/NumberFormatDlg.h"
#include "widgets/SpinEdit.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

namespace {

using O = TFormatOption;

// Finds a control by its object name and exact widget type. A wrong name is recorded as a failure
// but null is still returned, and the callers use the result at once, so names here must match
// those in the dialog.
template <class T>
T* Child(QDialog& dialog, const char* name)
{
    T* child = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Prefix, suffix and plus sign start with values that the round trip test later replaces, so a
// field that was not written back shows up.
TFormat MakeFormat(TFormatOptions options, int digits, int decimals)
{
    TFormat f;
    f.Options = options;
    f.Digits = digits;
    f.Decimals = decimals;
    f.Prefix = QStringLiteral("U=");
    f.Suffix = QStringLiteral(" V");
    f.ShowPlus = true;
    return f;
}

class NumberFormatDlgTest : public ::testing::Test {
protected:
    void SetUp() override { ResetContext(); }
};

TEST_F(NumberFormatDlgTest, EditRoundTripThroughTheDialog)
{
    // The edit function does what the user would do before OK; the last three members are what the
    // format must then hold.
    struct Case {
        const char* name;
        TFormat before;
        std::function<void(QDialog&)> edit;
        TFormatOptions options;
        int digits;
        int decimals;
    };
    // In fixed mode the digits come from VK and the decimals from NK. In float, expo, hex and
    // binary the digits come from fStellen and the decimals keep their old value: float with 7 and
    // 1, switched to expo with 8, ends as 8 and 1.
    const Case cases[] = {
        {"fixed digits change", MakeFormat({O::Fixed}, 3, 2),
         [](QDialog& d) {
             EXPECT_EQ(Child<TWLXSpinEdit>(d, "VK")->Value(), 3);
             EXPECT_EQ(Child<TWLXSpinEdit>(d, "NK")->Value(), 2);
             Child<TWLXSpinEdit>(d, "VK")->SetValue(5);
             Child<TWLXSpinEdit>(d, "NK")->SetValue(1);
         },
         {O::Fixed}, 5, 1},
        {"OK without changes keeps NoZero beside the plus sign",
         MakeFormat({O::Fixed, O::NoZero}, 3, 2), [](QDialog&) {}, {O::Fixed, O::NoZero}, 3, 2},
        {"hex after fixed keeps NoZero", MakeFormat({O::Fixed, O::NoZero}, 3, 2),
         [](QDialog& d) {
             // The checked box Zero stands for NoZero, and the option survives the change to a
             // mode in which the box is disabled.
             EXPECT_TRUE(Child<QCheckBox>(d, "Zero")->isChecked());
             Child<QRadioButton>(d, "HexBtn")->click();
             Child<TWLXSpinEdit>(d, "fStellen")->SetValue(6);
         },
         {O::Hexadecimal, O::NoZero}, 6, 2},
        {"float to expo", MakeFormat({O::Float}, 7, 1),
         [](QDialog& d) {
             EXPECT_EQ(Child<TWLXSpinEdit>(d, "fStellen")->Value(), 7);
             Child<QRadioButton>(d, "ExpBtn")->click();
             Child<TWLXSpinEdit>(d, "fStellen")->SetValue(8);
         },
         {O::Expo}, 8, 1},
        {"unformatted stores no digit counts", MakeFormat({O::Float}, 7, 1),
         [](QDialog& d) {
             // Both digit fields are changed to 9 before the mode is left, yet the format keeps
             // its 7: unformatted takes over neither of them.
             Child<TWLXSpinEdit>(d, "fStellen")->SetValue(9);
             Child<TWLXSpinEdit>(d, "VK")->SetValue(9);
             Child<QRadioButton>(d, "UnformBtn")->click();
         },
         {O::Unformatted}, 7, 1},
        {"fixed to binary drops NoZero when unchecked", MakeFormat({O::Fixed, O::NoZero}, 4, 3),
         [](QDialog& d) {
             // The box has to be clicked while the mode is still fixed. Binary disables it, and Qt
             // ignores click() on a disabled button.
             Child<QCheckBox>(d, "Zero")->click();
             Child<QRadioButton>(d, "BinBtn")->click();
         },
         {O::Binary}, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy is edited, because the table itself is constant.
        TFormat f = c.before;
        TScopedDialogResponder responder;
        // The answer is set up before EditFormat is called, as that call returns only when the
        // dialog has been answered.
        responder.Answer([&](QDialog& d) {
            c.edit(d);
            Child<QLineEdit>(d, "PrefixEdit")->setText(QStringLiteral("I="));
            Child<QLineEdit>(d, "SuffixEdit")->setText(QStringLiteral(" mA"));
            // setChecked also works on a disabled box, which click() would not; hex, binary and
            // unformatted disable this one.
            Child<QCheckBox>(d, "cbPlus")->setChecked(false);
            return mrOk;
        });
        ASSERT_TRUE(EditFormat(f, QStringLiteral("Anzeigeformat")));
        // Exactly one title means that the dialog came up once, under the caption passed in.
        EXPECT_EQ(responder.Titles(), QStringList{QStringLiteral("Anzeigeformat")});
        EXPECT_EQ(f.Options.ToByte(), c.options.ToByte());
        EXPECT_EQ(f.Digits, c.digits);
        EXPECT_EQ(f.Decimals, c.decimals);
        EXPECT_EQ(f.Prefix, QStringLiteral("I="));
        EXPECT_EQ(f.Suffix, QStringLiteral(" mA"));
        EXPECT_FALSE(f.ShowPlus);
    }
}

TEST_F(NumberFormatDlgTest, CancelLeavesTheFormatAlone)
{
    TFormat f = MakeFormat({O::Fixed}, 3, 2);
    TScopedDialogResponder responder;
    // Both a mode and a text are changed before Cancel, so a dialog that wrote to the format while
    // it was being edited would be caught.
    responder.Answer([](QDialog& d) {
        Child<QRadioButton>(d, "FloatBtn")->click();
        Child<QLineEdit>(d, "PrefixEdit")->setText(QStringLiteral("x"));
        return mrCancel;
    });
    EXPECT_FALSE(EditFormat(f, QStringLiteral("Format")));
    EXPECT_EQ(f.Options.ToByte(), TFormatOptions({O::Fixed}).ToByte());
    EXPECT_EQ(f.Prefix, QStringLiteral("U="));
}

TEST_F(NumberFormatDlgTest, ModeButtonsEnableTheirControls)
{
    struct Case {
        const char* button;
        TFormatOption mode;
        bool fixedControls; // Zero, VK, NK
        bool digits;        // fStellen
        bool plus;          // cbPlus
    };
    const Case cases[] = {
        {"FixedBtn", O::Fixed, true, false, true},
        {"FloatBtn", O::Float, false, true, true},
        {"HexBtn", O::Hexadecimal, false, true, false},
        {"BinBtn", O::Binary, false, true, false},
        {"ExpBtn", O::Expo, false, true, true},
        {"UnformBtn", O::Unformatted, false, false, false},
    };
    TFormatDlg dialog;
    // Starting from unformatted makes the first row's click on FixedBtn a real change of mode.
    dialog.LoadFromFormat(MakeFormat({O::Unformatted, O::NoZero}, 3, 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Child<QRadioButton>(dialog, c.button)->click();
        // One dialog serves all rows, and NoZero must stay beside each new mode, including those
        // that disable its box.
        EXPECT_EQ(dialog.Options.ToByte(), TFormatOptions({c.mode, O::NoZero}).ToByte());
        EXPECT_EQ(dialog.Zero->isEnabled(), c.fixedControls);
        EXPECT_EQ(dialog.VK->isEnabled(), c.fixedControls);
        EXPECT_EQ(dialog.NK->isEnabled(), c.fixedControls);
        EXPECT_EQ(dialog.fStellen->isEnabled(), c.digits);
        EXPECT_EQ(dialog.cbPlus->isEnabled(), c.plus);
    }
}

TEST_F(NumberFormatDlgTest, ExamplesShowSmallestAndLargestText)
{
    struct Case {
        const char* name;
        TFormatOptions options;
        // Digits before the comma, decimals, and the digit count used by the modes other than
        // fixed.
        int v, k, n;
        const char* prefix;
        const char* suffix;
        bool plus;
        const char* min;
        const char* max;
    };
    // The smallest text takes a minus and the largest a plus, where signs are on and the mode has
    // them. The sign counts towards the 10 characters allowed for the prefix: 9 characters and a
    // sign fit, after 10 the sign is dropped, and of 12 the last two are cut. Fixed with 3 digits
    // and 2 decimals runs from 000,01 to 999,99, and float with 2 digits from 0,1 to 99.
    const Case cases[] = {
        {"expo", {O::Expo}, 4, 2, 4, "", "", false, "0,001E-99", "9,999E+99"},
        {"float", {O::Float}, 4, 2, 4, "", "", false, "0,001", "9999"},
        {"fixed", {O::Fixed}, 3, 2, 4, "", "", false, "000,01", "999,99"},
        {"fixed no zero", {O::Fixed, O::NoZero}, 3, 2, 4, "", "", false, "0,01", "999,99"},
        {"fixed no decimals", {O::Fixed}, 3, 0, 4, "", "", false, "000", "999"},
        {"hex", {O::Hexadecimal}, 3, 2, 4, "", "", false, "0000", "FFFF"},
        {"binary", {O::Binary}, 3, 2, 5, "", "", false, "00000", "11111"},
        {"unformatted", {O::Unformatted}, 3, 2, 4, "ab", "", false, "ab\"String\"", "ab\"String\""},
        {"prefix, suffix and signs", {O::Fixed}, 3, 2, 4, "U=", " V", true, "U=-000,01 V",
         "U=+999,99 V"},
        {"no signs in hex", {O::Hexadecimal}, 3, 2, 2, "U=", "", true, "U=00", "U=FF"},
        {"prefix cut to 10", {O::Float}, 3, 2, 2, "ABCDEFGHIJKL", "", false, "ABCDEFGHIJ0,1",
         "ABCDEFGHIJ99"},
        {"10-character prefix leaves no room for the sign", {O::Float}, 3, 2, 2, "ABCDEFGHIJ", "",
         true, "ABCDEFGHIJ0,1", "ABCDEFGHIJ99"},
        {"9-character prefix takes the sign", {O::Float}, 3, 2, 2, "ABCDEFGHI", "", true,
         "ABCDEFGHI-0,1", "ABCDEFGHI+99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormat f;
        f.Options = c.options;
        // Digits has two meanings: places before the comma in fixed mode, the total count in the
        // others.
        f.Digits = c.options.Contains(O::Fixed) ? c.v : c.n;
        f.Decimals = c.k;
        f.Prefix = QString::fromLatin1(c.prefix);
        f.Suffix = QString::fromLatin1(c.suffix);
        f.ShowPlus = c.plus;
        TFormatDlg dialog;
        dialog.LoadFromFormat(f);
        EXPECT_EQ(dialog.von->text(), QString::fromLatin1(c.min));
        EXPECT_EQ(dialog.bis->text(), QString::fromLatin1(c.max));
    }
}

TEST_F(NumberFormatDlgTest, ExamplesFollowEveryChange)
{
    TFormatDlg dialog;
    dialog.LoadFromFormat(MakeFormat({O::Fixed}, 3, 2));
    EXPECT_EQ(dialog.von->text(), QStringLiteral("U=-000,01 V"));
    // The click checks the box, so the three leading places shrink to a single zero.
    dialog.Zero->click();
    EXPECT_EQ(dialog.von->text(), QStringLiteral("U=-0,01 V"));
    // Three decimals after three digits: 999,99 grows to 999,999.
    dialog.NK->SetValue(3);
    EXPECT_EQ(dialog.bis->text(), QStringLiteral("U=+999,999 V"));
    dialog.cbPlus->click();
    EXPECT_EQ(dialog.bis->text(), QStringLiteral("U=999,999 V"));
    // The steps build on each other: the plus sign is already off, the prefix is now empty, and
    // three hex digits with the new suffix give FFF%.
    dialog.PrefixEdit->setText(QString());
    dialog.SuffixEdit->setText(QStringLiteral("%"));
    dialog.HexBtn->click();
    dialog.fStellen->SetValue(3);
    EXPECT_EQ(dialog.bis->text(), QStringLiteral("FFF%"));
}

TEST_F(NumberFormatDlgTest, CaptionsFollowTheLanguage)
{
    struct Case {
        uint8_t language;
        const char* cancel;
        const char* zero;
        const char* prefixLabel;
    };
    const Case cases[] = {
        {0, "&Abbrechen", "führende &Nullen unterdrücken", "Prefix:"},
        {1, "&Cancel", "Suppress leading zero", "Prefix:"},
        {2, "&Annuler", "Suppression zéro d´entête", "Préfixe"},
    };
    for (const Case& c : cases) {
        // The language is set before the dialog is built, and each row builds a new one, so the
        // captions are those of a fresh dialog.
        Ctx().CurrentLanguage = c.language;
        TFormatDlg dialog;
        // The captions hold letters outside ASCII, stored as UTF-8 in this source; fromLatin1
        // would turn each of them into several characters.
        EXPECT_EQ(dialog.Button2->text(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(dialog.Zero->text(), QString::fromUtf8(c.zero));
        EXPECT_EQ(dialog.Label4->text(), QString::fromUtf8(c.prefixLabel));
        // The start values of the digit counts.
        EXPECT_EQ(dialog.VK->Value(), 4);
        EXPECT_EQ(dialog.NK->Value(), 2);
        EXPECT_EQ(dialog.fStellen->Value(), 4);
    }
}

TEST_F(NumberFormatDlgTest, HelpButtonOpensItsTopic)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary path has no slash at its end, so one is added for the program folder.
    Ctx().ProgramFolder = dir.path() + u'/';
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("help")));
    // An empty file is enough, as only the address of the page is checked, not its contents.
    QFile page(dir.filePath(QStringLiteral("help/18030.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();

    QList<QUrl> opened;
    // Addresses are collected instead of being opened in a browser, and true reports success to
    // the caller.
    SetUrlOpenerForTesting([&](const QUrl& url) {
        opened << url;
        return true;
    });
    TFormatDlg dialog;
    // The window the person works in, which hears of the help button wherever the program's
    // route of help requests is installed.
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Qt sends this event to a window when its title bar's help button is pressed. sendEvent
    // delivers it before returning, so the list is complete on the next line.
    QEvent help(QEvent::EnterWhatsThisMode);
    QCoreApplication::sendEvent(&dialog, &help);
    // Taken out before the assertions: the function refers to a local list, and a failed ASSERT
    // leaves the test at once.
    SetUrlOpenerForTesting({});
    ASSERT_EQ(opened.size(), 1);
    // Only the end is compared, since the temporary folder has a different name on each run.
    EXPECT_TRUE(opened.front().toLocalFile().endsWith(QStringLiteral("help/18030.html")));
}

} // namespace
