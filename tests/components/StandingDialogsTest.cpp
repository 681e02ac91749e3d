// A person's dialog stands while the run goes on: a step, a browser's submit or a settings file
// a browser picks may change what the dialog shows. Each row opens one dialog on a front panel
// in a run, makes its change while the dialog stands, lets the person do his part and closes
// the dialog: what he did not change stays as the change left it, what he changed is taken, and
// where both changed the same thing or what a file command chose is gone, he is asked.

#include "components/recorder/RecorderTestSupport.h"
#include "frontpanel/WindowTestSupport.h"

#include "components/analyser/Analyser.h"
#include "components/file/UserLibrary.h"
#include "components/recorder/Recorders.h"
#include "frontpanel/Design.h"
#include "frontpanel/ElementRegistry.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/FrontPanelRecord.h"
#include "frontpanel/PanelCommand.h"
#include "frontpanel/analyser/AnalyserElement.h"
#include "frontpanel/analyser/AnalyserWindow.h"
#include "frontpanel/chart/GrfFile.h"
#include "frontpanel/elements/controls/Schalter.h"
#include "frontpanel/elements/controls/SchalterDlg.h"
#include "frontpanel/elements/entries/Setliste.h"
#include "frontpanel/elements/recorders/PenPlotter.h"
#include "frontpanel/elements/recorders/Tabelle.h"
#include "frontpanel/elements/recorders/XyRecorder.h"
#include "frontpanel/elements/recorders/YtRecorder.h"
#include "frontpanel/elements/time/SwitchTimeDlg.h"
#include "frontpanel/elements/time/TimeSwitch.h"
#include "frontpanel/elements/time/Watches.h"
#include "frontpanel/scope/Oscillograph.h"
#include "frontpanel/scope/ScopeElement.h"
#include "platform/DynamicLibrary.h"
#include "platform/IniFile.h"
#include "platform/JudgedFile.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "widgets/SpinEdit.h"

#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <optional>
#include <utility>
#include <vector>

namespace {

// Components linked to elements on a page, as the application core links them.
template <class C>
std::unique_ptr<C> LinkTo(TFP_Element& element)
{
    // The component is handed to the caller, who owns it, while the element keeps only a raw
    // pointer to it. The element takes its name from the component's designator, and the two
    // pointers, SetLink and Component, must both be undone before the component goes.
    auto c = NewObject<C>();
    element.ElementName = c->Designator();
    c->SetLink(&element);
    element.Component = c.get();
    return c;
}

// A front panel in a run with one element of each kind whose dialog a run can change beneath it,
// the recorders driven by their components, and a user library.
struct TRunningPanel {
    // Declared first because the element members below call Add in their initialisers, which needs
    // the window. Members are built in this order and destroyed in reverse, so the components go
    // before the window.
    std::unique_ptr<TFrontplatte> window = std::make_unique<TFrontplatte>();
    // A null name marks an element that LinkTo names later from its component's designator; the
    // others get a fixed name here.
    TFPGraf& yt = Add<TFPGraf>("TFPGraf", nullptr);
    TFPXY& xy = Add<TFPXY>("TFPXY", "XY1");
    TSchaltUhr& alarm = Add<TSchaltUhr>("TSchaltUhr", "Ti1");
    TWochenSchaltuhr& timer = Add<TWochenSchaltuhr>("TWochenSchaltuhr", "WTi1");
    TTabelle& table = Add<TTabelle>("TTabelle", nullptr);
    TStiftplotter& plotter = Add<TStiftplotter>("TStiftplotter", nullptr);
    TSchalter& toggle = Add<TSchalter>("TSchalter", "S1");
    TSetliste& list = Add<TSetliste>("TSetliste", "SL1");
    TFP_Analyser& analyser = Add<TFP_Analyser>("TFP_Analyser", nullptr);
    TFP_Scope& scope = Add<TFP_Scope>("TFP_Scope", "Osc1");
    // These need the elements above to exist already, since LinkTo writes into them.
    std::unique_ptr<TBTGraf> ytC = LinkTo<TBTGraf>(yt);
    std::unique_ptr<TBT_Analyser> analyserC = LinkTo<TBT_Analyser>(analyser);
    std::unique_ptr<TBTTabelle> tableC = LinkTo<TBTTabelle>(table);
    std::unique_ptr<TBTStiftplotter> plotterC = LinkTo<TBTStiftplotter>(plotter);
    std::unique_ptr<TBTDLL> library = NewObject<TBTDLL>();
    // The drives are built on the components themselves, so they have to stay below them.
    TDrive ytIn{*ytC}, tableIn{*tableC}, plotterIn{*plotterC};

