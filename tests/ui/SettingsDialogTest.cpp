// The generic settings dialog answered by the dialog responder: rows bound to local
// variables, values set through the row controls, OK or cancel, then the variables checked.

#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/Formats.h"
#include "ui/Hotkey.h"
#include "ui/NumberFormatDlg.h"
#include "ui/OwnerDrawButton.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/SyncDlg.h"
#include "ui/FrameDlg.h"
#include "ui/FieldRows.h"
#include "widgets/SpinEdit.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace {

// The n-th control of that class and name in the dialog (rows in the order they were added).
template <class T>
T* Control(QWidget& dlg, const char* name, int index = 0)
{
    const QList<T*> found = dlg.findChildren<T*>(QString::fromLatin1(name));
    // A missing control fails the test with its name and index, which says more than the null
    // pointer the caller then gets.
    if (index >= found.size()) {
        ADD_FAILURE() << "no control " << name << " #" << index;
        return nullptr;
    }
    return found[index];
}

// The responder hands over a plain QDialog. The cast is unchecked, so this is only for answers
// that belong to the settings dialog, not for those of its sub-dialogs.
TDefault_Dlg& Host(QDialog& d)
{
    return static_cast<TDefault_Dlg&>(d);
}

// The index counts bands as rows, in the order they were added.
TPropEditor* RowOf(QDialog& d, size_t index)
{
    return Host(d).PropScrollbox->Rows().at(index)->Editor;
}

// Fixture for tests that run the dialog for real. The context is shared by the whole process, so
// it is reset before and after each test; a language or runtime mode set by one test would
// otherwise reach the next.
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetContext();
        BuildTranslationTable();
        ASSERT_TRUE(m_folder.isValid());
        // The program folder is a temporary one that goes with the fixture, and its path is given
        // with the slash at the end.
        Ctx().ProgramFolder = m_folder.path() + u'/';
    }
    void TearDown() override
    {
        // The hooks a test installs may capture its local variables by reference. They must be
        // gone before another test destroys a dialog and calls them.
        SetPinPortDialogHooks({});
        ResetContext();
    }
    QTemporaryDir m_folder;
};

// --- Write-back of the simple row kinds ----------------------------------------------------

constexpr double kDay = 45123.0;
// 13:14:15 is 47655 seconds into the day. TVars adds a date and 0.4 seconds, so a row that rebuilt
// an untouched time from its spins would be noticed. Setting the minutes to 30 gives 48615 /
// 86400, without the date and the milliseconds.
constexpr double kSeconds131415 = 13 * 3600 + 14 * 60 + 15;

// One variable for each kind of row, with start values that differ from what the edits set. A
// default object is both the starting point of a run and the base of its expected result.
struct TVars {
    int32_t Color = clRed;
    int32_t ComboIndex = 1;
    int32_t ImageIndex = 0;
    QString EditComboText = QStringLiteral("beta");
    QString Text = QStringLiteral("old text");
    QStringList Lines{QStringLiteral("one"), QStringLiteral("two")};
    bool Checked = false;
    QString FileName = QStringLiteral("/data/in.txt");
    QString SaveFileName = QStringLiteral("/data/out.txt");
    int32_t SpinValue = 5;
    QString RangeMin = QStringLiteral("0");
    QString RangeMax = QStringLiteral("10");
    // A date, 13:14:15 and 400 ms.
    double Time = kDay + (kSeconds131415 + 0.4) / 86400.0;
    // Italic is on from the start so that the style row can be seen to load a style and to switch
    // one off.
    QFont Font = [] {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSize(10);
        f.setItalic(true);
        return f;
    }();
    THotkey Hotkey = [] {
        THotkey h;
        h.Key = 'A';
        h.ShiftState = hsCtrl;
        h.Action = 1;
        return h;
    }();
};

// Turns the whole set into one text, so a single comparison also catches a row that changed a
// variable other than its own, and a failure prints both states. Seventeen digits tell any two
// different doubles apart.
QString Dump(const TVars& v)
{
    return QStringList{
        QString::number(v.Color, 16), QString::number(v.ComboIndex), QString::number(v.ImageIndex),
        v.EditComboText, v.Text, v.Lines.join(u'|'), QString::number(v.Checked), v.FileName,
        v.SaveFileName, QString::number(v.SpinValue), v.RangeMin, v.RangeMax,
        QString::number(v.Time, 'g', 17), v.Font.family(), QString::number(v.Font.pointSize()),
        QStringLiteral("b%1i%2u%3s%4").arg(v.Font.bold()).arg(v.Font.italic()).arg(v.Font.underline()).arg(v.Font.strikeOut()),
        QStringLiteral("key %1 shift %2 action %3").arg(v.Hotkey.Key).arg(v.Hotkey.ShiftState).arg(v.Hotkey.Action),
    }.join(QStringLiteral("; "));
}

const QStringList kAbc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
const QStringList kActions{QStringLiteral("Drücken"), QStringLiteral("Umschalten")};

// One kind of row: how it is added, edited and expected to write back. Several tests share the
// table, so a new entry is also checked for focus on closing and for changes made meanwhile.
struct TWriteBackCase {
    const char* name;
    std::function<void(TDefault_Dlg&, TVars&)> add;
    std::function<void(QDialog&)> edit;     // what the user does
    std::function<void(TVars&)> expect;     // how OK changes the variables
};

