/*
 * Starts programs and opens files when a trigger input falls. Both components go the same way:
 * FallingEdge finds the edge in Calculate, StartLater packs the request into a zero timer, and
 * CarryOutLaunch runs it from the event loop and shows a box on failure. The flag that limits the
 * boxes is shared between the component and its waiting starts. ResetRun has to come at the start
 * of a run, because it sets both the trigger memory and that flag.
 */
#include "components/system/ProgramStart.h"

#include "components/core/BlockSupport.h"
#include "components/file/FileBlock.h"
#include "components/signal/SignalSupport.h"
#include "core/model/Translator.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "ui/Formats.h"
#include "ui/PropertySheet.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

namespace {

constexpr int32_t kHelp = 18555;

// A stored name as found among the data files, or as written when it is no data file there
// (a program on the search path, an address).
QString FoundOrAsWritten(const QString& name)
{
    const QString found = FindDataFile(name);
    return QFileInfo::exists(found) ? found : name;
}

void CarryOutLaunch(const TLaunchRequest& request, const QString& caption, bool& failureTold)
{
    QString why;
    const TLaunchResult result = Launch(request, &why);
    // Later failures of the run end here without a box; the launch itself is still tried each
    // time.
    if (result == TLaunchResult::Done || failureTold)
        return;
    // Told once per run: a trigger that fires again and again must not bury the run in boxes.
    failureTold = true;
    MessageBoxText(LaunchFailureText(result, request, why), caption, mbOK, mtWarning);
}

} // namespace

// --- TBTProgramStart -------------------------------------------------------------------------

TBTProgramStart::TBTProgramStart(const TComponentDescription& description)
{
    Describe(description);
    SignalSupport::MakeBlock(*this, false);
}

void TBTProgramStart::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    DrawMarkText(canvas, CenterX() - 10, CenterY() - 34, 36, QStringLiteral("X"));
}

bool TBTProgramStart::FallingEdge(int trigger)
{
    const bool level = GetInputDigital(trigger);
    // Levels high, low, low give false, true, false. After ResetRun the remembered level is low,
    // so a trigger that is low from the start does not fire; it has to be seen high first.
    const bool falling = m_lastTrigger && !level;
    m_lastTrigger = level;
    return falling;
}

void TBTProgramStart::StartLater(TLaunchRequest request) const
{
    QString caption = GetLabel();
    // A label may hold line breaks as '\r'; the title of a message box needs one line.
    caption.replace(QLatin1Char('\r'), QLatin1Char(' '));
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no event loop to wait for, so the launch happens at
    // once.
    if (!app) {
        CarryOutLaunch(request, caption, *m_failureTold);
        return;
    }
    // Starting a program or a viewer is no work for the step; it waits for the event loop.
    QTimer::singleShot(0, app, [request = std::move(request), caption = std::move(caption),
                                told = m_failureTold] { CarryOutLaunch(request, caption, *told); });
}

void TBTProgramStart::ResetRun()
{
    m_lastTrigger = false;
    // A new flag object, not a reset of the old one: starts still waiting from the last run keep
    // their own flag and cannot use up the new run's one report.
    m_failureTold = std::make_shared<bool>(false);
}

// --- TBTEXE ----------------------------------------------------------------------------------

const TComponentDescription TBTEXE::Description{
    .Name = "TBTEXE", .Prefix = {"EXE"}, .HelpContext = kHelp,
    .TypeName = {"Programm starten", "Execute", "Exécuter"}, .Inputs = {1},
    .Outputs = {0}, .InputNames = "|E", .Category = TPaletteCategory::AllgemeinPC};

TBTEXE::TBTEXE() : TBTProgramStart(Description)
{
    Editable = true;
    DataVersion = CurrentDataVersion;
}

void TBTEXE::WriteData(TWriter& writer)
{
    DataVersion = CurrentDataVersion;
    TBTProgramStart::WriteData(writer);
    // ReadData takes the fields in this same order; a new field goes at the end, with a higher
    // CurrentDataVersion.
    writer.WriteString(File);
    writer.WriteString(Parameters);
    writer.WriteInteger(WindowState);
    writer.WriteString(Action);
}

