// The numeric and the text input of the front panel: what typing, Enter, the button, leaving
// the edit and hotkeys make of the value and how often it is announced; the range the numeric
// input keeps its values in; records and settings.

#include "EntryTestSupport.h"

#include "components/ComponentTestSupport.h"
#include "frontpanel/elements/entries/NumEingabe.h"
#include "frontpanel/elements/entries/StrEdit.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "widgets/SpeedButton.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cfloat>
#include <cstring>

namespace {

using NumericInputTest = EntryTest;
using TextInputTest = EntryTest;

// An element whose announcements are counted.
template <class T>
struct TCounted {
    // The element gets no parent widget, so this pointer is its sole owner.
    std::unique_ptr<T> e{NewElement<T>(nullptr)};
    int fired = 0;
    // The handler holds the address of this TCounted, so the object must stay where it was built;
    // a moved one would still count into the old place.
    TCounted() { e->OnSetWert = [this] { ++fired; }; }
};

} // namespace

TEST_F(NumericInputTest, TypedSequencesGiveTheValueShownBack)
{
    // Each case runs on a fresh input. A null `shown` skips only the comparison with a literal;
    // the check against ShownText still runs for it.
    const struct {
        const char* typed;
        double value;
        const char* shown;
    } cases[] = {
        {"3,5\r", 3.5, " 3,5"},
        {"3.5\r", 3.5, " 3,5"},
        {"-12e3\r", -12000, " -12000"},
        {"1,234567891\r", 1.234567891, " 1,2345679"},
        {"abc\r", 0, " 0"},
        {"\r", 0, " 0"},
        // Values the circuit cannot take are brought into the range of a double.
        {"inf\r", DBL_MAX, nullptr},
        {"-inf\r", -DBL_MAX, nullptr},
        {"nan\r", 0, " 0"},
        {"1e999\r", 0, " 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TCounted<TNumEingabe> in;
        // Starting from 9 makes the cases that end in 0 mean something: "abc", "nan", "1e999" and
        // a bare Enter must overwrite the old value, not leave it standing.
        in.e->Wert = 9;
        Type(in.e->Edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(in.e->Wert, c.value);
        if (c.shown) {
            EXPECT_EQ(in.e->EditText(), QString::fromLatin1(c.shown));
        }
        // Wert may hold more digits than the edit: after "1,234567891" it keeps all of them while
        // the text reads " 1,2345679". Formatting the full value again must give that same text.
        EXPECT_EQ(in.e->EditText(), TNumEingabe::ShownText(in.e->Wert)) << "the edit shows what Wert holds";
        // The count covers the whole sequence, so the keys before Enter announce nothing, and text
        // that is no number is still announced once.
        EXPECT_EQ(in.fired, 1);
        EXPECT_TRUE(in.e->Accepted);
        EXPECT_FALSE(in.e->Editing());
    }
}

TEST_F(NumericInputTest, FirstKeyStartsANewNumberShownInverseUntilAccepted)
{
    TCounted<TNumEingabe> in;
    in.e->ZeichenFarbe = 0x00FFFF;
    Type(in.e->Edit, QStringLiteral("12\r"));
    ASSERT_EQ(in.e->Wert, 12.0);
    EXPECT_EQ(in.e->Edit->Color(), in.e->HintergrundFarbe);

    // Both keys carry an empty text, which sets them apart from the "7" below: they must not count
    // as the first key of a new number.
    SendKey(in.e->Edit, QEvent::KeyPress, Qt::Key_Shift, QString());
    SendKey(in.e->Edit, QEvent::KeyPress, Qt::Key_Left, QString());
    EXPECT_EQ(in.e->EditText(), QStringLiteral(" 12")) << "modifiers and caret keys keep the value";
    Type(in.e->Edit, QStringLiteral("7"));
    EXPECT_EQ(in.e->EditText(), QStringLiteral("7")) << "the accepted text is cleared by the first key";
    EXPECT_TRUE(in.e->Editing());
    // Each of the 24 colour bits is flipped: 0xFFFFFF - 0x00FFFF = 0xFF0000.
    EXPECT_EQ(in.e->Edit->Color(), 0xFF0000) << "inverse of the text colour";
    EXPECT_EQ(in.e->Wert, 12.0) << "nothing reaches the value before it is accepted";
    Type(in.e->Edit, QStringLiteral("5"));
    EXPECT_EQ(in.e->EditText(), QStringLiteral("75")) << "later keys extend the number";
    // Still the one announcement from the Enter after "12"; the "7" and the "5" have added none.
    EXPECT_EQ(in.fired, 1);

    // Leaving the edit, a window losing the focus does not.
    QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // Only the reason of the focus event differs from what Leave sends below, so the input has to
    // look at the reason and not just at the loss of focus.
    QCoreApplication::sendEvent(in.e->Edit, &deactivated);
    EXPECT_EQ(in.fired, 1);
    Leave(in.e->Edit);
    EXPECT_EQ(in.e->Wert, 75.0);
    EXPECT_EQ(in.fired, 2);
    EXPECT_EQ(in.e->Edit->Color(), in.e->HintergrundFarbe);

    // Leaving has accepted " 75", so this key starts over; were the text kept, the button would
    // accept 758 and not 8.
    Type(in.e->Edit, QStringLiteral("8"));
    // No Leave comes before the click, so the third announcement is the button's own.
    in.e->AcceptButton->click();
    EXPECT_EQ(in.e->Wert, 8.0);
    EXPECT_EQ(in.fired, 3);
}

TEST_F(NumericInputTest, StartValueHotkeysAndWebAnnounceTwice)
{
    TCounted<TNumEingabe> in;
    in.e->Vorgabe = 2.5;
    std::vector<double> seen;
    // This replaces the counting handler of TCounted; `fired` stays at 0 here and `seen` records
    // the value at each announcement instead.
    in.e->OnSetWert = [&] { seen.push_back(in.e->Wert); };
    in.e->ApplyStartValue();
    EXPECT_EQ(seen, (std::vector<double>{2.5, 2.5})) << "the handler sees Wert already set";

    // Moves the value away from both 0 and 2.5, so that each hotkey below has something to change.
    // The announcement of this Enter is then dropped from `seen`.
    Type(in.e->Edit, QStringLiteral("9\r"));
    seen.clear();
    PressHotkey(*in.e, 0, 1);  // "= NUL"
    EXPECT_EQ(seen, (std::vector<double>{0, 0}));
    seen.clear();
    // The action number decides what happens, not the place of the hotkey: the fifth one resets
    // here because it was given action 2.
    PressHotkey(*in.e, 4, 2);  // "= RST"
    EXPECT_EQ(seen, (std::vector<double>{2.5, 2.5}));
    EXPECT_EQ(in.e->EditText(), QStringLiteral(" 2,5"));

    seen.clear();
    in.e->WebSubmit(QStringLiteral("-inf"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], -DBL_MAX);
    // The text holds eight significant digits, so the second pass reads 1.7976931e308 where
    // DBL_MAX is about 1.79769313e308. The shortened figure is the smaller one and still fits a
    // double.
    EXPECT_EQ(seen[1], -1.7976931e308) << "then as the edit shows it";
}

TEST_F(NumericInputTest, RecordRoundTripAndOlderBevel)
{
    auto a = std::unique_ptr<TNumEingabe>(NewElement<TNumEingabe>(nullptr));
    a->resize(120, 30);
    // -0.125 is exact in binary and short in decimal, so the stored bytes, the value read back and
    // the shown text can all be compared without rounding.
    a->Vorgabe = -0.125;
    a->ZeichenFarbe = 0x123456;
    a->SetHintergrundFarbe(0x654321);
    a->BevelWidth = 3;
    const QByteArray bytes = Streamed(*a);
    // Start value as 8 raw bytes, then the two colours as 4 raw bytes each, at the end.
    double stored = 0;
    // Counted from the end, the last 16 bytes are 8 for the start value and 8 for the colours.
    // Whatever precedes them may change in length without moving these offsets; a field appended
    // to the record would.
    std::memcpy(&stored, bytes.constData() + bytes.size() - 16, 8);
    EXPECT_EQ(stored, -0.125);
    int32_t colours[2];
    std::memcpy(colours, bytes.constData() + bytes.size() - 8, 8);
    // The background comes first and the text colour second; swapping them in the writer or the
    // reader alone would exchange the colours of stored projects.
    EXPECT_EQ(colours[0], 0x654321);
    EXPECT_EQ(colours[1], 0x123456);

    bool usedUp = false;
    auto b = ReadBack<TNumEingabe>(bytes, 44, &usedUp);
    EXPECT_TRUE(usedUp);
    EXPECT_EQ(b->size(), QSize(120, 30));
    EXPECT_EQ(b->Vorgabe, -0.125);
    EXPECT_EQ(b->ZeichenFarbe, 0x123456);
    EXPECT_EQ(b->HintergrundFarbe, 0x654321);
    EXPECT_EQ(b->Edit->Color(), 0x654321);
    EXPECT_EQ(b->EditText(), QStringLiteral(" -0,125"));
    EXPECT_EQ(b->BevelWidth, 3);
    // The same width of 3 is read as 3 at version 44 and as 2 at version 42. The record has to
    // lose its web fields as well, since the version given decides which layout is expected.
    EXPECT_EQ(ReadBack<TNumEingabe>(RecordBefore43(*a), 42)->BevelWidth, 2) << "older projects: one pixel narrower";

    // A stored start value that is no finite number is taken into the range.
    QByteArray odd = bytes;
    const double inf = std::numeric_limits<double>::infinity();
    std::memcpy(odd.data() + odd.size() - 16, &inf, 8);
    EXPECT_EQ(ReadBack<TNumEingabe>(odd)->Vorgabe, DBL_MAX);
}

TEST_F(NumericInputTest, SettingsAcceptInBothModes)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("s.EST")));
    TCounted<TNumEingabe> in;
    in.e->ElementName = QStringLiteral("NE1");
    Type(in.e->Edit, QStringLiteral("4,75\r"));
    in.e->SaveSettings(ini, QStringLiteral("P"));
    // The text of the edit is stored, with its leading blank and decimal comma, not a plain
    // number.
    EXPECT_EQ(ini.ReadString(QStringLiteral("P.NE1"), QStringLiteral("Value"), QString()), QStringLiteral(" 4,75"));

    TCounted<TNumEingabe> other;
    other.e->ElementName = QStringLiteral("NE1");
    Type(other.e->Edit, QStringLiteral("1\r"));
    Type(other.e->Edit, QStringLiteral("6"));  // typed, not accepted
    // Drops the announcement made by the "1", so that the counts below belong to LoadSettings
    // alone.
    other.fired = 0;
    EXPECT_TRUE(other.e->LoadSettings(ini, QStringLiteral("P"), true));
    // The file holds 4,75, but check mode leaves it aside and takes the pending 6.
    EXPECT_EQ(other.e->Wert, 6.0) << "check mode accepts the edit's text";
    EXPECT_EQ(other.fired, 1);
    EXPECT_TRUE(other.e->LoadSettings(ini, QStringLiteral("P"), false));
    EXPECT_EQ(other.e->Wert, 4.75);
    // One announcement from the check plus two from the real load, which announces twice as a
    // start value does.
    EXPECT_EQ(other.fired, 3);
    // No section "Q.NE1" was written, and check mode reports that as a failure too.
    EXPECT_FALSE(other.e->LoadSettings(ini, QStringLiteral("Q"), true));

    ini.WriteString(QStringLiteral("P.NE1"), QStringLiteral("Value"), QStringLiteral("-inf"));
    other.e->LoadSettings(ini, QStringLiteral("P"), false);
    // The value ends at the full limit here, while the second announcement of a web submission
    // carries the shortened figure.
    EXPECT_EQ(other.e->Wert, -DBL_MAX);
}