// Each expectation names only what changes against the defaults in TVars. In the text case "Grün €
// Ω" comes back as "Grün € ?", because the code page has a place for the euro sign but none for
// the Greek letter.
const TWriteBackCase kWriteBackCases[] = {
    {"colour", [](TDefault_Dlg& d, TVars& v) { d.PropScrollbox->AddColorProp("Farbe", v.Color); },
     [](QDialog& d) { Control<TOrvinButton>(d, "ColorBtn")->SetColor(clBlue); },
     [](TVars& v) { v.Color = clBlue; }},
    {"combo", [](TDefault_Dlg& d, TVars& v) { d.PropScrollbox->AddComboProp("Liste", v.ComboIndex, kAbc, 80); },
     [](QDialog& d) { Control<QComboBox>(d, "Combo")->setCurrentIndex(2); },
     [](TVars& v) { v.ComboIndex = 2; }},
    {"image combo",
     [](TDefault_Dlg& d, TVars& v) {
         // Eight empty captions go with the meter bitmaps, so the entries differ by their picture
         // and the bound value is the index alone.
         d.PropScrollbox->AddImageComboProp("Typ", v.ImageIndex, QStringList(8, QString()), 50, d.MeterBitmaps);
     },
     [](QDialog& d) { Control<QComboBox>(d, "Combo")->setCurrentIndex(5); },
     [](TVars& v) { v.ImageIndex = 5; }},
    {"edit combo",
     [](TDefault_Dlg& d, TVars& v) {
         d.PropScrollbox->AddEditComboProp("Server", v.EditComboText, {QStringLiteral("alpha"), QStringLiteral("beta")}, 90);
     },
     [](QDialog& d) { Control<QComboBox>(d, "Combo")->setEditText(QStringLiteral("gamma")); },
     [](TVars& v) { v.EditComboText = QStringLiteral("gamma"); }},
    {"text goes through the 8-bit code page",
     [](TDefault_Dlg& d, TVars& v) { d.PropScrollbox->AddEditProp("Name", v.Text, 0, 120); },
     [](QDialog& d) { Control<QLineEdit>(d, "Edit")->setText(QString::fromUtf8("Grün € Ω")); },
     [](TVars& v) { v.Text = QString::fromUtf8("Grün € ?"); }},
    {"memo", [](TDefault_Dlg& d, TVars& v) { d.PropScrollbox->AddMemoProp("Text", v.Lines, 120, 60); },
     [](QDialog& d) {
         auto* memo = Control<QPlainTextEdit>(d, "Memo");
         // Selecting everything first makes the insertion replace the old lines. The text ends in
         // a break, which must not add an empty fourth line, while the empty line in the middle is
         // kept.
         memo->selectAll();
         memo->insertPlainText(QStringLiteral("x\n\ny\n"));
     },
     [](TVars& v) { v.Lines = QStringList{QStringLiteral("x"), QString(), QStringLiteral("y")}; }},
    {"check", [](TDefault_Dlg& d, TVars& v) { d.PropScrollbox->AddCheckProp("Aktiv", v.Checked); },
     [](QDialog& d) { Control<QCheckBox>(d, "Check")->setChecked(true); },
     [](TVars& v) { v.Checked = true; }},
    {"file",
     [](TDefault_Dlg& d, TVars& v) {
         d.PropScrollbox->AddFileProp("Datei", v.FileName, 255, 150, QStringLiteral("Text|*.txt"), QStringLiteral("txt"));
     },
     [](QDialog& d) { Control<TFileEdit>(d, "FileEdit")->SetText(QStringLiteral("/data/other.txt")); },
     [](TVars& v) { v.FileName = QStringLiteral("/data/other.txt"); }},
    {"save file",
     [](TDefault_Dlg& d, TVars& v) {
         d.PropScrollbox->AddSaveFileProp("Ziel", v.SaveFileName, 255, 150, QString(), QString());
     },
     [](QDialog& d) { Control<TFileEdit>(d, "FileEdit")->SetText(QStringLiteral("/data/new.csv")); },
     [](TVars& v) { v.SaveFileName = QStringLiteral("/data/new.csv"); }},
    {"spin", [](TDefault_Dlg& d, TVars& v) { d.PropScrollbox->AddSpinProp("Anzahl", v.SpinValue, 0, 10, 64); },
     [](QDialog& d) { Control<TWLXSpinEdit>(d, "Spin")->SetValue(7); },
     [](TVars& v) { v.SpinValue = 7; }},
    {"range",
     [](TDefault_Dlg& d, TVars& v) { d.PropScrollbox->AddRangeProp("Bereich", v.RangeMin, v.RangeMax, 0); },
     [](QDialog& d) {
         Control<QLineEdit>(d, "MinEdit")->setText(QStringLiteral("-5"));
         Control<QLineEdit>(d, "MaxEdit")->setText(QStringLiteral("5,5"));
     },
     [](TVars& v) {
         v.RangeMin = QStringLiteral("-5");
         v.RangeMax = QStringLiteral("5,5");
     }},
    {"day time edited", [](TDefault_Dlg& d, TVars& v) { d.PropScrollbox->AddDayTimeProp("Zeit", v.Time); },
     [](QDialog& d) { Control<TWLXSpinEdit>(d, "MinuteSpin")->SetValue(30); },
     [](TVars& v) { v.Time = (13 * 3600 + 30 * 60 + 15) / 86400.0; }},
    {"day time untouched keeps its date and milliseconds",
     [](TDefault_Dlg& d, TVars& v) { d.PropScrollbox->AddDayTimeProp("Zeit", v.Time); },
     [](QDialog&) {},
     [](TVars&) {}},
    {"font name and size",
     [](TDefault_Dlg& d, TVars& v) { d.PropScrollbox->AddFontNameProp("Schriftart", v.Font); },
     [](QDialog& d) {
         auto* fonts = Control<QComboBox>(d, "FontCombo");
         // The family is compared before it is changed: a font list that was still empty would
         // make the selection below pick nothing.
         ASSERT_EQ(fonts->currentText(), QStringLiteral("DejaVu Sans")); // filled when shown
         fonts->setCurrentIndex(fonts->findText(QStringLiteral("DejaVu Serif")));
         // The size is typed and not picked, so it reaches the row as text.
         Control<QComboBox>(d, "SizeCombo")->setEditText(QStringLiteral("14"));
     },
     [](TVars& v) {
         v.Font.setFamily(QStringLiteral("DejaVu Serif"));
         v.Font.setPointSize(14);
     }},
    {"font style",
     [](TDefault_Dlg& d, TVars& v) { d.PropScrollbox->AddFontStyleProp("Stil", v.Font); },
     [](QDialog& d) {
         // The loaded state is checked before the edit; otherwise switching italic off would prove
         // nothing if the button had never been on.
         EXPECT_TRUE(Control<QToolButton>(d, "ItalicBtn")->isChecked());
         Control<QToolButton>(d, "BoldBtn")->setChecked(true);
         Control<QToolButton>(d, "ItalicBtn")->setChecked(false);
         Control<QToolButton>(d, "UnderBtn")->setChecked(true);
     },
     [](TVars& v) {
         v.Font.setBold(true);
         v.Font.setItalic(false);
         v.Font.setUnderline(true);
     }},
    {"hotkey",
     [](TDefault_Dlg& d, TVars& v) { d.PropScrollbox->AddHotkeyProp("Hotkey", v.Hotkey, &kActions); },
     [](QDialog& d) {
         auto* keys = Control<QComboBox>(d, "KeyCombo");
         // The key list has one entry per known key, and KeyToHotkeyIndex gives the place of a key
         // in it. The edit goes through that function, so the test does not depend on the order of
         // the list.
         EXPECT_EQ(keys->count(), HotkeyKeyCount);
         EXPECT_EQ(keys->currentIndex(), KeyToHotkeyIndex('A'));
         EXPECT_TRUE(Control<QToolButton>(d, "CtrlBtn")->isChecked());
         EXPECT_EQ(Control<QComboBox>(d, "ActionCombo")->currentIndex(), 1);
         keys->setCurrentIndex(KeyToHotkeyIndex('7'));
         Control<QToolButton>(d, "CtrlBtn")->setChecked(false);
         Control<QToolButton>(d, "ShiftBtn")->setChecked(true);
         Control<QToolButton>(d, "AltBtn")->setChecked(true);
         Control<QComboBox>(d, "ActionCombo")->setCurrentIndex(0);
     },
     [](TVars& v) {
         v.Hotkey.Key = '7';
         // The three toggles end up as one set of flags: Ctrl was on at the start and is cleared,
         // Shift and Alt are added.
         v.Hotkey.ShiftState = hsShift | hsAlt;
         v.Hotkey.Action = 0;
     }},
    {"hotkey without action names shows no action list",
     [](TDefault_Dlg& d, TVars& v) { d.PropScrollbox->AddHotkeyProp("Hotkey", v.Hotkey); },
     [](QDialog& d) {
         EXPECT_TRUE(Control<QComboBox>(d, "ActionCombo")->isHidden());
         Control<QComboBox>(d, "KeyCombo")->setCurrentIndex(KeyToHotkeyIndex('B'));
     },
     [](TVars& v) {
         v.Hotkey.Key = 'B';
         // With no list of actions there is none to choose, and writing the row back stores -1 in
         // place of the old action 1.
         v.Hotkey.Action = -1;
     }},
};