void TBTEXE::ReadData(TReader& reader, uint8_t version)
{
    TBTProgramStart::ReadData(reader, version);
    QString stored = reader.ReadString();
    if (DataVersion < 5) {
        // Older records keep '"file" parameters' in one string, the window maximised.
        Parameters.clear();
        // Example: "a.exe" -x, quotes included, has its last quote at 6, so the parameters start
        // at 8 (-x) and the file is the 5 characters from 1 (a.exe). Text without quotes is the
        // file as a whole.
        const qsizetype quote = stored.lastIndexOf(QLatin1Char('"'));
        if (stored.contains(QLatin1Char('"')) && quote > 0) {
            Parameters = stored.mid(quote + 2).left(255);
            stored = stored.mid(1, quote - 1);
        }
        WindowState = 2;
        Action.clear();
    } else {
        Parameters = reader.ReadString();
        WindowState = reader.ReadInteger();
        // Version 5 records have no action; reading one from them would take data that belongs to
        // what follows.
        Action = DataVersion >= 6 ? reader.ReadString() : QString();
    }
    File = FoundOrAsWritten(stored);
    DataVersion = CurrentDataVersion;
}

int TBTEXE::EditProperties()
{
    const QString word = Translate(QStringLiteral("Datei"));
    const QString filter = word + QStringLiteral(" (*.*)|*.*");
    const QStringList windows{Translate(QStringLiteral("Maximiert")),
                              Translate(QStringLiteral("Normal")),
                              Translate(QStringLiteral("Minimiert"))};
    // Row order: maximised, normal, minimised; the stored state: normal, minimised, maximised.
    static constexpr int32_t kRowOfState[3] = {1, 2, 0};
    // The inverse of the table above: state 2 shows as row 0, and row 0 gives state 2 again.
    // Change both together.
    static constexpr int32_t kStateOfRow[3] = {2, 0, 1};
    int32_t row = kRowOfState[std::clamp(WindowState, 0, 2)];
    const int result = BlockSupport::ShowSettings(*this, [&](TPropScrollbox& sheet) {
        sheet.AddFileProp(word + QStringLiteral(" [*.*]"), File, 0, 300, filter, QString());
        sheet.AddFileProp(Translate(QStringLiteral("Parameter")), Parameters, 0, 300, filter,
                          QString());
        sheet.AddComboProp(Translate(QStringLiteral("Fenster")), row, windows, 80);
        sheet.AddEditComboProp(Translate(QStringLiteral("Aktion")), Action,
                               {QStringLiteral("OPEN"), QStringLiteral("PRINT"),
                                QStringLiteral("EXPLORE")},
                               80);
    });
    // If the row is left alone, a stored state out of range comes back clamped: 7 is treated as 2,
    // shown as row 0 and kept as 2.
    WindowState = kStateOfRow[std::clamp(row, 0, 2)];
    return result;
}

QString TBTEXE::GetHint() const
{
    return FileWrites::HintWithFile(TBTProgramStart::GetHint(), File);
}

// The request's fields are action, file, parameters and folder; there is no folder setting, so the
// last stays empty.
void TBTEXE::Calculate()
{
    // The window state has no say here: a started program places its own windows.
    if (FallingEdge(0))
        StartLater({Action, File, Parameters, QString()});
}

void TBTEXE::SimReset()
{
    ResetRun();
}

// --- TBTEXEPARAM -----------------------------------------------------------------------------

const TComponentDescription TBTEXEPARAM::Description{
    .Name = "TBTEXEPARAM", .Prefix = {"EXEC"}, .HelpContext = kHelp,
    .TypeName = {"ShellExecute"}, .Inputs = {6}, .Outputs = {0},
    .InputNames = "$PRG $PAR $DIR $ACT WS |E", .Category = TPaletteCategory::AllgemeinPC};

TBTEXEPARAM::TBTEXEPARAM() : TBTProgramStart(Description) {}

void TBTEXEPARAM::Calculate()
{
    // The texts are read only at the edge, so the request holds them as they stood then, even if
    // the inputs change before the launch.
    if (FallingEdge(InTrigger))
        StartLater({GetInputText(InAction), GetInputText(InProgram),
                    GetInputText(InParameters), GetInputText(InFolder)});
}

void TBTEXEPARAM::SimReset()
{
    ResetRun();
}
