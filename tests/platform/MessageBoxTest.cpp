#include "common/ShownCharacters.h"
#include "platform/Context.h"
#include "platform/Help.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/RunNoticeWindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

namespace {

// The text of the box of a run that stands, once the events are handled; nullptr when none.
const QLabel* ShownBoxText()
{
    QCoreApplication::processEvents();
    const QMessageBox* box = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<QMessageBox*>(window); shown && shown->isVisible())
            box = shown;
    return box ? box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) : nullptr;
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { ResetContext(); }
    void TearDown() override
    {
        SetUrlOpenerForTesting({});
        ResetContext();
    }
};

TEST_F(MessageBoxTest, ResponderAnswersFromItsQueueAndRecords)
{
    TScopedMessageResponder responder;
    responder.Answer(mrNo);
    responder.Answer(mrCancel);

    EXPECT_EQ(MessageDlg("first", mtConfirmation, mbYes | mbNo | mbCancel), mrNo);
    // A line break shows as one: in the caption's single line as a blank.
    EXPECT_EQ(MessageBoxText("second\r\nline", "My\rcaption", mbOK | mbCancel, mtWarning), mrCancel);
    EXPECT_EQ(MessageDlg("third", mtError, mbYes | mbNo), mrYes); // queue empty: the default
    ShowMessage("fourth");

    const auto& r = responder.Requests();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].text, "first");
    EXPECT_EQ(r[0].caption, QString::fromUtf8("Bestätigen"));
    EXPECT_EQ(r[0].type, mtConfirmation);
    EXPECT_EQ(r[0].buttons, mbYes | mbNo | mbCancel);
    EXPECT_EQ(r[1].text, "second\nline");
    EXPECT_EQ(r[1].caption, "My caption");
    EXPECT_EQ(r[1].type, mtWarning);
    EXPECT_EQ(r[2].caption, "Fehler");
    EXPECT_EQ(r[3].text, "fourth");
    EXPECT_EQ(r[3].buttons, mbOK);
    EXPECT_EQ(r[3].type, mtCustom);
    EXPECT_FALSE(r[3].caption.isEmpty());
}

// Stored text quoted in a box is cut to a short head, and no box text is long enough to keep
// its layout busy.
TEST_F(MessageBoxTest, LongTextsAreCut)
{
    const QString head(kQuotedHeadChars, u'n');
    EXPECT_EQ(QuotedHead(head), head);
    EXPECT_EQ(QuotedHead(head + u'x'), head + u'…');
    // A character outside the basic plane is never split.
    const QString surrogate = QString(kQuotedHeadChars - 1, u'n') + QString::fromUtf8("😀") + u'x';
    EXPECT_EQ(QuotedHead(surrogate), QString(kQuotedHeadChars - 1, u'n') + u'…');

    TScopedMessageResponder responder;
    const QString word(1024 * 1024, u'w');
    MessageBoxText(word, word, mbOK, mtError);
    ASSERT_EQ(responder.Requests().size(), 1u);
    EXPECT_EQ(responder.Requests()[0].text, word.left(kMaxMessageChars) + u'…');
    EXPECT_EQ(responder.Requests()[0].caption, QuotedHead(word));
    // Nor is a box's text cut inside a character.
    MessageBoxText(QString(kMaxMessageChars - 1, u'n') + QString::fromUtf8("😀") + u'x',
                   QString(), mbOK, mtError);
    ASSERT_EQ(responder.Requests().size(), 2u);
    EXPECT_EQ(responder.Requests()[1].text, QString(kMaxMessageChars - 1, u'n') + u'…');
}

TEST_F(MessageBoxTest, DefaultResultFollowsTheButtons)
{
    struct Case {
        TMsgDlgButtons buttons;
        int requested;
        int expected;
    };
    const Case cases[] = {
        {mbOK, mrNone, mrOk},
        {mbOK | mbCancel, mrNone, mrOk},
        {mbYes | mbNo, mrNone, mrYes},
        {mbYes | mbNo | mbCancel, mrNone, mrYes},
        {mbNo | mbCancel, mrNone, mrCancel},
        {mbAbort | mbRetry | mbIgnore, mrNone, mrAbort},
        {mbRetry | mbCancel, mrNone, mrCancel}, // never retry unattended
        {0, mrNone, mrOk},                      // no buttons: an OK box
        {mbYes | mbNo, mrNo, mrNo},             // the caller's default
        {mbYes | mbNo, mrCancel, mrYes},        // a default without its button is ignored
    };
    TScopedMessageResponder responder;
    for (const Case& c : cases)
        MessageDlg("t", mtConfirmation, c.buttons, 0, c.requested);
    ASSERT_EQ(responder.Requests().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(responder.Requests()[i].defaultResult, cases[i].expected);
    }
}