TEST_F(NumericInputTest, DialogReReadsTheStartValueEvenOnCancel)
{
    for (int result : {int(mrOk), int(mrCancel)}) {
        TCounted<TNumEingabe> in;
        in.e->Vorgabe = 1.234567891;
        in.e->ZeichenFarbe = 0x111111;
        TScopedDialogResponder responder;
        QStringList captions;
        responder.Answer([&](QDialog& d) {
            captions = RowCaptions(d);
            return result;
        });
        EXPECT_EQ(in.e->EditProperties(), result);
        // The dialog holds the start value as text, so 1.234567891 comes back with eight
        // significant digits. Cancel does not restore the digits lost.
        EXPECT_EQ(in.e->Vorgabe, 1.2345679);
        EXPECT_EQ(responder.Titles(), QStringList{QStringLiteral("Numerische Eingabe")});
        EXPECT_EQ(captions.mid(0, 3), (QStringList{"Farbe", "Hintergrund", "Vorgabe"}));
        EXPECT_EQ(captions.mid(4, 5), (QStringList{"Hotkey 1", "Hotkey 2", "Hotkey 3", "Hotkey 4", "Hotkey 5"}));
        // The slices above leave out the rows at index 3, 9 and 10; the total catches a row added
        // or lost there, and the message lists the captions.
        EXPECT_EQ(captions.size(), 11) << captions.join(u'|').toStdString();
    }
}

