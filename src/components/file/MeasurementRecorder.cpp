/*
 * Records channel values as text rows, one row per falling "|Add", in a file under the "Data"
 * folder. Calculate watches the two control pins behind the channels and either appends the row
 * built by Line or, when "/RST" falls, has StartFile choose and empty a file. SimReset starts the
 * first file, so FileName is set before rows arrive. The pin count decides how many channels are
 * written; Channels is its counterpart in the settings and the dialog.
 */
#include "components/file/MeasurementRecorder.h"

#include "components/core/BlockSupport.h"
#include "core/model/FormatVersion.h"
#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Cp1252.h"
#include "platform/Filer.h"
#include "platform/TimeText.h"
#include "ui/PropertySheet.h"

#include <QFileInfo>
#include <QLocale>

const TComponentDescription TBTMesswertRecorder::Description{
    .Name = "TBTMesswertRecorder", .Prefix = {"REC"}, .HelpContext = 18560,
    .TypeName = {"Messwert-\rRekorder", "Data recorder", "Enregistreur\rde données"},
    .Caption = {"MWR", "REC", "REC"}, .Inputs = {3, 3, kMaxChannels + 2}, .Outputs = {0},
    .InputNames = "E1 |Add /RST", .Category = TPaletteCategory::Dateizugriff};

TBTMesswertRecorder::TBTMesswertRecorder()
    : TBTFileBlock(Description, 38, 32),
      FilePrefix(Lang3Q("Datei", "File", "Fichier"))
{
    for (TFormat& f : Formats) {
        f.Options = TFormatOptions{TFormatOption::Fixed};
        f.Digits = 4;
        f.Decimals = 2;
    }
}

// The two control pins must stay last: Calculate finds them at InputCount - 2 and InputCount - 1.
// Three channels give E1, E2, E3, |Add, /RST.
void TBTMesswertRecorder::NameInputs()
{
    QStringList names;
    for (int k = 1; k <= InputCount - 2; ++k)
        names << QStringLiteral("E%1").arg(k);
    names << QStringLiteral("|Add") << QStringLiteral("/RST");
    NamePins(Inputs, names);
}

void TBTMesswertRecorder::CheckStoredPins(int32_t inputs, int32_t outputs) const
{
    // The least is one channel plus the two control pins.
    TReader::CheckCount(inputs, 3, kMaxChannels + 2, "InputCount");
    TReader::CheckCount(outputs, 0, 0, "OutputCount");
}

void TBTMesswertRecorder::DescribeSettings(TSettingsFields& fields)
{
    fields.Add(Channels, TStreamKind::Integer).Within(1, kMaxChannels);
    fields.Add(FilePrefix, TStreamKind::String);
    fields.Add(RecordDate, TStreamKind::Boolean);
    fields.Add(RecordTime, TStreamKind::Boolean);
    fields.Add(Overwrite, TStreamKind::Boolean);
    // Describes the formats of all possible channels, not just of those in use.
    for (TFormat& f : Formats)
        fields.Add(BlockSupport::FormatField(f)).Since(FormatVersion::kPrintSettings);
}

int TBTMesswertRecorder::EditProperties()
{
    // The pins are the authority: Channels is taken from them before the dialog and applied to
    // them afterwards.
    Channels = InputCount - 2;
    // A copy, because the dialog edits Channels. Channels added there get their format rows when
    // the dialog is next opened.
    const int shown = Channels;
    const int result = BlockSupport::ShowSettings(*this, [&](TPropScrollbox& sheet) {
        // During a run the count is not offered, so SetInputCount below receives the number
        // already in place.
        if (!Ctx().SimRunning && !Ctx().RuntimeMode)
            sheet.AddSpinProp(Translate(QStringLiteral("Kanäle")), Channels, 1, kMaxChannels, 64);
        sheet.AddEditProp(Translate(QStringLiteral("Dateipräfix")), FilePrefix, 0, 120);
        sheet.AddCheckProp(Translate(QStringLiteral("Datei überschreiben")), Overwrite);
        sheet.AddCheckProp(Translate(QStringLiteral("Zeit aufzeichnen")), RecordTime);
        sheet.AddCheckProp(Translate(QStringLiteral("Datum aufzeichnen")), RecordDate);
        sheet.AddCaptionProp(Translate(QStringLiteral("Format")));
        for (int k = 0; k < shown; ++k)
            sheet.AddFormatProp(Translate(QStringLiteral("Kanal")) + QStringLiteral(" %1").arg(k + 1),
                                Formats[size_t(k)]);
    });
    Channels = std::clamp(Channels, 1, kMaxChannels);
    SetInputCount(Channels + 2);
    return result;
}

QString TBTMesswertRecorder::GetHint() const
{
    QString hint = TBTFileBlock::GetHint();
    if (!FilePrefix.isEmpty())
        hint += QStringLiteral("\r\"") + FilePrefix + QLatin1Char('"');
    return hint;
}

void TBTMesswertRecorder::StartFile()
{
    // The prefix names a file, never a folder: separators in it do not lead out of "Data".
    const QString stem = FileWrites::DataFolder() + SafeFileName(FilePrefix);
    if (Overwrite) {
        FileName = stem + QStringLiteral(".TXT");
    } else {
        // Takes the first free number, gaps included: with 1 and 3 present the new file gets 2.
        int k = 1;
        while (QFileInfo::exists(stem + QString::number(k) + QStringLiteral(".TXT")))
            ++k;
        FileName = stem + QString::number(k) + QStringLiteral(".TXT");
    }
    // Creates the file at once, even before any row exists, so that its number is taken for the
    // next search. In overwrite mode this drops the old rows.
    ReplaceFileChecked(FileName, QByteArray());
}

QString TBTMesswertRecorder::Line() const
{
    QStringList fields;
    const int channels = InputCount - 2;
    for (int k = 0; k < channels; ++k) {
        const TFormat& f = Formats[size_t(k)];
        // Unformatted channels write the input's text as it is; the others format its numeric
        // value.
        fields << (f.Options.Contains(TFormatOption::Unformatted)
                       ? GetInputText(k)
                       : f.FormatValue(static_cast<double>(GetInputValue(k))));
    }
    // Read once, so that time and date belong to the same moment even around midnight.
    const QDateTime now = Clock().LocalTime();
    if (RecordTime)
        fields << LongTimeText(now.time());
    if (RecordDate)
        fields << SystemDateText(now.date());
    return fields.join(QLatin1Char(';'));
}

void TBTMesswertRecorder::Calculate()
{
    const int channels = InputCount - 2;
    const bool add = GetInputDigital(channels);
    const bool reset = GetInputDigital(channels + 1);
    // A row needs "/RST" high in the step where "|Add" falls. If both fall together, no row is
    // written and a new file begins.
    if (reset && m_lastAdd && !add)
        AppendChecked(FileName, ToCp1252(Line() + QStringLiteral("\r\n")));
    if (!reset && m_lastReset)
        StartFile();
    // Kept up to date during reset as well, so an "|Add" that falls while "/RST" is low is not
    // made up for later.
    m_lastAdd = add;
    m_lastReset = reset;
}

void TBTMesswertRecorder::SimReset()
{
    // Must precede StartFile, whose write already registers the run's file and may give a notice;
    // clearing afterwards would lose both.
    ForgetWriteFailures();
    StartFile();
}

// Nothing is left to do, as each row went to the file in its own step.
void TBTMesswertRecorder::SimEnd() {}