TEST_F(MessageBoxTest, CaptionsFollowTheLanguage)
{
    const char* expected[3][4] = {
        {"Warnung", "Fehler", "Information", "Bestätigen"},
        {"Warning", "Error", "Information", "Confirm"},
        {"Avertissement", "Erreur", "Information", "Confirmation"},
    };
    const TMsgDlgType types[] = {mtWarning, mtError, mtInformation, mtConfirmation};
    TScopedMessageResponder responder;
    for (int lang = 0; lang < 3; ++lang) {
        Ctx().CurrentLanguage = static_cast<uint8_t>(lang);
        for (TMsgDlgType type : types)
            MessageDlg("t", type, mbOK);
    }
    ASSERT_EQ(responder.Requests().size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(responder.Requests()[i].caption, QString::fromUtf8(expected[i / 4][i % 4]));
}

TEST_F(MessageBoxTest, ScopedRespondersNestAndRestore)
{
    TScopedMessageResponder outer;
    {
        TScopedMessageResponder inner;
        inner.Answer(mrNo);
        EXPECT_EQ(MessageDlg("inner", mtConfirmation, mbYes | mbNo), mrNo);
        EXPECT_EQ(inner.Requests().size(), 1u);
    }
    outer.Answer(mrIgnore);
    EXPECT_EQ(MessageDlg("outer", mtError, mbAbort | mbRetry | mbIgnore), mrIgnore);
    ASSERT_EQ(outer.Requests().size(), 1u);
    EXPECT_EQ(outer.Requests()[0].text, "outer");
}

TEST_F(MessageBoxTest, HeadlessBoxPrintsAndTakesItsDefault)
{
    // The test binary runs on the offscreen platform with no responder installed.
    testing::internal::CaptureStderr();
    const int yes = MessageDlg("Datei speichern?", mtConfirmation, mbYes | mbNo | mbCancel);
    const int no = MessageDlg("Weiter?", mtWarning, mbYes | mbNo, 0, mrNo);
    const int cancel = MessageBoxText("Nochmal?", "Gerät", mbRetry | mbCancel, mtError);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(yes, mrYes);
    EXPECT_EQ(no, mrNo);
    EXPECT_EQ(cancel, mrCancel);
    EXPECT_NE(err.find("[message] Bestätigen: Datei speichern?\n"), std::string::npos) << err;
    EXPECT_NE(err.find("[message] Warnung: Weiter?\n"), std::string::npos) << err;
    EXPECT_NE(err.find("[message] Gerät: Nochmal?\n"), std::string::npos) << err;
}

// A box shows its text as it stands: a file name that looks like HTML (nested tables, a
// picture naming any file) is not read as HTML.
TEST_F(MessageBoxTest, ABoxShowsItsTextAsItStands)
{
    const TScopedRunNoticeWindows windows;  // a box of a run is a window on this platform too
    Ctx().SimRunning = true;
    const QString text =
        QStringLiteral("Die Datei <table><tr><td><table><tr><td><img src=\"/nonexistent/p.png\">"
                       "<b>x</b>.prj ist beschädigt.");
    MessageDlg(text, mtError, mbOK);
    const QLabel* label = ShownBoxText();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(ShownCharacters(*label).toStdString(), text.toStdString());
}

// A path in a box's text is never broken: the text is at least as wide as its widest word, so
// a path on a line of its own is not broken at a "/" or a "-".
TEST_F(MessageBoxTest, APathInABoxIsNotBroken)
{
    const TScopedRunNoticeWindows windows;  // a box of a run is a window on this platform too
    Ctx().SimRunning = true;
    const QString path = QStringLiteral("\"/home/alice/Messplatz-Projekte-Labor/Gemeinsamer-Teamordner\"");
    MessageDlg(QStringLiteral("Andere Benutzer können im Ordner Dateien anlegen und umbenennen "
                              "(Schreibrecht für die Gruppe \"users\").\nAbhilfe: chmod g-w \\\n")
                   + path,
               mtError, mbOK);
    const QLabel* label = ShownBoxText();
    ASSERT_NE(label, nullptr);
    // The path laid out as the label lays out its text, in the label's width: one line.
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(label->font());
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WordWrap);
    document.setDefaultTextOption(wrap);
    document.setPlainText(path);
    document.setTextWidth(label->contentsRect().width());
    document.size();
    EXPECT_EQ(document.firstBlock().layout()->lineCount(), 1)
        << label->contentsRect().width() << " for " << QFontMetrics(label->font()).horizontalAdvance(path);
}