// In a run, a double-click on the edit of an input that may be set at run time opens its
// settings once, whichever way the dialog is closed.
TEST_F(NumericInputTest, ADoubleClickOnTheEditOpensTheSettingsOnce)
{
    const std::unique_ptr<TEntryField> inputs[] = {
        std::unique_ptr<TEntryField>(NewElement<TNumEingabe>(nullptr)),
        std::unique_ptr<TEntryField>(NewElement<TFP_Str_Edit>(nullptr))};
    for (const auto& input : inputs) {
        // Both results run on the same input, so the second double-click also shows that a closed
        // dialog does not keep the next one from opening.
        for (const int result : {int(mrOk), int(mrCancel)}) {
            SCOPED_TRACE(testing::Message() << input->ClassName() << ", result " << result);
            input->LaufzeitEinstellbar = true;
            // A new responder for each round starts its count at zero, so a dialog opened twice in
            // one round would show.
            TScopedDialogResponder dialogs;
            dialogs.Answer([result](QDialog&) { return result; });
            const QPointF at(2, 2);
            QMouseEvent click(QEvent::MouseButtonDblClick, at, input->Edit->mapToGlobal(at),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(input->Edit, &click);
            EXPECT_EQ(dialogs.Count(), 1);
        }
    }
}

TEST_F(TextInputTest, TypingEditsTheTextAsItStands)
{
    TCounted<TFP_Str_Edit> in;
    in.e->Vorgabe = QStringLiteral("Hallo");
    in.e->ApplyStartValue();
    EXPECT_EQ(in.e->Wert, QStringLiteral("Hallo"));
    EXPECT_EQ(in.fired, 2);

    in.fired = 0;
    // "Hallo" has five characters, so this puts the caret behind the last one and the typed text
    // is appended.
    in.e->Edit->SetCaretPos(6);
    Type(in.e->Edit, QStringLiteral(" Welt"));
    EXPECT_EQ(in.e->EditText(), QStringLiteral("Hallo Welt")) << "not cleared first";
    EXPECT_TRUE(in.e->Editing());
    EXPECT_EQ(in.e->Wert, QStringLiteral("Hallo"));
    Leave(in.e->Edit);
    EXPECT_EQ(in.e->Wert, QStringLiteral("Hallo Welt"));
    EXPECT_EQ(in.fired, 1) << "leaving accepts once";

    // The first key after an acceptance extends the text here, where the numeric input would have
    // cleared it.
    Type(in.e->Edit, QStringLiteral("!\r"));
    EXPECT_EQ(in.e->Wert, QStringLiteral("Hallo Welt!"));
    EXPECT_EQ(in.fired, 2);

    in.fired = 0;
    PressHotkey(*in.e, 1, 1);  // "= CLR"
    EXPECT_TRUE(in.e->Wert.isEmpty());
    EXPECT_TRUE(in.e->EditText().isEmpty());
    EXPECT_EQ(in.fired, 2);
    // Reset goes back to the start text, not to the "Hallo Welt!" that stood before the clearing.
    PressHotkey(*in.e, 2, 2);  // "= RST"
    EXPECT_EQ(in.e->Wert, QStringLiteral("Hallo"));

    // Characters that separate fields in a submitted form must arrive as part of the text.
    in.e->WebSubmit(QStringLiteral("a&b=c"));
    EXPECT_EQ(in.e->Wert, QStringLiteral("a&b=c"));
}

TEST_F(TextInputTest, SettingsHoldTheAcceptedTextAndRecordTheStartText)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("s.EST")));
    TCounted<TFP_Str_Edit> in;
    in.e->ElementName = QStringLiteral("$EDT1");
    Type(in.e->Edit, QStringLiteral("abc\r"));
    Type(in.e->Edit, QStringLiteral("d"));  // typed, not accepted
    in.e->SaveSettings(ini, QStringLiteral("P"));
    // The pending "d" is left out: this input stores Wert, while the edit already reads "abcd".
    EXPECT_EQ(ini.ReadString(QStringLiteral("P.$EDT1"), QStringLiteral("Value"), QString()), QStringLiteral("abc"));

    in.fired = 0;
    EXPECT_TRUE(in.e->LoadSettings(ini, QStringLiteral("P"), true));
    EXPECT_EQ(in.e->Wert, QStringLiteral("abcd")) << "check mode accepts the edit's text";
    EXPECT_EQ(in.fired, 1);
    EXPECT_TRUE(in.e->LoadSettings(ini, QStringLiteral("P"), false));
    // The check before has made "abcd" the value, so only the stored text can bring "abc" back.
    EXPECT_EQ(in.e->Wert, QStringLiteral("abc"));

    // Letters outside ASCII show that the record keeps the text's characters and not just its
    // length.
    in.e->Vorgabe = QStringLiteral("Größe: 3 m");
    in.e->resize(200, 25);
    in.e->ZeichenFarbe = 0x0000FF;
    in.e->BevelWidth = 1;
    const QByteArray bytes = Streamed(*in.e);
    bool usedUp = false;
    auto b = ReadBack<TFP_Str_Edit>(bytes, 44, &usedUp);
    EXPECT_TRUE(usedUp);
    EXPECT_EQ(b->Vorgabe, QStringLiteral("Größe: 3 m"));
    EXPECT_EQ(b->EditText(), QStringLiteral("Größe: 3 m"));
    EXPECT_EQ(b->size(), QSize(200, 25));
    EXPECT_EQ(b->ZeichenFarbe, 0x0000FF);
    EXPECT_TRUE(b->Wert.isEmpty()) << "the value is not stored";
    // The bevel of 1 loses its one pixel when read as an older record and ends at 0.
    EXPECT_EQ(ReadBack<TFP_Str_Edit>(RecordBefore43(*in.e), 42)->BevelWidth, 0);
}

