/*
 * Drives the colour picker and its file of sixteen custom colours, Settings/Colors.dat, in a
 * temporary program folder. The first tests call the line writer and the loader directly; the
 * later ones run PickColor while a dialog responder plays the user, changing colours and then
 * returning OK or Cancel. The slots pass from the file into QColorDialog's static custom colours
 * and, after OK, back into the file. Those static colours outlive a dialog, so the tests check
 * what a pick loads as well as what it saves.
 */
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/ColorPicker.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike here.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole file. A short write counts as failure, and the data reaches the disk when the
// local QFile closes on return.
bool WriteAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

class ColorPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetContext();
        ASSERT_TRUE(dir.isValid());
        Ctx().ProgramFolder = dir.path() + u'/';
    }
    // Must name the same file PickColor derives from the program folder set in SetUp.
    QString DatPath() const { return dir.filePath(QStringLiteral("Settings/Colors.dat")); }

    QTemporaryDir dir;
};

TEST_F(ColorPickerTest, FileLinesAreSixteenLowerCaseHexValues)
{
    TCustomColors colors;
    colors.fill(ColorPickerEmptySlot);
    colors[0] = clRed;
    // A TColor holds blue, green, red from high to low byte. Clearly distinct bytes here, and
    // clRed giving 0000ff, show that the number is written as it stands, without swapping to RGB.
    colors[1] = 0x00ABCDEF;
    colors[2] = clBlack;
    const QStringList lines = CustomColorLines(colors);
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[0], QStringLiteral("ColorA=0000ff"));
    EXPECT_EQ(lines[1], QStringLiteral("ColorB=abcdef"));
    EXPECT_EQ(lines[2], QStringLiteral("ColorC=000000"));
    // An empty slot needs all eight digits; white, ffffff, is a colour of its own.
    EXPECT_EQ(lines[15], QStringLiteral("ColorP=ffffffff"));
}

TEST_F(ColorPickerTest, LoadTakesLinesInAnyOrderAndTreatsGapsAsEmpty)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Settings")));
    // Mixes line endings, letter case and a short value: "ff" loads as 0xFF. ColorA has no line,
    // and ColorE spells out the empty value; both load as empty.
    ASSERT_TRUE(WriteAll(DatPath(), "ColorC=ff\r\n"
                                    "colorb=00FF00\r\n"
                                    "ColorP=123456\n"
                                    "ColorQ=111111\r\n"     // no such slot
                                    "ColorD=nothex\r\n"     // unreadable: empty
                                    "garbage\r\n"
                                    "ColorE=ffffffff\r\n"));
    const TCustomColors colors = LoadCustomColors(DatPath());
    TCustomColors expected;
    expected.fill(ColorPickerEmptySlot);
    expected[1] = 0x00FF00;
    expected[2] = 0xFF;
    expected[15] = 0x123456;
    EXPECT_EQ(colors, expected);

    // A file that does not exist loads as sixteen empty slots.
    TCustomColors missing;
    missing.fill(ColorPickerEmptySlot);
    EXPECT_EQ(LoadCustomColors(dir.filePath(QStringLiteral("none.dat"))), missing);
}

TEST_F(ColorPickerTest, OkReturnsTheChoiceAndKeepsCustomColoursAcrossPicks)
{
    // First pick: no Settings folder yet. The user adds a custom colour and picks green.
    {
        TScopedDialogResponder responder;
        responder.Answer([](QDialog& d) {
            auto& dialog = dynamic_cast<QColorDialog&>(d);
            EXPECT_EQ(dialog.currentColor(), TColorToQColor(clNavy));
            // Empty slots appear white in the dialog, which has no empty state of its own.
            for (int slot = 0; slot < ColorPickerCustomCount; ++slot)
                EXPECT_EQ(QColorDialog::customColor(slot), QColor(Qt::white)) << slot;
            QColorDialog::setCustomColor(2, TColorToQColor(clBlue));
            dialog.setCurrentColor(TColorToQColor(clGreen));
            return mrOk;
        });
        EXPECT_EQ(PickColor(clNavy), clGreen);
    }
    const QByteArray written = ReadAll(DatPath());
    // Only slot C was changed, and clBlue is 0xFF0000. The others were shown white but not
    // touched, so they stay ffffffff instead of turning into ffffff.
    QByteArray expected;
    for (char slot = 'A'; slot <= 'P'; ++slot)
        expected += QByteArray("Color") + slot + (slot == 'C' ? "=ff0000" : "=ffffffff") + "\r\n";
    EXPECT_EQ(written, expected);

    // Second pick: the dialog shows the stored colour; a slot changed to white is a colour,
    // not an empty slot.
    {
        TScopedDialogResponder responder;
        responder.Answer([](QDialog&) {
            EXPECT_EQ(QColorDialog::customColor(2), TColorToQColor(clBlue));
            // Blue to white is a change, so this slot is stored as 0xFFFFFF, while slot 0, white
            // from the start, stays empty.
            QColorDialog::setCustomColor(2, QColor(Qt::white));
            QColorDialog::setCustomColor(15, TColorToQColor(0x123456));
            return mrOk;
        });
        EXPECT_EQ(PickColor(clRed), clRed);
    }
    const TCustomColors colors = LoadCustomColors(DatPath());
    EXPECT_EQ(colors[2], 0xFFFFFFu);
    EXPECT_EQ(colors[15], 0x123456u);
    EXPECT_EQ(colors[0], ColorPickerEmptySlot);
}