    TRunningPanel()
    {
        // The run is switched on before the inputs are driven. Each component then gets its input
        // levels first, a reset next and one Calculate last, so that a level lowered later counts
        // as a fall from a known state.
        Ctx().SimRunning = true;
        window->SetRunMode(true);
        // Y(t): REC and STP high, E1 wired; table: Add and /RST high; plotter: pen down.
        ytIn.High(0).High(1).Set(2, 1.5);
        ytC->SimReset();
        ytC->Calculate();
        // Input 1 starts low, which is why AddRow raises it before letting it fall. Input 2 starts
        // high, so that a single Reset is already a fall.
        tableIn.Low(1).High(2);
        tableC->SimReset();
        tableC->Calculate();
        // Inputs 0 and 1 carry the pen's position, here (0, 0), and DrawLine moves them. Input 13
        // is the one Reset lowers for the plotter.
        plotterIn.Set(0, 0).Set(1, 0).High(6).High(13);
        plotterC->SimReset();
        plotterC->Calculate();
    }
    ~TRunningPanel()
    {
        // Unlinks in both directions while both sides still exist. The components are destroyed
        // before the window, so an element would otherwise keep a pointer to a component that is
        // gone. Only the first pair spells out its type; the braced ones after it take the same. A
        // component newly linked above needs its pair here too.
        for (auto [c, e] : {std::pair<TIOBauteil*, TFP_Element*>{ytC.get(), &yt}, {tableC.get(), &table},
                            {plotterC.get(), &plotter}, {analyserC.get(), &analyser}}) {
            c->SetLink(nullptr);
            e->Component = nullptr;
        }
        // The flag lies outside the panel, so it is put back for whoever comes next. Two panels
        // alive at once would disturb each other, as the first to go ends the run for both.
        Ctx().SimRunning = false;
    }

    template <class E>
    E& Add(const char* className, const char* name)
    {
        // The cast is not checked, so className and E have to name the same class.
        auto* e = static_cast<E*>(window->RootDesign()->AddElement(QString::fromLatin1(className)));
        if (name)
            e->ElementName = QString::fromLatin1(name);
        return *e;
    }

