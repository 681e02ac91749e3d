// A dialog a person opened stands in its own event loop while the run steps: what a step frees
// beneath it is left alone when it closes, and the dialog closes with a word when its target
// goes.

#include "RecorderTestSupport.h"

#include "components/recorder/Recorders.h"
#include "frontpanel/chart/Chart.h"
#include "frontpanel/elements/recorders/XyRecorder.h"
#include "frontpanel/elements/recorders/YtRecorder.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

using StandingDialogTest = RecorderTest;
using TYt = TLinked<TBTGraf, TFPGraf>;
using TXy = TLinked<TBTXY, TFPXY>;

// Answers the next dialog as a person would, in the dialog's own modal event loop: `during`
// runs inside that loop (a step of the run, a click that opens another dialog), then `answer`
// closes the dialog if it still stands, and counts in `answered`.
void StandAndAnswer(TScopedDialogResponder& dialogs, std::function<void(QDialog&)> during,
                    std::function<void(QDialog&)> answer, int& answered)
{
    dialogs.Answer([during, answer, &answered](QDialog& d) {
        QTimer::singleShot(0, &d, [&d, during, answer, &answered] {
            during(d);
            QTimer::singleShot(0, &d, [&d, answer, &answered] {
                if (!d.isVisible())
                    return;
                ++answered;
                answer(d);
            });
        });
        const int code = d.exec();
        return code == QDialog::Accepted ? int(mrOk) : code == QDialog::Rejected ? int(mrCancel) : code;
    });
}

std::function<void(QDialog&)> Press(const char* button)
{
    return [button](QDialog& d) { d.findChild<QPushButton*>(QLatin1String(button))->click(); };
}

void DoubleClick(QWidget& w)
{
    const QPointF at(2, 2);
    QMouseEvent event(QEvent::MouseButtonDblClick, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}

// A recorder of either kind, idle in a run, whose next step frees its comments or keeps them.
struct TRecorderInRun {
    TYt yt;
    TXy xy;
    TDrive ytIn{*yt.c};
    TDrive xyIn{*xy.c};
    bool isXy = false;
    TGraf& Chart() { return isXy ? *xy.e->Chart : *yt.e->Chart; }
    void Arm()
    {
        if (isXy) {
            xyIn.Set(0, 1).Set(1, 1).High(2).High(3);
            xy.c->SimReset();
            xy.c->Calculate();
        } else {
            ytIn.High(0).High(1);
            yt.c->SimReset();
            yt.c->Calculate();
        }
    }
    // Y(t): REC falls and a new recording starts; XY: RST falls and the plot is cleared.
    void Step(bool frees)
    {
        if (isXy) {
            if (frees)
                xyIn.Low(3);
            xy.c->Calculate();
        } else {
            if (frees)
                ytIn.Low(0);
            yt.c->Calculate();
        }
    }
};

} // namespace

// Each row opens a comment's dialog by a double-click, runs a step inside the dialog's loop and
// closes the dialog as the row says. Where the step freed the labels, nothing is written into
// them (the address sanitizer would stop the test) and a box says so; where it kept them, the
// answer is carried out.
TEST_F(StandingDialogTest, CommentDialogLeavesAFreedLabelAlone)
{
    const auto setText = [](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("KommentarEdit"))->setText(QStringLiteral("edited"));
    };
    struct TRow {
        const char* name;
        bool isXy;
        bool frees;
        bool viaFontDialog;  // the step comes while the font dialog stands over the comment's
        const char* button;
        size_t commentsAfter;
        const char* textAfter;  // of the comment kept
    };
    const TRow rows[] = {
        {"Y(t) REC falls, OK", false, true, false, "Button1", 0, ""},
        {"Y(t) REC falls, Cancel", false, true, false, "Button2", 0, ""},
        {"Y(t) REC falls, Delete", false, true, false, "BitBtn1", 0, ""},
        {"Y(t) REC falls under the font dialog, OK", false, true, true, "Button1", 0, ""},
        {"XY RST falls, OK", true, true, false, "Button1", 0, ""},
        {"XY RST falls, Cancel", true, true, false, "Button2", 0, ""},
        {"Y(t) step keeps the labels, OK", false, false, false, "Button1", 1, "edited"},
        {"XY step keeps the labels, OK", true, false, false, "Button1", 1, "edited"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        TRecorderInRun recorder;
        recorder.isXy = row.isXy;
        recorder.Arm();
        TGraf& chart = recorder.Chart();
        chart.resize(400, 300);
        QPointer<TKommentar> comment = chart.AddComment(100, 50);
        ASSERT_TRUE(comment);
        TScopedMessageResponder boxes;
        TScopedDialogResponder dialogs;
        const auto step = [&](QDialog&) { recorder.Step(row.frees); };
        int answered = 0;
        if (row.viaFontDialog) {
            StandAndAnswer(dialogs, [&](QDialog& d) { setText(d); Press("FontBtn")(d); }, Press(row.button),
                           answered);
            StandAndAnswer(dialogs, step, [](QDialog& d) { d.accept(); }, answered);
        } else {
            StandAndAnswer(dialogs, [&](QDialog& d) { setText(d); step(d); }, Press(row.button), answered);
        }
        DoubleClick(*comment);
        EXPECT_EQ(dialogs.Count(), row.viaFontDialog ? 2 : 1);
        // A dialog whose target went closed at once, with every dialog opened from it.
        EXPECT_EQ(answered, row.frees ? 0 : dialogs.Count());
        EXPECT_EQ(bool(comment), !row.frees);
        ASSERT_TRUE(RunUntil([&] { return chart.Comments.size() == row.commentsAfter; }));
        if (row.commentsAfter) {
            EXPECT_EQ(chart.Comments.front()->Comment(), QLatin1String(row.textAfter));
        }
        const auto& told = boxes.Requests();
        if (row.frees) {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told.front().type, mtInformation);
            EXPECT_TRUE(told.front().text.contains(dialogs.Titles().front())) << qPrintable(told.front().text);
        } else {
            EXPECT_TRUE(told.empty());
        }
    }
}
