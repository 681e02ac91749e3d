// The switch properties dialog: filling from the element, the rows written back on OK, the
// turns of the picture set, the lamp's angle list, user pictures, push-button start state,
// cancelling, and its texts in English.

#include "frontpanel/ElementTestSupport.h"

#include "common/CutControls.h"
#include "common/HelpPages.h"
#include "common/ShownTexts.h"

#include "frontpanel/elements/controls/GradBtn.h"
#include "frontpanel/elements/indicators/LampWidget.h"
#include "frontpanel/elements/controls/Schalter.h"
#include "frontpanel/elements/controls/SchalterDlg.h"
#include "widgets/FontCombo.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/PictureStore.h"
#include "widgets/SpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTemporaryDir>
#include <QWhatsThis>

#include <functional>
#include <memory>

namespace {

using SwitchDialogTest = FrontPanelTest;

// The switch gets no parent widget, so the unique_ptr is its one owner and ends it with the test.
std::unique_ptr<TSchalter> NewDialogSwitch()
{
    return std::unique_ptr<TSchalter>(NewElement<TSchalter>(nullptr));
}

// Runs the element's dialog, answered by `edit` with the given result.
int Edit(TSchalter& s, const std::function<void(TSchalterDlg&)>& edit, int result = mrOk)
{
    // The answer has to be in place before EditProperties opens the dialog. It holds `edit` and
    // `result` by reference; both outlive the responder, which ends with this call. The cast is
    // unchecked, so the dialog that comes up must be a TSchalterDlg.
    TScopedDialogResponder responder;
    responder.Answer([&](QDialog& d) {
        edit(static_cast<TSchalterDlg&>(d));
        return result;
    });
    return s.EditProperties();
}

} // namespace

// Type, colour and hint set here differ from those of a new switch (Kippschalter2, schwarz,
// "Schalter"), so a row the dialog failed to fill would show. Cancelling keeps the run to reading
// alone.
TEST_F(SwitchDialogTest, FilledFromTheElement)
{
    auto s = NewDialogSwitch();
    s->Hint = QStringLiteral("Licht");
    s->Vorgabe = true;
    s->SetTyp(Drehschalter);
    s->SetFarbe(gelb);
    // Angles are in tenths of a degree: 1800 is 180°, the third entry of 0°, 90°, 180°, 270° and
    // so index 2 below.
    s->Lampe->SetAngle(1800);
    s->Lampe->SetLedClass(ixlcRomb);
    s->Schaltflaeche->SetCaption(QStringLiteral("Ein"));
    Edit(*s, [](TSchalterDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Licht"));
        EXPECT_EQ(d.TypCombo->currentIndex(), 0);
        EXPECT_EQ(d.Typ->currentIndex(), int(Drehschalter));
        EXPECT_EQ(d.Farbe->currentIndex(), int(gelb));
        EXPECT_TRUE(d.RB_DefOn->isChecked());
        EXPECT_TRUE(d.DefaultBox->isEnabled());
        EXPECT_EQ(d.cbWinkel->currentIndex(), 2);
        EXPECT_EQ(d.CB_Form->currentText(), QStringLiteral("Raute"));
        EXPECT_EQ(d.Text->text(), QStringLiteral("Ein"));
        EXPECT_EQ(d.HintEdit->text(), QStringLiteral("Licht"));
        // isHidden asks for the control's own hidden flag. isVisible would not do, as it is also
        // false for a control whose window is not shown.
        EXPECT_TRUE(d.cb_Editierbar->isHidden());
        EXPECT_EQ(d.Typ->count(), 11);
        EXPECT_EQ(d.CB_Form->count(), 6);
    }, mrCancel);
}