TEST_F(SettingsDialogTest, RowsWriteBackOnOkAndKeepTheVariablesOnCancel)
{
    for (const TWriteBackCase& c : kWriteBackCases) {
        SCOPED_TRACE(c.name);
        // The same edit is made twice, once confirmed and once cancelled, so each case proves both
        // that it writes and that it waits for OK.
        for (const int answer : {mrOk, mrCancel}) {
            TVars vars;
            // The shared dialog comes back empty on each pass because closing it frees its rows;
            // the variables of the pass before are gone by then.
            TDefault_Dlg& dlg = Default_Dlg();
            dlg.setWindowTitle(QStringLiteral("Test"));
            c.add(dlg, vars);
            TScopedDialogResponder responder;
            // Execute runs this answer while the dialog stands, and the value returned closes it.
            // The answer must therefore be queued before Execute is called.
            responder.Answer([&](QDialog& d) {
                c.edit(d);
                return answer;
            });
            EXPECT_EQ(dlg.Execute(), answer);
            EXPECT_EQ(responder.Count(), 1);

            // On cancel the expected set keeps its defaults, so a single row written early would
            // show up in the comparison.
            TVars expected;
            if (answer == mrOk)
                c.expect(expected);
            EXPECT_EQ(Dump(vars), Dump(expected)) << (answer == mrOk ? "OK" : "cancel");
        }
    }
}

// The controls of the rows that take the focus, in a shown dialog.
QList<QWidget*> RowControlsTakingFocus(TDefault_Dlg& d)
{
    // Collected in row order, so the caller's n-th control is the same one on each new dialog with
    // the same rows. The test on Qt::TabFocus also takes in the strong and wheel policies, which
    // contain that bit.
    QList<QWidget*> out;
    for (const auto& row : d.PropScrollbox->Rows())
        for (QWidget* w : row->Editor->findChildren<QWidget*>())
            // A control whose focus goes to another (an editable list's line) is that one.
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(&d) && !w->focusProxy())
                out << w;
    return out;
}

// Shows the dialog as the active window with the focus on its n-th focusable control; false
// when it has no such control.
bool FocusRowControl(TDefault_Dlg& d, qsizetype n)
{
    d.show();
    // QApplication::focusWidget reports a widget only in the active window, so the dialog is
    // activated before the focus is set.
    QApplication::setActiveWindow(&d);
    const QList<QWidget*> controls = RowControlsTakingFocus(d);
    // Running past the last control is the normal end of the caller's loop, not a failure.
    if (n >= controls.size())
        return false;
    controls[n]->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), controls[n]);
    return true;
}