TEST_F(TextInputTest, PublishedFormEscapesTheText)
{
    TCounted<TFP_Str_Edit> in;
    in.e->ElementName = QStringLiteral("$EDT1");
    in.e->QualifiedName = QStringLiteral("MainModul.Frontplatte.$EDT1");
    // The quotes matter as much as the angle brackets: the text is written inside a quoted
    // attribute, which a bare quote would end early.
    Type(in.e->Edit, QStringLiteral("<b>\"x\"</b>\r"));
    QStringList lines;
    in.e->WriteWebElement(lines);
    const QString page = lines.join(u'\n');
    EXPECT_TRUE(page.contains(QStringLiteral("type=\"text\" size=\"30\" maxlength=\"30\" Value=\"&lt;b&gt;&quot;x&quot;&lt;/b&gt;\">")))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("<input type=\"submit\" value=\"Absenden\">")));
    // Searches the whole page, so an unescaped copy of the text outside the Value attribute would
    // fail too.
    EXPECT_FALSE(page.contains(QStringLiteral("<b>")));

    // The snapshot: the picture with one area over the whole element that refreshes it.
    in.e->resize(160, 21);
    lines.clear();
    in.e->WriteWebSnapshot(lines);
    // An assertion that stops the test, because the checks below index up to the fourth line.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("<img src=\"/TempFiles/"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("usemap=\"#")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("<area shape=\"rect\" coords=\"0,0,160,21\"")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("Action=1")));
    EXPECT_EQ(lines[3], QStringLiteral("</map>"));
}