    // A recording of n samples on a falling REC; STP ends it when stop is set.
    void Record(int n, bool stop)
    {
        // REC falls in one Calculate, then each tick adds a sample: Record(3, true) leaves 3
        // samples in channel 0.
        ytIn.Low(0);
        ytC->Calculate();
        for (int i = 0; i < n; ++i)
            ytC->SampleTick();
        ytIn.High(0);
        if (stop) {
            // STP is pulsed low and then raised again, with the last Calculate below taking in the
            // raised levels, so that the next Record finds both inputs high. Without stop the
            // recording keeps running, which the rows rely on when they expect Recording to be
            // true.
            ytIn.Low(1);
            ytC->Calculate();
            ytIn.High(1);
        }
        ytC->Calculate();
    }
    // A table row on a falling Add.
    void AddRow()
    {
        // Each edge needs a Calculate of its own; setting high and low before a single one would
        // show the component no fall.
        tableIn.High(1);
        tableC->Calculate();
        tableIn.Low(1);
        tableC->Calculate();
    }
    // A reset input of the component falls (the table's /RST, the plotter's |RST).
    static void Reset(TDrive& in, TIOBauteil& c, int input)
    {
        // Leaves the input low. A second reset of the same component therefore has to raise it
        // first, as the rows that clear twice do.
        in.Low(input);
        c.Calculate();
    }
    // A line drawn by the pen, down, from (5, 5) to (-5, -5).
    void DrawLine()
    {
        for (const double at : {5.0, -5.0}) {
            // Both coordinates are set before Calculate, so the pen goes straight to the point
            // instead of along x and then y.
            plotterIn.Set(0, at).Set(1, at);
            plotterC->Calculate();
        }
    }
};

// The control of the settings dialog's row of that caption.
template <class T>
T* Row(QDialog& d, const char* caption, const char* name)
{
    // Caption, child name and control type must all fit; a row with the right caption but no such
    // child is passed over and the search goes on. The dialog has to be a TDefault_Dlg, as the
    // cast is not checked.
    for (const auto& b : static_cast<TDefault_Dlg&>(d).PropScrollbox->Rows())
        if (b->Caption == QString::fromUtf8(caption))
            if (T* c = b->Editor->findChild<T*>(QString::fromLatin1(name)))
                return c;
    // Marks the test as failed but does not leave it. The rows use the result at once, so a
    // caption written there must match the dialog's exactly.
    ADD_FAILURE() << "no row " << caption;
    return nullptr;
}

// The samples of channel 1 in a written recorder file; nullopt when there is none.
std::optional<size_t> SamplesIn(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    TGrfData data;
    // A file that cannot be parsed or holds no curve counts as none, just like one that cannot be
    // opened.
    if (!ParseGrf(f.readAll(), data, nullptr) || data.Curves.empty())
        return std::nullopt;
    return data.Curves[0].Samples.size();
}

// Gives the rows a project folder of their own with one settings file in it, Neu.EST, which
// PickSettings later chooses. The rows share this folder but not a panel.
class StandingDialogsTest : public FrontPanelWindowFixture {
protected:
    void SetUp() override
    {
        FrontPanelWindowFixture::SetUp();
        // The path comes without a closing slash, so it is added here.
        Ctx().ProjectFolder = dir.path() + u'/';
        // The settings a browser will pick from the settings list while a dialog stands.
        TRunningPanel other;
        // The values set from here on are what the rows using PickSettings look for afterwards,
        // for instance 50 as the upper y range and 2.5 as the trigger voltage. A change here has
        // to be made in the checks as well.
        other.yt.YRangeHigh = 50;
        other.xy.XHigh = 40;
        other.window->Options().HelpBtn = true;
        other.analyser.Window()->Labels[0]->setText(QStringLiteral("Takt"));
        other.analyser.Window()->SetChannelColor(0, 0x0000FF);
        other.scope.Window->TriggerVoltage = 2.5;
        // Only the file outlives this function; the panel that wrote it is destroyed at its end.
        // If writing fails, the test body is not run.
        ASSERT_EQ(other.window->SaveEstFile(dir.filePath(QStringLiteral("Neu.EST"))), TIniFile::TSave::Written);
    }
    void TearDown() override
    {
        // Put back to false so that a value set during the rows does not reach the next test.
        EstKeepWindow() = false;
        FrontPanelWindowFixture::TearDown();
    }
    // Each row brings a panel of its own.
    void NewWindow() override {}
};

using TPanelAction = std::function<void(TRunningPanel&)>;

// A browser picks the settings file from the settings list.
void PickSettings(TRunningPanel& p)
{
    // The list is filled first, so that it holds the file when the browser submits. The submitted
    // text is the entry's index, and entry 0 is the one settings file SetUp wrote.
    p.list.FillList();
    p.list.WebSubmit(QStringLiteral("0"));
}

} // namespace