// The application's focus signal runs on no editor being destroyed (the sanitizers stop a
// handler that does): the dialog is closed or destroyed with the focus on each control of each
// kind of row.
TEST_F(SettingsDialogTest, ADialogGoesWithTheFocusOnAnyOfItsEditors)
{
    for (const TWriteBackCase& c : kWriteBackCases) {
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (destroy ? ", destroyed" : ", closed"));
            // The number of controls is not known beforehand. Each pass builds a new dialog, puts
            // the focus one control further and stops at the first n with no control.
            for (qsizetype n = 0;; ++n) {
                // Declared before the dialog and therefore destroyed after it, so the rows do not
                // outlast the variables they are bound to.
                TVars vars;
                auto dlg = std::make_unique<TDefault_Dlg>();
                c.add(*dlg, vars);
                // The show and close handlers are called directly, since Execute would enter the
                // modal loop and need an answer.
                dlg->FormShow();
                if (!FocusRowControl(*dlg, n)) {
                    // The loop ends at n = 0 when a row has nothing to focus; such a case would
                    // pass without having tested anything.
                    EXPECT_GT(n, 0) << "no control of the row takes the focus";
                    break;
                }
                if (destroy) {
                    dlg.reset();
                } else {
                    // Closing frees the rows while one of their controls still holds the focus,
                    // which makes the focus signal run in the middle of the deletion.
                    dlg->FormClose();
                    EXPECT_TRUE(dlg->PropScrollbox->Rows().empty());
                }
            }
        }
    }
}

// A settings dialog asked for while the shared one stands (a double-click that reaches an
// element while a dialog's loop runs) is another dialog: the standing one keeps its rows, its
// focused editor and its write-back. The standing dialog opened again from within returns
// cancel and keeps its own rows.
TEST_F(SettingsDialogTest, ADialogAskedForWhileOneStandsLeavesTheStandingOneAlone)
{
    TVars outer;
    bool innerChecked = false;
    bool nestedChecked = false;
    // This first call hands out the shared dialog. As it is not standing yet, rows are added to it
    // in the usual way.
    TDefault_Dlg& first = Default_Dlg(QStringLiteral("Erster"), 0);
    first.PropScrollbox->AddColorProp("Farbe", outer.Color);
    TScopedDialogResponder responder;
    // Answers are used up in the order the dialogs open, so this one serves the outer dialog and
    // the one queued after it serves the dialog opened from inside.
    responder.Answer([&](QDialog& d) {
        EXPECT_EQ(&d, &first);
        EXPECT_TRUE(FocusRowControl(first, 0));
        QWidget* focused = QApplication::focusWidget();

        // The shared dialog stands at this moment, so the same call must now give another object.
        // Reusing the first would free the row that has the focus.
        TDefault_Dlg& second = Default_Dlg(QStringLiteral("Zweiter"), 0);
        EXPECT_NE(&second, &first);
        second.PropScrollbox->AddCheckProp("Aktiv", innerChecked);
        EXPECT_EQ(second.Execute(), mrOk);

        first.PropScrollbox->AddCheckProp("Aktiv", nestedChecked);
        // Opening the standing dialog again returns cancel without using an answer, so the count
        // stays at 2. The check box row added for it is dropped, which the size of 1 below
        // confirms.
        EXPECT_EQ(first.Execute(), mrCancel);

        EXPECT_EQ(first.windowTitle(), QStringLiteral("Erster"));
        EXPECT_EQ(first.PropScrollbox->Rows().size(), 1u);
        EXPECT_EQ(QApplication::focusWidget(), focused);
        // The outer row is edited only after both inner attempts, which shows that it is still
        // bound to its variable and writes on OK.
        Control<TOrvinButton>(d, "ColorBtn")->SetColor(clBlue);
        return mrOk;
    });
    responder.Answer([&](QDialog& d) {
        Control<QCheckBox>(d, "Check")->setChecked(true);
        return mrOk;
    });
    EXPECT_EQ(first.Execute(), mrOk);
    EXPECT_EQ(responder.Count(), 2);
    EXPECT_EQ(outer.Color, clBlue);
    EXPECT_TRUE(innerChecked);
    EXPECT_FALSE(nestedChecked);
    // With nothing standing any more, the call hands out the first dialog again.
    EXPECT_EQ(&Default_Dlg(), &first);
    first.hide();
}

// A run steps while the dialog stands and may change what a row is bound to (a web submit, a
// settings file): OK writes back only the rows the person changed, so the run's values stay.
TEST_F(SettingsDialogTest, AnUntouchedRowLeavesWhatChangedMeanwhile)
{
    for (const TWriteBackCase& c : kWriteBackCases) {
        SCOPED_TRACE(c.name);
        TVars vars;
        TDefault_Dlg& dlg = Default_Dlg();
        c.add(dlg, vars);
        TScopedDialogResponder responder;
        responder.Answer([&](QDialog&) {
            // The variable changes but the control is left alone. A row that wrote its shown value
            // on each OK would put the old value back over this one.
            c.expect(vars);  // the run's change, while the dialog stands
            return int(mrOk);
        });
        EXPECT_EQ(dlg.Execute(), mrOk);
        TVars expected;
        c.expect(expected);
        EXPECT_EQ(Dump(vars), Dump(expected));
    }
}

// The rows of a field list take only what the person changed: a member the run changed
// meanwhile stays, and a number left as shown keeps the exact value behind its text.
TEST_F(SettingsDialogTest, FieldRowsTakeOnlyWhatThePersonChanged)
{
    // A third has no exact decimal text, so reading the shown text back would give a slightly
    // different number; the exact comparison at the end would notice.
    Extended low = 1.0L / 3, high = 2, gain = 1.5;
    int32_t count = 4;
    bool on = false;
    TSettingsFields fields;
    fields.Add(low).Range(QStringLiteral("Bereich"));
    // Added without a row kind of its own, this field is the upper end of the range row started
    // just before, and the maximum edit below belongs to it.
    fields.Add(high);
    fields.Add(gain).Edit(QStringLiteral("Faktor"));
    fields.Add(count).Spin(QStringLiteral("Anzahl"), 0, 10);
    fields.Add(on).Check(QStringLiteral("Ein"));
    TFieldRows rows(fields);
    TDefault_Dlg& dlg = Default_Dlg();
    rows.AddTo(*dlg.PropScrollbox);
    TScopedDialogResponder responder;
    responder.Answer([&](QDialog& d) {
        // Three of the five fields change behind the dialog. Within the range row one end is
        // edited by the person and the other by nobody, so the row must decide for each edit
        // separately.
        gain = 7;   // the run's changes
        count = 9;
        on = true;
        Control<QLineEdit>(d, "MaxEdit")->setText(QStringLiteral("5"));  // the person's
        return int(mrOk);
    });
    EXPECT_EQ(dlg.Execute(), mrOk);
    // Take carries the edited rows over into the fields, so it comes after the dialog was closed
    // with OK.
    rows.Take();
    EXPECT_EQ(low, 1.0L / 3);
    EXPECT_EQ(high, 5);
    EXPECT_EQ(gain, 7);
    EXPECT_EQ(count, 9);
    EXPECT_TRUE(on);
}