TEST_F(SwitchDialogTest, PictureSetRowsAndTurnsAreWrittenBack)
{
    auto s = NewDialogSwitch();
    s->userEdit = true;  // on a page being edited
    EXPECT_EQ(Edit(*s, [](TSchalterDlg& d) {
        d.Typ->setCurrentIndex(Wippschalter);
        d.Farbe->setCurrentIndex(rot);
        // The turns count in quarters and wrap at four: 0, 1, 2, 3, 0. One turn back from 0
        // therefore gives 3, not -1.
        for (int i = 0; i < 4; ++i)
            d.TurnPictureSet(1);
        EXPECT_EQ(d.Drehung, 0);  // four turns return to none
        d.TurnPictureSet(-1);
        EXPECT_EQ(d.Drehung, 3);
        d.RB_DefOn->setChecked(true);
        d.HintEdit->setText(QStringLiteral("Hauptschalter"));
    }), mrOk);
    EXPECT_EQ(s->Typ, Wippschalter);
    EXPECT_EQ(s->Farbe, rot);
    EXPECT_EQ(s->Drehung, 3);
    // The Wippschalter pictures are 25 x 34; three quarter turns are an odd number, so the sides
    // change places.
    EXPECT_EQ(s->BildEin.size(), QSize(34, 25));  // turned a quarter
    EXPECT_TRUE(s->Vorgabe);
    EXPECT_TRUE(s->State());  // being edited, the start value applies at once
    EXPECT_EQ(s->Hint, QStringLiteral("Hauptschalter"));
}