TEST_F(MessageBoxTest, HelpOpensThePageOrSaysThereIsNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Ctx().ProgramFolder = dir.path() + u'/';
    QDir().mkpath(dir.path() + "/Help");
    for (const char* name : {"/Help/42.html", "/Help/INDEX.HTML"}) {
        QFile f(dir.path() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    std::vector<QUrl> opened;
    bool openerWorks = true;
    SetUrlOpenerForTesting([&](const QUrl& url) {
        opened.push_back(url);
        return openerWorks;
    });
    TScopedMessageResponder responder;

    OpenHelpTopic(42);
    OpenHelpContents();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(dir.path() + "/Help/42.html"));
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(dir.path() + "/Help/INDEX.HTML"));
    EXPECT_TRUE(responder.Requests().empty());

    const char* missing[3] = {"Zu diesem Thema gibt es keine Hilfeseite.",
                              "There is no help page for this topic.",
                              "Il n'y a pas de page d'aide pour ce sujet."};
    for (int lang = 0; lang < 3; ++lang) {
        Ctx().CurrentLanguage = static_cast<uint8_t>(lang);
        OpenHelpTopic(7);
    }
    EXPECT_EQ(opened.size(), 2u);
    ASSERT_EQ(responder.Requests().size(), 3u);
    for (int lang = 0; lang < 3; ++lang)
        EXPECT_EQ(responder.Requests()[lang].text, QString::fromUtf8(missing[lang]));

    // A page that exists but cannot be shown is not passed over in silence.
    openerWorks = false;
    Ctx().CurrentLanguage = 1;
    OpenHelpTopic(42);
    ASSERT_EQ(responder.Requests().size(), 4u);
    EXPECT_EQ(responder.Requests()[3].type, mtError);
    EXPECT_EQ(responder.Requests()[3].text, "The help page cannot be opened.");
}

// Pages by language (French reads the English ones), topics through the topic table and,
// without an entry, through the program's fallback.
TEST_F(MessageBoxTest, HelpTopicsFindTheirPagesByLanguage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Ctx().ProgramFolder = dir.path() + u'/';
    auto write = [&dir](const QString& name, const QByteArray& text) {
        QDir().mkpath(QFileInfo(dir.path() + name).absolutePath());
        QFile f(dir.path() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    for (const char* name : {"/help/de/gates.html", "/help/en/gates.html", "/help/de/index.html",
                             "/help/de/group-logic.html"})
        write(QString::fromLatin1(name), "<html></html>");
    write(QStringLiteral("/help/topics.ini"), "[Topics]\r\n18235=gates\r\n18999=missing\r\n");
    std::vector<QString> opened;
    SetUrlOpenerForTesting([&](const QUrl& url) {
        opened.push_back(url.toLocalFile().mid(dir.path().size()));
        return true;
    });
    std::vector<int> asked;
    SetHelpTopicFallback([&asked](int context) {
        asked.push_back(context);
        return context == 27000 ? QStringLiteral("group-logic") : QString();
    });
    TScopedMessageResponder responder;

    const struct {
        uint8_t language;
        int topic;
        const char* page;  // nullptr: the "no page" message
    } cases[] = {
        {0, 18235, "/help/de/gates.html"},
        {1, 18235, "/help/en/gates.html"},
        {2, 18235, "/help/en/gates.html"},
        {1, 27000, "/help/de/group-logic.html"},  // no English page: the German one
        {0, 18999, nullptr},                      // the table names a page that is not there
        {0, 4711, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topic);
        Ctx().CurrentLanguage = c.language;
        opened.clear();
        const size_t messages = responder.Requests().size();
        OpenHelpTopic(c.topic);
        if (c.page) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0], QString::fromLatin1(c.page));
        } else {
            EXPECT_TRUE(opened.empty());
            EXPECT_EQ(responder.Requests().size(), messages + 1);
        }
    }
    EXPECT_EQ(asked, (std::vector<int>{27000, 18999, 4711})) << "the table comes first";
    Ctx().CurrentLanguage = 1;
    opened.clear();
    OpenHelpContents();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QStringLiteral("/help/de/index.html"));
    SetHelpTopicFallback({});
}