// --- Mends: nothing selected, unusable font size, untouched spin values ----------------

TEST_F(SettingsDialogTest, ComboWithoutSelectionKeepsTheOldValue)
{
    // In the cases with an initial 7 or -1 the list has only entries 0 to 2. Such a value must
    // survive OK, and so must the old one when the selection is cleared; only a chosen entry
    // replaces it, such as 7 becoming 2.
    struct TCase {
        const char* name;
        QStringList items;
        int32_t initial;
        int pick; // -2: leave alone, -1: clear the selection, else the item chosen
        int32_t expected;
    } const cases[] = {
        {"empty list", {}, 3, -2, 3},
        {"initial value out of range", kAbc, 7, -2, 7},
        {"initial value negative", kAbc, -1, -2, -1},
        {"selection cleared", kAbc, 1, -1, 1},
        {"out of range, then chosen", kAbc, 7, 2, 2},
        {"in range, untouched", kAbc, 2, -2, 2},
    };
    // Both kinds of list bind an index and must follow the same rule, so they share the table.
    for (const bool image : {false, true}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(image ? "image combo: " : "combo: ") + c.name);
            int32_t value = c.initial;
            TDefault_Dlg& dlg = Default_Dlg();
            if (image)
                dlg.PropScrollbox->AddImageComboProp("Typ", value, c.items, 50, dlg.MeterBitmaps);
            else
                dlg.PropScrollbox->AddComboProp("Liste", value, c.items, 80);
            TScopedDialogResponder responder;
            responder.Answer([&](QDialog& d) {
                auto* combo = Control<QComboBox>(d, "Combo");
                // An index the list does not have must not be shown as some other entry, or the
                // person would read a choice that was not stored.
                if (c.pick == -2 && (c.initial < 0 || c.initial >= c.items.size())) {
                    EXPECT_EQ(combo->currentIndex(), -1); // shows no selection
                }
                if (c.pick != -2)
                    combo->setCurrentIndex(c.pick);
                return mrOk;
            });
            dlg.Execute();
            EXPECT_EQ(value, c.expected);
        }
    }
}

TEST_F(SettingsDialogTest, FontRowWithoutUsableSizeOrNameKeepsTheOldOne)
{
    // Name and size are judged separately: with no font chosen the family stays, yet the typed
    // size 12 is still taken.
    struct TCase {
        const char* name;
        const char* sizeText;
        bool clearName;
        const char* expectedFamily;
        int expectedSize;
    } const cases[] = {
        {"empty size", "", false, "DejaVu Serif", 11},
        {"size not a number", "abc", false, "DejaVu Serif", 11},
        {"size zero", "0", false, "DejaVu Serif", 11},
        {"no font chosen", "12", true, "DejaVu Serif", 12},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPointSize(11);
        TDefault_Dlg& dlg = Default_Dlg();
        dlg.PropScrollbox->AddFontNameProp("Schriftart", font);
        TScopedDialogResponder responder;
        responder.Answer([&](QDialog& d) {
            auto* sizes = Control<QComboBox>(d, "SizeCombo");
            // The size list must start with the current size, otherwise an empty or unusable text
            // could not be told from one that was never loaded.
            EXPECT_EQ(sizes->currentText(), QStringLiteral("11"));
            sizes->setEditText(QString::fromLatin1(c.sizeText));
            if (c.clearName)
                Control<QComboBox>(d, "FontCombo")->setCurrentIndex(-1);
            return mrOk;
        });
        dlg.Execute();
        EXPECT_EQ(font.family(), QString::fromLatin1(c.expectedFamily));
        EXPECT_EQ(font.pointSize(), c.expectedSize);
    }
}

TEST_F(SettingsDialogTest, SpinValueOutsideItsRangeStaysUnlessTheUserEditsIt)
{
    // The range is 0 to 10. A stored 20 stays 20 when the row is left alone, though the spin would
    // not allow it to be entered; setting 3 replaces it. Values from 0 up are set, so -1 is free
    // to mean untouched.
    struct TCase {
        const char* name;
        int32_t initial;
        int setTo; // -1: untouched
        int32_t expected;
    } const cases[] = {
        {"above the maximum, untouched", 20, -1, 20},
        {"below the minimum, untouched", -3, -1, -3},
        {"above the maximum, edited", 20, 3, 3},
        {"in range, untouched", 4, -1, 4},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t inertia = c.initial;
        TDefault_Dlg& dlg = Default_Dlg();
        dlg.PropScrollbox->AddSpinProp(QString::fromUtf8("Trägheit"), inertia, 0, 10, 64);
        TScopedDialogResponder responder;
        responder.Answer([&](QDialog& d) {
            if (c.setTo >= 0)
                Control<TWLXSpinEdit>(d, "Spin")->SetValue(c.setTo);
            return mrOk;
        });
        dlg.Execute();
        EXPECT_EQ(inertia, c.expected);
    }
}

// --- Rows that write at once ---------------------------------------------------------------