// Two instances' pickers open at once: the one that ends last keeps the slot the other saved
// meanwhile, and the other's changes to the slots it changed as well.
TEST_F(ColorPickerTest, APickKeepsTheSlotsAnotherInstanceSavedMeanwhile)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Settings")));
    ASSERT_TRUE(WriteAll(DatPath(), "ColorA=abcdef\r\nColorB=000001\r\n"));
    TScopedDialogResponder responder;
    // Runs while PickColor is waiting for its dialog, after it has loaded the slots and before it
    // saves them.
    responder.Answer([this](QDialog&) {
        TCustomColors read = LoadCustomColors(DatPath());
        TCustomColors other = read;
        other[1] = 0x0000FF;
        other[3] = 0x00FF00;
        EXPECT_TRUE(SaveCustomColors(DatPath(), read, other)); // the other instance
        QColorDialog::setCustomColor(2, TColorToQColor(clBlue));
        QColorDialog::setCustomColor(3, TColorToQColor(clRed));
        return mrOk;
    });
    PickColor(clNavy);
    const TCustomColors colors = LoadCustomColors(DatPath());
    EXPECT_EQ(colors[0], 0xABCDEFu);
    // This dialog still held 000001 for the slot; writing all its slots back would undo the other
    // save.
    EXPECT_EQ(colors[1], 0x0000FFu);
    EXPECT_EQ(colors[2], uint32_t(clBlue));
    // Both changed slot 3, green first and red second; the later save wins.
    EXPECT_EQ(colors[3], uint32_t(clRed));
    EXPECT_EQ(colors[4], ColorPickerEmptySlot);
}

TEST_F(ColorPickerTest, CancelReturnsTheOldColourAndLeavesTheFileUntouched)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Settings")));
    // The second line is no slot entry, so a rewrite from the sixteen slots would lose it and fail
    // the byte comparison.
    const QByteArray original = "ColorA=abcdef\r\n; kept as it is\r\n";
    ASSERT_TRUE(WriteAll(DatPath(), original));

    TScopedDialogResponder responder;
    responder.Answer([](QDialog& d) {
        EXPECT_EQ(QColorDialog::customColor(0), TColorToQColor(0xABCDEF));
        // Both a slot and the current colour change before Cancel, so each has to be discarded.
        QColorDialog::setCustomColor(1, TColorToQColor(clRed));
        dynamic_cast<QColorDialog&>(d).setCurrentColor(TColorToQColor(clGreen));
        return mrCancel;
    });
    EXPECT_EQ(PickColor(clYellow), clYellow);
    EXPECT_EQ(ReadAll(DatPath()), original);
}

TEST_F(ColorPickerTest, FailedWriteIsReportedInTheCurrentLanguage)
{
    struct Case {
        uint8_t language;
        const char* phrase;
    };
    // Each phrase occurs in the message of its language only as far as needed to tell the three
    // apart.
    const Case cases[] = {{0, "nicht"}, {1, "could not be saved"}, {2, "Impossible"}};
    // A file where the Settings folder should be: the folder cannot be made.
    ASSERT_TRUE(WriteAll(dir.filePath(QStringLiteral("Settings")), "x"));
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.language));
        Ctx().CurrentLanguage = c.language;
        TScopedDialogResponder dialogs;
        dialogs.Answer([](QDialog& d) {
            dynamic_cast<QColorDialog&>(d).setCurrentColor(TColorToQColor(clTeal));
            return mrOk;
        });
        TScopedMessageResponder messages;
        // The chosen colour is returned even though the slots could not be saved.
        EXPECT_EQ(PickColor(clWhite), clTeal);
        ASSERT_EQ(messages.Requests().size(), 1u);
        EXPECT_EQ(messages.Requests()[0].type, mtError);
        EXPECT_TRUE(messages.Requests()[0].text.contains(QLatin1String(c.phrase)))
            << messages.Requests()[0].text.toStdString();
        EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("Colors.dat")));
    }
}

} // namespace