// A question that a run's start, a step, a clock tick or a peer's request raises is not asked:
// it takes the caller's default, else the answer of Escape, and that answer is told as a box of
// the run. One that the person's own click, key or dialog leads to during a run is asked.
TEST_F(MessageBoxTest, ARunAnswersOnlyTheQuestionsNobodyAtTheScreenCaused)
{
    enum TOrigin { Start, Step, Peer, Person };
    struct Case {
        TOrigin origin;
        TMsgDlgButtons buttons;
        int requested;
        int expected;  // the answer taken; for the person's question the one he gives
        const char* answer;
    };
    const Case cases[] = {
        {Step, mbYesNo, mrNone, mrNo, "Nein"},
        {Start, mbYesNo, mrNone, mrNo, "Nein"},
        {Peer, mbYesNo, mrNone, mrNo, "Nein"},
        {Step, mbYesNoCancel, mrNone, mrCancel, "Abbrechen"},
        {Step, mbOKCancel, mrNone, mrCancel, "Abbrechen"},
        {Start, mbYesNo, mrYes, mrYes, "Ja"},  // the caller's default
        {Person, mbYesNo, mrNone, mrYes, nullptr},
        {Person, mbOKCancel, mrCancel, mrOk, nullptr},
    };
    TScopedMessageResponder responder;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.origin << " " << c.buttons);
        responder.Clear();
        ResetContext();
        Ctx().SimStarting = c.origin == Start;
        Ctx().SimRunning = c.origin != Start;
        Ctx().Stepping = c.origin == Step;
        std::optional<TScopedPeerRequest> peer;
        if (c.origin == Peer)
            peer.emplace();
        if (c.origin == Person)
            responder.Answer(c.expected);
        EXPECT_EQ(MessageDlg(QStringLiteral("Trotzdem laden?"), mtWarning, c.buttons, 0, c.requested),
                  c.expected);
        ASSERT_EQ(responder.Requests().size(), 1u);
        const TMessageRequest& shown = responder.Requests()[0];
        EXPECT_EQ(shown.type, mtWarning);
        if (c.origin == Person) {
            EXPECT_EQ(shown.buttons, c.buttons) << "asked with its own buttons";
            EXPECT_EQ(shown.text, QStringLiteral("Trotzdem laden?"));
            continue;
        }
        EXPECT_EQ(shown.buttons, mbOK);
        EXPECT_EQ(shown.text, QStringLiteral("Trotzdem laden?\n\nDie Simulation läuft: ohne "
                                             "Rückfrage beantwortet mit „%1“.")
                                  .arg(QString::fromUtf8(c.answer)));
    }
    ResetContext();
    Ctx().SimRunning = true;
    Ctx().Stepping = true;
    Ctx().CurrentLanguage = 1;
    responder.Clear();
    EXPECT_EQ(MessageDlg(QStringLiteral("Load anyway?"), mtWarning, mbYesNo), mrNo);
    ASSERT_EQ(responder.Requests().size(), 1u);
    EXPECT_EQ(responder.Requests()[0].text,
              QStringLiteral("Load anyway?\n\nThe simulation is running: answered \"No\" without "
                             "asking."));
}

// A box of the run that came up while the person's own box or dialog stood is brought to the
// front again once he answers it: the window his answer returns to (the front panel) would
// otherwise cover its text and its OK button.
TEST_F(MessageBoxTest, TheRunsBoxesComeUpAgainAfterThePersonsAnswer)
{
    struct TRaises : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::ZOrderChange;
            return false;
        }
    };
    struct Case {
        const char* name;
        bool dialog;   // his dialog, else his question
        bool running;  // the run still goes on when he answers
    };
    const Case cases[] = {
        {"a dialog during the run", true, true},
        {"a question during the run", false, true},
        {"a dialog after the run stopped", true, false},
    };
    const TScopedRunNoticeWindows notices;
    const TScopedModalBoxWindows boxes;
    TScopedDialogResponder dialogs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetContext();
        Ctx().SimRunning = true;
        Ctx().Stepping = true;
        EXPECT_EQ(MessageDlg(QStringLiteral("Datei nicht geschrieben"), mtError, mbOK), mrOk);
        Ctx().Stepping = false;
        const QLabel* text = ShownBoxText();
        ASSERT_TRUE(text);
        QWidget* notice = text->window();
        TRaises raises;
        notice->installEventFilter(&raises);
        Ctx().SimRunning = c.running;
        if (c.dialog) {
            dialogs.AnswerResult(mrOk);
            QDialog own;
            EXPECT_EQ(ShowModal(own), mrOk);
        } else {
            QTimer::singleShot(0, [] {
                if (auto* question = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    question->done(QDialog::Rejected);
            });
            MessageDlg(QStringLiteral("Trotzdem laden?"), mtWarning, mbYesNo);
        }
        QCoreApplication::processEvents();
        EXPECT_GE(raises.count, 1) << "the run's box stays beneath the window the answer returns to";
        notice->removeEventFilter(&raises);
        delete notice;
    }
}