TEST_F(SettingsDialogTest, RowsWithTheirOwnDialogWriteAtOnceAndKeepItOnCancel)
{
    TFormat format;
    format.Options = TFormatOptions{TFormatOption::Fixed};
    format.Digits = 4;
    format.Decimals = 2;
    QString sync = QStringLiteral("$0D");
    QString prefix = QStringLiteral("$02");
    QString suffix = QStringLiteral("$03");
    int32_t dialogValue = 0;
    // The form belongs to the test and the row only opens it; it is declared before the rows are
    // added and outlives the dialog's run.
    QDialog form;

    TDefault_Dlg& dlg = Default_Dlg();
    dlg.PropScrollbox->AddFormatProp("Format", format);
    dlg.PropScrollbox->AddSyncProp("Synchron", sync);
    dlg.PropScrollbox->AddFrameProp("Rahmen", prefix, suffix);
    dlg.PropScrollbox->AddDialogProp("Bytes", dialogValue, form);

    TScopedDialogResponder responder;
    QStringList labels;
    // Each click opens a sub-dialog and returns after it has closed, so the answers queued below
    // are used up from within this one, in the order of the rows.
    responder.Answer([&](QDialog& d) {
        for (size_t i = 0; i < 4; ++i) {
            TPropEditor* row = RowOf(d, i);
            EXPECT_FALSE(row->ChangeBtn->isHidden());
            if (i == 3) {
                // The value label reacts like the "..." button.
                auto* label = row->findChild<QLabel*>(QStringLiteral("ValueLabel"));
                // A QLabel has no click method, so the press and the release are sent as events.
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2),
                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(label, &press);
                QCoreApplication::sendEvent(label, &release);
            } else {
                row->ChangeBtn->click();
            }
            // Read directly after the click, while the settings dialog still stands, to show that
            // the label follows the change at once.
            labels << row->findChild<QLabel*>(QStringLiteral("ValueLabel"))->text();
        }
        // The outer dialog is cancelled on purpose: the values checked below can only come from
        // rows that wrote when their own dialog was confirmed.
        return mrCancel;
    });
    responder.Answer([](QDialog& d) {
        // The checked cast proves that the row opened the dialog meant for it and not just any
        // dialog that came next.
        auto* f = dynamic_cast<TFormatDlg*>(&d);
        EXPECT_TRUE(f);
        if (f) {
            f->HexBtn->setChecked(true);
            f->fStellen->SetValue(6);
        }
        return mrOk;
    });
    responder.Answer([](QDialog& d) {
        auto* s = dynamic_cast<TSync_Dlg*>(&d);
        EXPECT_TRUE(s);
        if (s)
            s->SynchronEdit->setText(QStringLiteral("\"OK\" 13"));
        return mrOk;
    });
    responder.Answer([](QDialog& d) {
        auto* f = dynamic_cast<TFrame_Dlg*>(&d);
        EXPECT_TRUE(f);
        if (f) {
            f->PrefixEdit->setText(QStringLiteral("$01"));
            f->SuffixEdit->setText(QStringLiteral("$0D $0A"));
        }
        return mrOk;
    });
    // A result of its own instead of OK or cancel shows that the dialog row stores what the form
    // returned.
    responder.AnswerResult(7);

    EXPECT_EQ(dlg.Execute(), mrCancel);
    // The settings dialog and one for each of the four rows make five. The check stops the test
    // here, because the comparisons below make no sense if a dialog did not open.
    ASSERT_EQ(responder.Count(), 5);
    // The first title belongs to the settings dialog. The others show that each row passes its own
    // caption on to the dialog it opens.
    EXPECT_EQ(responder.Titles().mid(1),
              (QStringList{QStringLiteral("Format"), QStringLiteral("Synchron"), QStringLiteral("Rahmen"),
                           QStringLiteral("Bytes")}));

    EXPECT_TRUE(format.Options.Contains(TFormatOption::Hexadecimal));
    EXPECT_EQ(format.Digits, 6);
    EXPECT_EQ(sync, QStringLiteral("\"OK\" 13"));
    EXPECT_EQ(prefix, QStringLiteral("$01"));
    EXPECT_EQ(suffix, QStringLiteral("$0D $0A"));
    EXPECT_EQ(dialogValue, 7);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Bytes"));
    // The frame row joins both texts with " // ", while the dialog row keeps its fixed text, since
    // its number would tell the person nothing.
    EXPECT_EQ(labels, (QStringList{FormatOptionName(format.Options), QStringLiteral("\"OK\" 13"),
                                   QStringLiteral("$01 // $0D $0A"),
                                   Translate(QStringLiteral("Bearbeiten")) + QStringLiteral("...")}));
}

TEST_F(SettingsDialogTest, CancelledSubDialogLeavesTheRowAlone)
{
    TFormat format;
    QString sync = QStringLiteral("$0D");
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.PropScrollbox->AddFormatProp("Format", format);
    dlg.PropScrollbox->AddSyncProp("Synchron", sync);
    TScopedDialogResponder responder;
    responder.Answer([&](QDialog& d) {
        RowOf(d, 0)->ChangeBtn->click();
        RowOf(d, 1)->ChangeBtn->click();
        // The roles are turned round here: the outer dialog is confirmed and the inner ones are
        // cancelled. OK must not bring back what was typed into a cancelled sub-dialog.
        return mrOk;
    });
    responder.Answer([](QDialog& d) {
        static_cast<TFormatDlg&>(d).UnformBtn->setChecked(true);
        return mrCancel;
    });
    responder.Answer([](QDialog& d) {
        static_cast<TSync_Dlg&>(d).SynchronEdit->setText(QStringLiteral("1 2"));
        return mrCancel;
    });
    dlg.Execute();
    // Nothing was set on the format, so Float is its default and not a value written by the row.
    EXPECT_EQ(format.Options, TFormatOptions{TFormatOption::Float});
    EXPECT_EQ(sync, QStringLiteral("$0D"));
}

TEST_F(SettingsDialogTest, ColourRowPicksIntoTheSwatchAndWritesOnlyOnOk)
{
    for (const int answer : {mrOk, mrCancel}) {
        int32_t color = clRed;
        TDefault_Dlg& dlg = Default_Dlg();
        dlg.PropScrollbox->AddColorProp("Farbe", color);
        TScopedDialogResponder responder;
        responder.Answer([&](QDialog& d) {
            auto* swatch = Control<TOrvinButton>(d, "ColorBtn");
            // The click opens the colour dialog and uses the second answer, so the swatch already
            // has the new colour on the next line while the variable is still red.
            swatch->Click();
            EXPECT_EQ(swatch->Color(), clLime);
            return answer;
        });
        responder.Answer([](QDialog& d) {
            // The property is set by name, which needs no knowledge of the dialog's class. Green
            // at 255 with no red and no blue is clLime.
            d.setProperty("currentColor", QColor(0, 255, 0));
            return mrOk;
        });
        dlg.Execute();
        EXPECT_EQ(responder.Count(), 2);
        EXPECT_EQ(color, answer == mrOk ? clLime : clRed);
    }
}