// Runs a table of cases through one loop. Opening a dialog returns only once it is closed, so the
// row's change and the person's edit are made from inside the dialog responder, and any question
// raised afterwards is answered from inside the message responder. The checks follow when all of
// them have gone.
TEST_F(StandingDialogsTest, ADialogGivesBackOnlyWhatThePersonChanged)
{
    // One path serves every row, so the loop removes the file before each. The lambdas capture it
    // by value.
    const QString file = dir.filePath(QStringLiteral("Aufnahme.GRF"));
    // Fits only rows whose command opens a file dialog, as the cast is not checked. For saving,
    // the file need not exist yet.
    const auto chooseFile = [file](TRunningPanel&, QDialog& d) { static_cast<QFileDialog&>(d).selectFile(file); };
    const TPanelAction noFile = [file](TRunningPanel&) { EXPECT_FALSE(QFile::exists(file)); };
    // An empty optional equals no number, so a missing or unreadable file fails this check, too,
    // whatever n is.
    const auto savedSamples = [file](size_t n) { return TPanelAction([file, n](TRunningPanel&) { EXPECT_EQ(SamplesIn(file), n); }); };
    const auto record = [](int n, bool stop) { return TPanelAction([n, stop](TRunningPanel& p) { p.Record(n, stop); }); };
    // Command 7 leads to the dialog for saving and command 8 to the one for loading, and both are
    // answered with chooseFile.
    const TPanelAction saveYt = [](TRunningPanel& p) { p.yt.Command(7); };
    const TPanelAction loadYt = [](TRunningPanel& p) { p.yt.Command(8); };
    // A recording of 5 samples kept in the file to be loaded, then one of 3 shown.
    const TPanelAction recordAndKeepFile = [file](TRunningPanel& p) {
        // The three sizes differ so that the check can tell the recordings apart: 5 samples in the
        // file, 3 shown when the dialog opens and 2 recorded while it stands. Declining must leave
        // 2, replacing must give 5, and 3 would mean that the change was lost.
        p.Record(5, true);
        QString error;
        // A failure here leaves only this lambda; the row still goes on.
        ASSERT_TRUE(p.yt.SaveGRF(file, &error)) << error.toStdString();
        p.Record(3, true);
    };
    const auto shownSamples = [](size_t n) {
        return TPanelAction([n](TRunningPanel& p) { EXPECT_EQ(p.yt.Channels[0].size(), n); });
    };
    // The first field is the hour, which programmeAt(8) looks for.
    const TPanelAction browserProgramme = [](TRunningPanel& p) { p.timer.WebSubmit(QStringLiteral("8;0;0;2;1\r\n")); };
    const TPanelAction editTimer = [](TRunningPanel& p) { p.timer.EditProperties(); };
    const auto programmeAt = [](uint16_t hour) {
        return TPanelAction([hour](TRunningPanel& p) {
            // Exactly one programme is expected: one side's list replaces the other's and they are
            // not merged. The assertion also guards the index below.
            ASSERT_EQ(p.timer.SwitchTimes.size(), 1u);
            EXPECT_EQ(p.timer.SwitchTimes[0]->Hour, hour);
        });
    };
    const auto addTime = [](int hour) {
        return [hour](TRunningPanel&, QDialog& d) {
            // Works on the time switch's own dialog. The hour has to be set before the click,
            // which adds the time to the dialog's list; the timer itself is to change only on OK.
            auto& dlg = static_cast<TWochenUhr_Dlg&>(d);
            dlg.STD->SetValue(hour);
            dlg.NeuBtn->click();
        };
    };
    // An empty function means that nothing happens at that point. The last two members have
    // defaults, so most rows end with their check.
    struct TRow {
        const char* name;
        TPanelAction before;                                // the state when the dialog opens
        TPanelAction open;                                  // the person opens the dialog
        TPanelAction change;                                // while it stands: a step or a browser
        std::function<void(TRunningPanel&, QDialog&)> edit; // the person's part, then OK
        // Without a value no box may appear at all. A plain notice counts as the first box as well
        // and is then answered with mrOk.
        std::optional<int> asked;                           // the answer to the box it raises
        // Compared only when asked has a value; the other rows fill in mtCustom.
        TMsgDlgType boxType;
        TPanelAction check;
        // Runs before the answer is given, so the answer meets a state that is newer than the
        // question.
        TPanelAction whileAsked = {};                       // while that box stands: a step
        // The second box, for rows in which the person's yes can no longer be carried out.
        std::optional<TMsgDlgType> toldAfter = std::nullopt;  // the box the person is told then
    };
    const TRow rows[] = {
        {"Y(t) settings: a browser sets the time base, the person the unit", {},
         [](TRunningPanel& p) { p.yt.EditProperties(); },
         [](TRunningPanel& p) { p.yt.WebSubmit(QStringLiteral("T5")); },
         [](TRunningPanel&, QDialog& d) { Row<QLineEdit>(d, "Einheit", "Edit")->setText(QStringLiteral("V")); },
         std::nullopt, mtCustom,
         [](TRunningPanel& p) {
             // The 5 comes from the browser's "T5". A dialog that wrote back all its fields on OK
             // would restore the time base it opened with.
             EXPECT_EQ(p.yt.TimeBaseIndex, 5);
             EXPECT_EQ(p.yt.Unit, QStringLiteral("V"));
         }},
        {"Y(t) settings: a browser picks settings with another range, the person switches auto-zoom", {},
         [](TRunningPanel& p) { p.yt.EditProperties(); }, PickSettings,
         [](TRunningPanel&, QDialog& d) { Row<QCheckBox>(d, "Auto-Zoom", "Check")->setChecked(true); },
         std::nullopt, mtCustom,
         [](TRunningPanel& p) {
             EXPECT_EQ(p.yt.YRangeHigh, 50);
             EXPECT_TRUE(p.yt.Chart->AutoZoom);
         }},
        {"XY settings: a browser picks settings with another range, the person sets the y unit", {},
         [](TRunningPanel& p) { p.xy.EditProperties(); }, PickSettings,
         [](TRunningPanel&, QDialog& d) {
             // Takes the second edit field by position rather than by caption, so it depends on
             // the order in which the dialog builds its rows.
             d.findChildren<QLineEdit*>(QStringLiteral("Edit")).at(1)->setText(QStringLiteral("mV"));
         },
         std::nullopt, mtCustom,
         [](TRunningPanel& p) {
             EXPECT_EQ(p.xy.XHigh, 40);
             EXPECT_EQ(p.xy.YUnit, QStringLiteral("mV"));
         }},
        {"front panel: a browser picks settings with the help button, the person sets the title", {},
         [](TRunningPanel& p) { p.window->Command(TPanelCommand::Properties)->trigger(); }, PickSettings,
         [](TRunningPanel&, QDialog& d) { Row<QLineEdit>(d, "Titel", "Edit")->setText(QStringLiteral("Anlage")); },
         std::nullopt, mtCustom,
         [](TRunningPanel& p) {
             EXPECT_TRUE(p.window->Options().HelpBtn);
             EXPECT_EQ(p.window->Title(), QStringLiteral("Anlage"));
         }},
        {"analyser settings: a browser picks settings that name and colour channel 0, the person names channel 1", {},
         [](TRunningPanel& p) { p.analyser.EditProperties(); }, PickSettings,
         [](TRunningPanel&, QDialog& d) { Row<QLineEdit>(d, "Kanal 1", "Edit")->setText(QStringLiteral("Daten")); },
         std::nullopt, mtCustom,
         [](TRunningPanel& p) {
             const TMyAnalyser& w = *p.analyser.Window();
             EXPECT_EQ(w.Labels[0]->text(), QStringLiteral("Takt"));
             EXPECT_EQ(w.Labels[1]->text(), QStringLiteral("Daten"));
             // The file's colour stays, and OK gives the label its channel's colour.
             EXPECT_EQ(w.Channels[0]->TraceColor, 0x0000FF);
             EXPECT_EQ(w.Labels[0]->FontColor, 0x0000FF);
         }},
        {"oscilloscope threshold: a browser sets it, the person leaves it", {},
         [](TRunningPanel& p) { p.scope.Window->SchwelleBtnClick(); },
         [](TRunningPanel& p) { p.scope.WebSubmit(QStringLiteral("1.75")); }, {}, std::nullopt, mtCustom,
         [](TRunningPanel& p) { EXPECT_EQ(p.scope.Window->TriggerVoltage, 1.75); }},
        {"oscilloscope threshold: a browser picks settings with another one, the person leaves it", {},
         [](TRunningPanel& p) { p.scope.Window->SchwelleBtnClick(); }, PickSettings, {}, std::nullopt, mtCustom,
         [](TRunningPanel& p) { EXPECT_EQ(p.scope.Window->TriggerVoltage, 2.5); }},
        {"alarm clock: a browser sets the hour, the person the weekday", {},
         [](TRunningPanel& p) { p.alarm.EditProperties(); },
         [](TRunningPanel& p) { p.alarm.WebSubmit(QStringLiteral("H7")); },
         [](TRunningPanel&, QDialog& d) { Row<QComboBox>(d, "Wochentag", "Combo")->setCurrentIndex(2); },
         std::nullopt, mtCustom,
         [](TRunningPanel& p) {
             // The browser's "H7" sets the hour alone: 7 * 3600 = 25200 seconds, with minute and
             // second still 0. The next row adds the person's 30 minutes, giving 27000, so hour
             // and minute are taken separately although they share one dialog row.
             EXPECT_EQ(p.alarm.AlarmSecondOfDay(), 7 * 3600);
             EXPECT_EQ(p.alarm.AlarmTag, 2);
         }},
        {"alarm clock: a browser sets the hour, the person the minute", {},
         [](TRunningPanel& p) { p.alarm.EditProperties(); },
         [](TRunningPanel& p) { p.alarm.WebSubmit(QStringLiteral("H7")); },
         [](TRunningPanel&, QDialog& d) { Row<TWLXSpinEdit>(d, "Zeit", "MinuteSpin")->SetValue(30); },
         std::nullopt, mtCustom,
         [](TRunningPanel& p) { EXPECT_EQ(p.alarm.AlarmSecondOfDay(), 7 * 3600 + 30 * 60); }},
        {"time switch: a browser sets a programme, the person changes nothing", {}, editTimer, browserProgramme,
         {}, std::nullopt, mtCustom, programmeAt(8)},
        {"time switch: both set a programme, the person keeps the browser's", {}, editTimer, browserProgramme,
         addTime(0), mrNo, mtConfirmation, programmeAt(8)},
        {"time switch: both set a programme, the person takes his", {}, editTimer, browserProgramme, addTime(9),
         mrYes, mtConfirmation, programmeAt(9)},
        {"switch: a browser switches it on, the person edits its hint", {},
         [](TRunningPanel& p) { p.toggle.EditProperties(); }, [](TRunningPanel& p) { p.toggle.WebAction(2); },
         [](TRunningPanel&, QDialog& d) {
             // The switch has a dialog class of its own, so the field is reached through it and
             // not through Row.
             static_cast<TSchalterDlg&>(d).HintEdit->setText(QStringLiteral("Pumpe"));
         },
         std::nullopt, mtCustom,
         [](TRunningPanel& p) {
             // The browser's switching must survive the OK, although the dialog opened while the
             // switch was still off.
             EXPECT_TRUE(p.toggle.State());
             EXPECT_EQ(p.toggle.Hint, QStringLiteral("Pumpe"));
         }},
        {"user library: its steps count on in its user values, the person changes nothing",
         [](TRunningPanel& p) {
             // Agreement to the library file is given before Load is called.
             AgreeToUserLibrary(OpenLibraryFile(QStringLiteral(EXAMPLE_LIBRARY)));
             ASSERT_TRUE(p.library->Load(QStringLiteral(EXAMPLE_LIBRARY)));
             p.library->SimReset();
             // The first of two steps; the second comes while the dialog stands. The user value
             // must then be 2, whereas writing back what the dialog opened with would give 1.
             p.library->Calculate();
         },
         [](TRunningPanel& p) { p.library->EditProperties(); }, [](TRunningPanel& p) { p.library->Calculate(); },
         {}, std::nullopt, mtCustom, [](TRunningPanel& p) { EXPECT_EQ(p.library->ExtUser[0], 2.0L); }},
        {"Y(t) save: REC falls and a recording runs when the file is chosen", record(3, true), saveYt,
         record(2, false), chooseFile, mrOk, mtInformation,
         [noFile](TRunningPanel& p) {
             noFile(p);
             // The notice must not end the recording that Record(2, false) left running.
             EXPECT_TRUE(p.yt.Recording);
         }},
        {"Y(t) save: a recording was made meanwhile, the person saves it", record(3, true), saveYt,
         record(2, true), chooseFile, mrYes, mtConfirmation, savedSamples(2)},
        {"Y(t) save: a recording was made meanwhile, the person declines", record(3, true), saveYt,
         record(2, true), chooseFile, mrNo, mtConfirmation, noFile},
        {"Y(t) save: nothing changed meanwhile", record(3, true), saveYt, {}, chooseFile, std::nullopt,
         mtCustom, savedSamples(3)},
        {"table export: a row added meanwhile is written", [](TRunningPanel& p) { p.AddRow(); },
         [](TRunningPanel& p) { p.table.Command(1); }, [](TRunningPanel& p) { p.AddRow(); }, chooseFile,
         std::nullopt, mtCustom,
         [file](TRunningPanel&) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             // The row added before the dialog and the one added while it stood both count: 1 + 2
             // = 3 line ends. Rows gathered when the dialog opened would give 2.
             EXPECT_EQ(f.readAll().count("\r\n"), 3);  // the heading and both rows
         }},
        {"table export: /RST clears the table meanwhile, the person declines", [](TRunningPanel& p) { p.AddRow(); },
         [](TRunningPanel& p) { p.table.Command(1); },
         [](TRunningPanel& p) { p.Reset(p.tableIn, *p.tableC, 2); }, chooseFile, mrNo, mtConfirmation, noFile},
        {"plotter save: |RST clears the plot meanwhile, the person declines", [](TRunningPanel& p) { p.DrawLine(); },
         [](TRunningPanel& p) { p.plotter.Command(3); },
         [](TRunningPanel& p) { p.Reset(p.plotterIn, *p.plotterC, 13); }, chooseFile, mrNo, mtConfirmation,
         noFile},
        // The run steps while the question after the file dialog stands, too.
        {"Y(t) save: the person saves the recording made meanwhile, and REC falls while he is asked",
         record(3, true), saveYt, record(2, true), chooseFile, mrYes, mtConfirmation,
         [noFile](TRunningPanel& p) {
             // The person said yes, but to a recording that had ended; the one begun since is
             // still running, so nothing is written and he is told.
             noFile(p);
             EXPECT_TRUE(p.yt.Recording);
         },
         record(4, false), mtInformation},
        {"Y(t) save: the person saves the recording made meanwhile, and another is made while he is asked",
         record(3, true), saveYt, record(2, true), chooseFile, mrYes, mtConfirmation, noFile, record(4, true),
         mtInformation},
        {"Y(t) load: a recording was made meanwhile, the person keeps it", recordAndKeepFile, loadYt,
         record(2, true), chooseFile, mrNo, mtConfirmation, shownSamples(2)},
        {"Y(t) load: a recording was made meanwhile, the person replaces it", recordAndKeepFile, loadYt,
         record(2, true), chooseFile, mrYes, mtConfirmation, shownSamples(5)},
        {"Y(t) load: the person replaces the recording made meanwhile, and REC falls while he is asked",
         recordAndKeepFile, loadYt, record(2, true), chooseFile, mrYes, mtConfirmation,
         [](TRunningPanel& p) {
             EXPECT_TRUE(p.yt.Recording);
             // These are the 4 samples of the recording begun during the question, not the file's
             // 5 and not the 2 he agreed to replace.
             EXPECT_EQ(p.yt.Channels[0].size(), 4u);
         },
         record(4, false), mtInformation},
        {"table export: the person saves the table cleared meanwhile, and /RST clears it again while he is asked",
         [](TRunningPanel& p) { p.AddRow(); }, [](TRunningPanel& p) { p.table.Command(1); },
         [](TRunningPanel& p) { p.Reset(p.tableIn, *p.tableC, 2); }, chooseFile, mrYes, mtConfirmation, noFile,
         [](TRunningPanel& p) {
             // The first reset left /RST low, so it goes up again here, and AddRow's first
             // Calculate takes that in. The table is empty both before and after this step, so
             // comparing its contents alone would not show that anything happened, yet the person
             // has to be told.
             p.tableIn.High(2);
             p.AddRow();
             p.Reset(p.tableIn, *p.tableC, 2);
         },
         mtInformation},
        {"plotter save: the person saves the plot cleared meanwhile, and |RST clears it again while he is asked",
         [](TRunningPanel& p) { p.DrawLine(); }, [](TRunningPanel& p) { p.plotter.Command(3); },
         [](TRunningPanel& p) { p.Reset(p.plotterIn, *p.plotterC, 13); }, chooseFile, mrYes, mtConfirmation,
         noFile,
         [](TRunningPanel& p) {
             p.plotterIn.High(13);
             // |RST rises in a step of its own, so that the reset is over before the pen moves. As
             // with the table, the plot ends up as empty as it was when the question was asked.
             p.plotterC->Calculate();
             p.DrawLine();
             p.Reset(p.plotterIn, *p.plotterC, 13);
         },
         mtInformation},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Done before the row's own preparation, which may write the file. The checks for no file
        // would otherwise find one left by an earlier row.
        QFile::remove(file);
        // Declared before the responders, whose lambdas refer to it, so that it outlives them.
        TRunningPanel panel;
        if (row.before)
            row.before(panel);
        // The first box is answered as the row says, after what happens while it stands.
        const TScopedMessageResponder restores;
        std::vector<TMessageRequest> told;
        SetMessageResponder([&](const TMessageRequest& request) {
            told.push_back(request);
            // The request is already recorded, so the size is 1 for the first box. A later box, or
            // one in a row that expects none, gets its default answer, and the counts after the
            // dialog tell whether it belonged there.
            if (told.size() > 1 || !row.asked)
                return request.defaultResult;
            if (row.whileAsked)
                row.whileAsked(panel);
            return *row.asked;
        });
        TScopedDialogResponder dialogs;
        dialogs.Answer([&](QDialog& d) {
            // The order matters: the dialog already shows the old state when the change is made
            // beneath it, and the person edits after that, just before OK.
            if (row.change)
                row.change(panel);
            if (row.edit)
                row.edit(panel, d);
            return int(mrOk);
        });
        row.open(panel);
        // Counts the dialogs only; message boxes go into told. A row whose command opened nothing
        // fails here.
        EXPECT_EQ(dialogs.Count(), 1);
        // One box for the question and one for the notice after it, so 0, 1 or 2 in all. On a
        // mismatch the text of the last box is printed.
        EXPECT_EQ(told.size(), (row.asked ? 1u : 0u) + (row.toldAfter ? 1u : 0u))
            << (told.empty() ? "" : qPrintable(told.back().text));
        // The count above does not stop the test when it fails, so the list may be empty here.
        if (row.asked && !told.empty()) {
            EXPECT_EQ(told.front().type, row.boxType);
        }
        if (row.toldAfter && told.size() == 2) {
            EXPECT_EQ(told.back().type, *row.toldAfter);
        }
        row.check(panel);
    }
}