// During a run, what the handling of the person's answer to a dialog tells at once is his (no
// window can wait for him here: it goes to standard error), but a box of the run raised in the
// same pass of the event loop, queued before his answer, stays one of the run's boxes.
TEST_F(MessageBoxTest, ARunsBoxInThePassOfThePersonsAnswerIsTheRuns)
{
    const TScopedRunNoticeWindows windows;
    Ctx().SimRunning = true;
    QTimer::singleShot(0, [] { ShowMessage(QStringLiteral("Das Gerät antwortet nicht.")); });
    TScopedDialogResponder dialogs;
    dialogs.AnswerResult(mrOk);
    QDialog dialog;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowModal(dialog), mrOk);
    ShowMessage(QStringLiteral("Die Datei enthält keine Einstellungen."));
    QCoreApplication::processEvents();  // the run's box is raised, and then shown
    const QLabel* label = ShownBoxText();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("keine Einstellungen"), std::string::npos) << err;
    EXPECT_EQ(err.find("antwortet nicht"), std::string::npos) << "taken as the person's: " << err;
    ASSERT_NE(label, nullptr) << "the run's box does not stand";
    EXPECT_EQ(label->text(), QStringLiteral("Das Gerät antwortet nicht."));
}

// The end on a signal: the box, dialog and menu that stand close as by Escape, and every box
// after it is answered at once as by Escape and told on standard error, a responder or not.
TEST_F(MessageBoxTest, TheEndClosesWhatStandsAndAnswersTheRestOnStandardError)
{
    const TScopedModalBoxWindows windows;
    QMenu menu;
    menu.addAction(QStringLiteral("Eigenschaften"));
    QDialog dialog;
    bool stood = false;
    int inner = mrNone;
    // The signal comes while a question stands in a dialog, a menu open beside it.
    QTimer::singleShot(0, [&] {
        menu.popup(QPoint(10, 10));
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] { stood = CloseEveryBoxForTheEnd(); });
            inner = MessageDlg(QStringLiteral("Datei speichern?"), mtConfirmation, mbYesNoCancel);
        });
    });
    QTimer watchdog;  // a broken end must not hang the test
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* open = qobject_cast<QDialog*>(window); open && open->isVisible())
                open->done(QDialog::Accepted);
    });
    watchdog.start(3000);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(watchdog.isActive()) << "closed by the watchdog, not by the end";
    EXPECT_TRUE(stood);
    EXPECT_EQ(inner, mrCancel);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(Ctx().Ending);

    TScopedMessageResponder responder;
    TScopedDialogResponder dialogs;
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageDlg(QStringLiteral("Einstellungen nicht geschrieben"), mtError, mbOK), mrOk);
    EXPECT_EQ(MessageDlg(QStringLiteral("Trotzdem beenden?"), mtConfirmation, mbYesNo), mrNo);
    QDialog later;
    later.setWindowTitle(QStringLiteral("Öffnen"));
    EXPECT_EQ(ShowModal(later), mrCancel);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(responder.Requests().empty());
    EXPECT_EQ(dialogs.Count(), 0);
    EXPECT_NE(err.find("[message] Fehler: Einstellungen nicht geschrieben\n"), std::string::npos)
        << err;
    EXPECT_NE(err.find("[message] Bestätigen: Trotzdem beenden?\n"), std::string::npos) << err;
    EXPECT_NE(err.find("[dialog] Öffnen: cancelled"), std::string::npos) << err;
}

} // namespace