// --- The options tail ------------------------------------------------------------------------

TEST_F(SettingsDialogTest, OptionRowsOnlyWhenIdleAndNotCompiled)
{
    // The flags stand for a running simulation and for runtime mode. Either one alone is enough to
    // suppress the option rows.
    struct TCase {
        bool simRunning;
        bool runtimeMode;
        bool expectRows;
    } const cases[] = {
        {false, false, true},
        {true, false, false},
        {false, true, false},
        {true, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "running " << c.simRunning << ", runtime " << c.runtimeMode);
        Ctx().SimRunning = c.simRunning;
        Ctx().RuntimeMode = c.runtimeMode;
        int32_t delay = 3;
        QString label = QStringLiteral("T1");
        bool adjustable = false;
        TDefault_Dlg& dlg = Default_Dlg();
        dlg.PropScrollbox->AddSpinProp("Systemtakte", delay, 1, 100, 64);
        dlg.AddOptionRows(label, adjustable);
        // The options bring a band, a name row and a check box, so with the spin there are 4 rows;
        // suppressed, only the spin is left. An assertion is used because the answer below reads
        // rows 1 and 2.
        ASSERT_EQ(dlg.PropScrollbox->Rows().size(), c.expectRows ? 4u : 1u);
        TScopedDialogResponder responder;
        responder.Answer([&](QDialog& d) {
            if (c.expectRows) {
                EXPECT_EQ(RowOf(d, 1)->PropPanel->Caption(), Translate(QStringLiteral("Optionen")));
                EXPECT_EQ(RowOf(d, 2)->NameLabel->text(), Translate(QStringLiteral("Name")));
                EXPECT_EQ(Control<QLineEdit>(d, "Edit")->width(), 120);
                Control<QLineEdit>(d, "Edit")->setText(QStringLiteral("Takt"));
                Control<QCheckBox>(d, "Check")->setChecked(true);
            }
            return mrOk;
        });
        dlg.Execute();
        EXPECT_EQ(label, c.expectRows ? QStringLiteral("Takt") : QStringLiteral("T1"));
        // The box is ticked only where the rows exist, so the variable ends up equal to that
        // condition.
        EXPECT_EQ(adjustable, c.expectRows);
    }
}

// --- The dialog itself ---------------------------------------------------------------------

TEST_F(SettingsDialogTest, SizesItselfToItsRows)
{
    TDefault_Dlg dlg;
    const int screenHeight = dlg.screen()->geometry().height();
    // The dialog may take three quarters of the screen: on a screen 1080 high that is 1080 - 270 =
    // 810.
    const int maxHeight = screenHeight - screenHeight / 4;
    const int bar = std::max(18, dlg.style()->pixelMetric(QStyle::PM_ScrollBarExtent));

    // The same dialog is used for both counts. Closing it frees the 3 rows, so the second pass has
    // 40 and not 43.
    for (const int count : {3, 40}) {
        SCOPED_TRACE(count);
        std::vector<int32_t> values(size_t(count), 1);
        for (int32_t& v : values)
            dlg.PropScrollbox->AddSpinProp("Wert", v, 0, 10, 64);
        TScopedDialogResponder responder;
        responder.Answer([&](QDialog& d) {
            const int rowWidth = RowOf(d, 0)->width();
            // The dialog adds 47 pixels to its rows: 3 rows give 75 + 47 = 122. Forty give 1047,
            // which is over the limit of 810 on a screen 1080 high; the height is then held there
            // and the width grows by the scroll bar so that it covers no row.
            if (25 * count + 47 <= maxHeight) {
                EXPECT_EQ(d.width(), rowWidth);
                EXPECT_EQ(d.height(), 25 * count + 47);
            } else {
                EXPECT_EQ(d.height(), maxHeight);
                EXPECT_EQ(d.width(), rowWidth + bar);
            }
            return mrCancel;
        });
        dlg.Execute();
    }
}

TEST_F(SettingsDialogTest, ALongCaptionWidensTheDialogSoThatItShowsWhole)
{
    TDefault_Dlg dlg;
    const QString caption = QStringLiteral("Meilhaus ME-4680 Multifunktionskarte, Kanal 16");
    dlg.setWindowTitle(caption);
    int32_t v = 1;
    dlg.PropScrollbox->AddSpinProp("Wert", v, 0, 10, 64);
    TScopedDialogResponder responder;
    responder.Answer([&](QDialog& d) {
        // The caption is measured in bold with 100 pixels added for the rest of the title bar. The
        // width must also exceed that of the row, which proves that the caption decided it.
        QFont bold = d.font();
        bold.setBold(true);
        EXPECT_GE(d.width(), QFontMetrics(bold).horizontalAdvance(caption) + 100);
        EXPECT_GT(d.width(), RowOf(d, 0)->width());
        return mrCancel;
    });
    dlg.Execute();
}