TEST_F(SwitchDialogTest, ButtonLookTakesCaptionColoursAndStyle)
{
    auto s = NewDialogSwitch();
    Edit(*s, [](TSchalterDlg& d) {
        d.TypCombo->setCurrentIndex(1);
        d.Text->setText(QStringLiteral("Motor"));
        d.VonColShape->SetColor(0x0000FF);
        d.bisColShape->SetColor(0x00FF00);
        d.cbVerlauf->setCurrentIndex(1);
        d.cbFontFX->setCurrentIndex(2);
        // The size box follows the face box and offers its sizes.
        d.cbFontName->SetFontName(QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(d.cbFontSize->FontName(), QStringLiteral("DejaVu Serif"));
        EXPECT_GE(d.cbFontSize->findText(QStringLiteral("14")), 0);
        d.cbFontSize->SetFontSize(14);
        EXPECT_EQ(d.GradBtn1->Caption(), QStringLiteral("Motor"));  // live preview
        EXPECT_EQ(d.GradBtn1->GradientStyle(), gsVertical);
    });
    EXPECT_EQ(s->Darstellung, dsSchaltflaeche);
    // The switch itself is never shown, so isVisible would be false for its face too. isVisibleTo
    // asks whether the face would show if the switch did.
    EXPECT_TRUE(s->Schaltflaeche->isVisibleTo(s.get()));
    EXPECT_EQ(s->Schaltflaeche->Caption(), QStringLiteral("Motor"));
    EXPECT_EQ(s->Schaltflaeche->BeginColor(), 0x0000FF);
    EXPECT_EQ(s->Schaltflaeche->EndColor(), 0x00FF00);
    // The edits above set no highlight colour; it takes the begin colour, 0x0000FF.
    EXPECT_EQ(s->Schaltflaeche->TxtHiliteClr(), 0x0000FF);
    EXPECT_EQ(s->Schaltflaeche->GradientStyle(), gsVertical);
    EXPECT_EQ(s->Schaltflaeche->TextStyle(), tsInset);
    EXPECT_EQ(s->Schaltflaeche->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(s->Schaltflaeche->font().pointSize(), 14);
    EXPECT_TRUE(s->GetBisteHSkalierbar());
}

// The lamp keeps 270° as -900, the same direction counted the other way in tenths of a degree. The
// second opening shows that the dialog turns -900 back into entry 3; plain division by 900 would
// give -1, which is no entry.
TEST_F(SwitchDialogTest, LampAngle270IsShownAgain)
{
    auto s = NewDialogSwitch();
    Edit(*s, [](TSchalterDlg& d) {
        d.TypCombo->setCurrentIndex(3);
        d.cbWinkel->setCurrentIndex(3);
        d.CB_Form->setCurrentIndex(2);  // half circle
        d.SE_Rand->SetValue(5);
        d.PlastikColShape->SetColor(0x00FF00);
        d.PlastikColShape->OnChanged(0x00FF00);
        EXPECT_EQ(d.Lampe->LedClass(), ixlcHalfCircle);
    });
    EXPECT_EQ(s->Darstellung, dsPlastik);
    EXPECT_EQ(s->Lampe->Angle(), -900);
    EXPECT_EQ(s->Lampe->LedClass(), ixlcHalfCircle);
    EXPECT_EQ(s->Lampe->OuterBorderDepth(), 5);
    EXPECT_EQ(s->Lampe->LedPlasticColor(), 0x00FF00);
    EXPECT_TRUE(s->Lampe->isVisibleTo(s.get()));
    Edit(*s, [](TSchalterDlg& d) {
        EXPECT_EQ(d.cbWinkel->currentIndex(), 3);
        EXPECT_EQ(d.CB_Form->currentIndex(), 2);
        EXPECT_EQ(d.SE_Rand->Value(), 5);
    }, mrCancel);
}

TEST_F(SwitchDialogTest, PushButtonAlwaysStartsOff)
{
    auto s = NewDialogSwitch();
    s->SetTaster(true);
    Edit(*s, [](TSchalterDlg& d) {
        EXPECT_FALSE(d.DefaultBox->isEnabled());
        EXPECT_TRUE(d.RB_DefOff->isChecked());
        // setChecked also works on a button in a disabled box, which the user cannot reach. With
        // ON ticked at OK, the element must still come out with start value and state off.
        d.RB_DefOn->setChecked(true);
    });
    EXPECT_FALSE(s->Vorgabe);
    EXPECT_FALSE(s->State());
}

TEST_F(SwitchDialogTest, CancelLeavesTheElementUnchanged)
{
    auto s = NewDialogSwitch();
    EXPECT_EQ(Edit(*s, [](TSchalterDlg& d) {
        d.TypCombo->setCurrentIndex(3);
        d.Typ->setCurrentIndex(Drucktaster);
        d.HintEdit->setText(QStringLiteral("x"));
    }, mrCancel), mrCancel);
    EXPECT_EQ(s->Darstellung, dsBild);
    EXPECT_EQ(s->Typ, Kippschalter2);
    EXPECT_EQ(s->Hint, QStringLiteral("Schalter"));
}

TEST_F(SwitchDialogTest, UserPicturesLoadTurnAndDrawOnlyWhatIsLoaded)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ein.bmp"));
    // Unequal sides let a quarter turn be seen: 10 x 4 becomes 4 x 10.
    QImage picture(10, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(file, "BMP"));
    auto s = NewDialogSwitch();
    // The OFF picture is emptied here and again in the dialog after the look is chosen, so only ON
    // has a picture.
    s->BildAus = QImage();
    Edit(*s, [&](TSchalterDlg& d) {
        d.TypCombo->setCurrentIndex(2);
        d.BildAus = QImage();
        d.LoadUserPicture(true, file);
        // Files are decoded away from the window. Without the wait the turn could run before the
        // ON picture has arrived, and leave it 10 x 4.
        PictureStore().WaitForDecodes();
        d.TurnUserPictures(true);
        EXPECT_EQ(d.BildEin.size(), QSize(4, 10));
        // Turning must leave an empty picture empty instead of making a blank one of some size.
        EXPECT_TRUE(d.BildAus.isNull());
    });
    EXPECT_EQ(s->Darstellung, dsBenutzerBild);
    EXPECT_EQ(s->BildEin.size(), QSize(4, 10));
    EXPECT_TRUE(s->BildAus.isNull());
    EXPECT_TRUE(s->ShownPicture().isNull());  // off: nothing drawn
    s->SetEingeschaltet(true);
    EXPECT_EQ(s->ShownPicture().size(), QSize(4, 10));

    // A file that is no picture is reported, and nothing changes.
    TScopedDialogResponder messages;
    // Made directly and never run, as only the load matters here. The element's OFF picture is
    // empty, as checked above.
    TSchalterDlg d(*s);
    d.LoadUserPicture(false, dir.filePath(QStringLiteral("fehlt.bmp")));
    PictureStore().WaitForDecodes();
    EXPECT_TRUE(d.BildAus.isNull());
}

TEST_F(SwitchDialogTest, EnglishTexts)
{
    // The language must be set before the switch is made: a new element takes its hint text from
    // it at once.
    Ctx().CurrentLanguage = 1;
    auto s = NewDialogSwitch();
    EXPECT_EQ(s->Hint, QStringLiteral("Switch"));
    Edit(*s, [](TSchalterDlg& d) {
        EXPECT_EQ(d.TypCombo->itemText(3), QStringLiteral("Plastic lamp switch"));
        EXPECT_EQ(d.Typ->itemText(10), QStringLiteral("Push button"));
        EXPECT_EQ(d.Farbe->itemText(0), QStringLiteral("Black / White"));
        EXPECT_EQ(d.CB_Form->itemText(5), QStringLiteral("Rhomb"));
        EXPECT_EQ(d.cbFontFX->itemText(1), QStringLiteral("Raised"));
        EXPECT_EQ(d.GB_Bitmap->title(), QStringLiteral("Properties"));
    }, mrCancel);
}

// English and French show no German text but those every language shares.
TEST_F(SwitchDialogTest, NoTextStaysGerman)
{
    // The language is set first, then switch and dialog are made new, so that both come up with
    // its texts. In these tests 0 is German, 1 English and 2 French.
    const auto texts = [](int language) {
        Ctx().CurrentLanguage = language;
        auto s = NewDialogSwitch();
        TSchalterDlg dlg(*s);
        QSet<QString> shown = ShownTexts(dlg);
        for (int i = 0; i < dlg.cbFontName->count(); ++i)  // font names are no texts
            shown.remove(dlg.cbFontName->itemText(i));
        return shown;
    };
    const QSet<QString> german = texts(0);
    const QStringList shared{
        QStringLiteral("&OK"), QStringLiteral("O&N"), QStringLiteral("O&FF"), QStringLiteral("B"),
        QStringLiteral("I"), QStringLiteral("U"), QStringLiteral("S"), QStringLiteral("Design"),
        QStringLiteral("&transparent"), QStringLiteral("Horizontal"), QStringLiteral("0°"),
        QStringLiteral("90°"), QStringLiteral("180°"), QStringLiteral("270°")};
    // These two are allowed for English alone; the French dialog must have words of its own for
    // them.
    const QStringList english{QStringLiteral("&Hotkeys..."), QStringLiteral("Default")};
    EXPECT_EQ(SameTexts(german, texts(1), shared + english).join(u'|').toStdString(), "");
    EXPECT_EQ(SameTexts(german, texts(2), shared).join(u'|').toStdString(), "");
}

TEST_F(SwitchDialogTest, FixedSizeAndHelpExceptInACompiledProgram)
{
    TScopedHelpPages help({17900});
    auto s = NewDialogSwitch();
    for (const bool compiled : {false, true}) {
        SCOPED_TRACE(compiled);
        // The mode has to be set before the dialog is made, as its window flags depend on it.
        Ctx().RuntimeMode = compiled;
        help.Opened.clear();
        TSchalterDlg dlg(*s);
        EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
        // expandedTo takes the greater of each side, so this holds only if the dialog is at least
        // 375 x 394. A 400 x 300 dialog would give 400 x 394 and fail.
        EXPECT_EQ(dlg.size().expandedTo(QSize(375, 394)), dlg.size());
        EXPECT_EQ(dlg.windowFlags().testFlag(Qt::WindowContextHelpButtonHint), !compiled);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        QWhatsThis::enterWhatsThisMode();  // as the window system tells of the button
        // Read before the mode is left below, since leaving would make it false in every case. A
        // dialog that answers ends the mode itself and opens its help page; a compiled one leaves
        // it on.
        const bool stillAsking = QWhatsThis::inWhatsThisMode();
        QWhatsThis::leaveWhatsThisMode();  // a compiled dialog has no button that answers
        EXPECT_EQ(stillAsking, compiled);
        ASSERT_EQ(help.Opened.size(), compiled ? 0 : 1);
        if (!compiled) {
            EXPECT_TRUE(help.Opened.front().toLocalFile().endsWith(QStringLiteral("help/17900.html")));
        }
    }
}

// The fixed size has room for every control of every look, in each language's texts.
TEST_F(SwitchDialogTest, EveryControlHasRoomInEveryLookAndLanguage)
{
    auto s = NewDialogSwitch();
    for (const int language : {0, 1, 2}) {
        Ctx().CurrentLanguage = language;
        // Made anew for each language, after it is set, so that the controls are measured with
        // that language's texts.
        TSchalterDlg dlg(*s);
        // Showing the dialog lays out its controls; before that their sizes would say nothing of
        // the room they get.
        dlg.show();
        for (int look = 0; look < dlg.TypCombo->count(); ++look) {
            SCOPED_TRACE(QStringLiteral("language %1, look %2").arg(language).arg(look).toStdString());
            dlg.TypCombo->setCurrentIndex(look);
            EXPECT_EQ(CutControls(dlg).join(QLatin1Char('\n')).toStdString(), "");
        }
    }
}