// The hotkey rows' lists are filled as the dialog shows; the dialog then widens to them, so
// that the action list and the modifier toggles are not cut at its right edge.
TEST_F(SettingsDialogTest, TheDialogWidensToItsFilledHotkeyLists)
{
    const QStringList actions{QStringLiteral(" ---"), QStringLiteral("= TOGGLE"),
                              QStringLiteral("= Zustand wechseln und melden")};
    THotkey first, second;
    // The first row selects the longest action and the second keeps its default, so the fit is
    // checked with two different selections.
    first.Action = 2;
    TDefault_Dlg dlg;
    dlg.PropScrollbox->AddHotkeyProp("Hotkey 1", first, &actions);
    dlg.PropScrollbox->AddHotkeyProp("Hotkey 10", second, &actions);
    TScopedDialogResponder responder;
    responder.Answer([&](QDialog& d) {
        for (size_t i = 0; i < 2; ++i) {
            auto* row = static_cast<THotkeyPropEditor*>(RowOf(d, i));
            for (QWidget* w : {static_cast<QWidget*>(row->ShiftBtn), static_cast<QWidget*>(row->ActionCombo)}) {
                // The right edge is mapped into the dialog's coordinates, because a control's own
                // x counts from its parent and not from the dialog.
                const QPoint right = w->mapTo(&d, QPoint(w->width(), 0));
                EXPECT_LE(right.x(), d.width()) << i << " " << w->objectName().toStdString();
            }
        }
        return mrCancel;
    });
    dlg.Execute();
}

TEST_F(SettingsDialogTest, FoldingAGroupRefitsTheDialog)
{
    int32_t a = 1, b = 2, c = 3;
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.PropScrollbox->AddCaptionProp("Gruppe 1");
    dlg.PropScrollbox->AddSpinProp("A", a, 0, 10, 64);
    dlg.PropScrollbox->AddSpinProp("B", b, 0, 10, 64);
    dlg.PropScrollbox->AddCaptionProp("Gruppe 2");
    dlg.PropScrollbox->AddSpinProp("C", c, 0, 10, 64);
    TScopedDialogResponder responder;
    responder.Answer([&](QDialog& d) {
        // Two bands, three rows and the 47 extra pixels make 154. Folding the first group takes
        // away its two rows of 25, which leaves 104 without the dialog being opened again.
        EXPECT_EQ(d.height(), 16 + 25 + 25 + 16 + 25 + 47);
        RowOf(d, 0)->PropPanel->OnClick();
        EXPECT_EQ(d.height(), 16 + 16 + 25 + 47);
        return mrOk;
    });
    dlg.Execute();
}

TEST_F(SettingsDialogTest, CaptionCarriageReturnBecomesABlank)
{
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.setWindowTitle(QStringLiteral("Zeile 1\r\nZeile 2\r\n"));
    TScopedDialogResponder responder;
    responder.AnswerResult(mrCancel);
    dlg.Execute();
    // The carriage return between the two lines becomes a blank and its line feed stays, while the
    // pair at the end comes through as it was.
    EXPECT_EQ(responder.Titles().value(0), QStringLiteral("Zeile 1 \nZeile 2\r\n"));
}

TEST_F(SettingsDialogTest, HelpButtonOnlyWithHelpContextAndNotCompiled)
{
    // The button needs a help context other than 0 and runtime mode switched off. The last case
    // has the context but runs in runtime mode, so it shows no button.
    struct TCase {
        int helpContext;
        bool runtimeMode;
        bool expectHelp;
    } const cases[] = {{18035, false, true}, {0, false, false}, {18035, true, false}};
    for (const TCase& c : cases) {
        Ctx().RuntimeMode = c.runtimeMode;
        TDefault_Dlg& dlg = Default_Dlg();
        dlg.HelpContext = c.helpContext;
        TScopedDialogResponder responder;
        bool help = false;
        responder.Answer([&](QDialog& d) {
            // The window flag is read while the dialog stands and judged after Execute has
            // returned.
            help = d.windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
            return mrCancel;
        });
        dlg.Execute();
        EXPECT_EQ(help, c.expectHelp) << c.helpContext << " " << c.runtimeMode;
    }
}

TEST_F(SettingsDialogTest, NextUseStartsEmptyWithHiddenPinButton)
{
    QString shownCaption;
    int cleared = 0;
    // The first hook gets the dialog's title when the pin button is clicked. The second counts the
    // clean-up, which belongs to the dialog's destruction and not to its closing.
    SetPinPortDialogHooks({[&](const QString& caption) { shownCaption = caption; }, [&] { ++cleared; }});

    int32_t v = 1;
    QPointer<QWidget> row;
    {
        TDefault_Dlg dlg;
        dlg.setWindowTitle(QStringLiteral("Karte 1"));
        // The button has to be shown by hand, which lets the check after Execute prove that
        // closing hides it again.
        dlg.PinBtn->show();
        dlg.PropScrollbox->AddSpinProp("Wert", v, 0, 10, 64);
        row = dlg.PropScrollbox->Rows().front()->Editor;
        TScopedDialogResponder responder;
        responder.Answer([&](QDialog& d) {
            Control<QToolButton>(d, "PinBtn")->click();
            return mrOk;
        });
        dlg.Execute();
        EXPECT_EQ(shownCaption, QStringLiteral("Karte 1"));
        // The row is gone although the dialog object still lives, so a second use starts with an
        // empty sheet.
        EXPECT_TRUE(row.isNull()); // rows freed on close
        EXPECT_TRUE(dlg.PropScrollbox->Rows().empty());
        EXPECT_EQ(dlg.PropScrollbox->TotalHeight, 0);
        EXPECT_TRUE(dlg.PinBtn->isHidden());
        EXPECT_EQ(cleared, 0);
    }
    EXPECT_EQ(cleared, 1); // the pin editor's hooks are cleared with the dialog
}

TEST_F(SettingsDialogTest, ButtonsAndPinHintFollowTheLanguage)
{
    struct TCase {
        uint8_t language;
        const char* cancel;
        const char* pinHint;
    } const cases[] = {
        {0, "&Abbrechen", "Anschlüsse..."},
        {1, "&Cancel", "Pins connections..."},
        {2, "&Annuler", "Raccordements..."},
    };
    for (const TCase& c : cases) {
        // The language is set before the dialog is built, because the texts are checked directly
        // after construction, without the dialog being shown.
        Ctx().CurrentLanguage = c.language;
        TDefault_Dlg dlg;
        EXPECT_EQ(dlg.Button1->text(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(dlg.PinBtn->toolTip(), QString::fromUtf8(c.pinHint));
        EXPECT_EQ(dlg.OKBtn->text(), QStringLiteral("&OK"));
    }
}

} // namespace
