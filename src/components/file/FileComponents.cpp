/*
 * Moves data between circuit pins and files, by bytes or by lines. The byte components act on
 * clock edges only: one edge samples the reset pin, the opposite edge accesses the file under the
 * reset state sampled before. The line component keeps its file in memory and only picks from that
 * list in a step, reloading when its reset pin falls. SimReset prepares a run by setting the edge
 * memories of the byte components and loading the line file.
 */
#include "components/file/FileComponents.h"

#include "components/core/BlockSupport.h"
#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "platform/Context.h"
#include "platform/Cp1252.h"
#include "platform/FileIO.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ValueText.h"
#include "ui/Formats.h"
#include "ui/PropertySheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

// --- TBTFileAccess ---------------------------------------------------------------------------

TBTFileAccess::TBTFileAccess(const TComponentDescription& description, QString fileName,
                             bool saveRow)
    : TBTFileBlock(description, 20, 34), FileName(std::move(fileName)), m_saveRow(saveRow)
{
}

void TBTFileAccess::DescribeSettings(TSettingsFields& fields)
{
    fields.Add(FileName, TStreamKind::String);
}

int TBTFileAccess::EditProperties()
{
    const QString word = Translate(QStringLiteral("Datei"));
    const int result = BlockSupport::ShowSettings(*this, [&](TPropScrollbox& sheet) {
        const QString caption = word + QStringLiteral(" [*.*]");
        const QString filter = word + QStringLiteral(" (*.*)|*.*");
        // The flag is fixed by the subclass: true for the byte writer, false for the two readers.
        if (m_saveRow)
            sheet.AddSaveFileProp(caption, FileName, 0, 250, filter, QString());
        else
            sheet.AddFileProp(caption, FileName, 0, 250, filter, QString());
    });
    // Runs whatever result the dialog gave, so an override cannot take it as a sign that settings
    // were accepted.
    DialogClosed();
    return result;
}

QString TBTFileAccess::GetHint() const
{
    return FileWrites::HintWithFile(TBTFileBlock::GetHint(), FileName);
}

// --- TBTFileRead -----------------------------------------------------------------------------

const TComponentDescription TBTFileRead::Description{
    .Name = "TBTFileRead", .Prefix = {"FileRead"}, .HelpContext = 18585,
    .TypeName = {"Datei\rBytes lesen", "File\rRead bytes", "Fichier\rLecture octets"},
    .Caption = {"RD"}, .Inputs = {2}, .Outputs = {9}, .InputNames = "|CLK /RST",
    .OutputNames = "/EOF D7..0", .Category = TPaletteCategory::Dateizugriff};

TBTFileRead::TBTFileRead()
    : TBTFileAccess(Description, ProgramPath(QStringLiteral("Data/Bytes.txt")), false)
{
}

void TBTFileRead::SetByte(int byte)
{
    // Outputs are listed from the bottom up: of the nine, bit 0 goes to index 8 and bit 7 to index
    // 1, leaving index 0 to "/EOF".
    for (int bit = 0; bit < 8; ++bit)
        SetOutputDigital(OutputFromTop(bit), (byte >> bit) & 1);
}

// A rising clock samples "/RST", a falling one reads. Steps without a clock change leave all
// outputs as they are.
void TBTFileRead::Calculate()
{
    const bool clock = GetInputDigital(InClock);
    if (clock == m_lastClock)
        return;
    m_lastClock = clock;
    if (clock) {
        m_reset = GetInputDigital(InReset);
        // Only the change from high to low rewinds. As m_lastReset starts true, a "/RST" that is
        // low at the first rising clock counts as such a change.
        if (m_reset != m_lastReset && !m_reset) {
            SetByte(0);
            Position = 0;
        }
        m_lastReset = m_reset;
        return;
    }
    // The resolved name replaces the setting, so the hint shows the file actually looked for.
    FileName = FindDataFile(FileName);
    QFile file(FileName);
    const bool open = file.open(QIODevice::ReadOnly) && file.seek(Position);
    // Judged before the read moves Position: with a file of two bytes the output is high for both
    // reads and goes low at the third falling clock, which delivers 0. A file that cannot be
    // opened also gives low.
    SetOutputDigital(OutEof, open && Position < file.size());
    if (m_reset) {
        char byte = 0;
        if (open && file.getChar(&byte))
            ++Position;
        else
            byte = 0;
        // The cast keeps bytes from 128 up positive where char is signed.
        SetByte(static_cast<uint8_t>(byte));
    }
}

void TBTFileRead::SimReset()
{
    SetByte(0);
    m_lastClock = false;
    m_lastReset = true;
    m_reset = true;
    Position = 0;
}

// --- TBTFileWrite ----------------------------------------------------------------------------

const TComponentDescription TBTFileWrite::Description{
    .Name = "TBTFileWrite", .Prefix = {"FileWrite"}, .HelpContext = 18590,
    .TypeName = {"Datei\rBytes schreiben", "File\rWrite bytes", "Ecriture octets\rdans fichier"},
    .Caption = {"WR"}, .Inputs = {10}, .Outputs = {0}, .InputNames = "D0..7 |CLK /RST",
    .Category = TPaletteCategory::Dateizugriff};

TBTFileWrite::TBTFileWrite() : TBTFileAccess(Description, QStringLiteral("DATA\\BYTES.TXT"), true)
{
}

QString TBTFileWrite::Target()
{
    return ResolveDataFileToWrite(FileName);
}

void TBTFileWrite::Truncate()
{
    const QString path = Target();
    if (!path.isEmpty())
        ReplaceFileChecked(path, QByteArray());
}

// The edges are the reverse of the reader's: a falling clock samples "/RST" and may empty the
// file, a rising one appends a byte. While the sampled "/RST" is low nothing is appended.
void TBTFileWrite::Calculate()
{
    const bool clock = GetInputDigital(InClock);
    if (clock == m_lastClock)
        return;
    m_lastClock = clock;
    if (!clock) {
        m_reset = GetInputDigital(InReset);
        // Empties the file once per fall of "/RST"; staying low over further clocks does not write
        // again.
        if (m_reset != m_lastReset && !m_reset)
            Truncate();
        m_lastReset = m_reset;
        return;
    }
    if (!m_reset)
        return;
    char byte = 0;
    // Input k carries bit k: D0 and D6 high give 1 + 64 = 65, the letter A.
    for (int bit = 0; bit < 8; ++bit)
        if (GetInputDigital(bit))
            byte = static_cast<char>(byte | (1 << bit));
    const QString path = Target();
    if (!path.isEmpty())
        AppendChecked(path, QByteArray(1, byte));
}

// Leaves the file's contents alone: a new run appends to what is there until "/RST" empties it.
// With m_reset true, a rising clock before any falling one already writes.
void TBTFileWrite::SimReset()
{
    ForgetWriteFailures();
    m_lastClock = false;
    m_lastReset = true;
    m_reset = true;
}

// --- TBTFileReadLine -------------------------------------------------------------------------

const TComponentDescription TBTFileReadLine::Description{
    .Name = "TBTFileReadLine", .Prefix = {"RDLN"}, .HelpContext = 18591,
    .TypeName = {"Datei\rReadLine", "File\rReadLine", "Fichier\rReadLine"}, .Caption = {"RD"},
    .Inputs = {2}, .Outputs = {2}, .InputNames = "i |RST", .OutputNames = "/EOF $LN",
    .Category = TPaletteCategory::Dateizugriff};

TBTFileReadLine::TBTFileReadLine()
    : TBTFileAccess(Description, ProgramPath(QStringLiteral("Data/Lines.txt")), false)
{
}

void TBTFileReadLine::Load()
{
    // Cleared first, so that a missing or unreadable file leaves no lines of an earlier load. A
    // missing file is not reported, a failed read is.
    Lines.clear();
    const QString fileName = FindDataFile(FileName);
    if (!QFileInfo::exists(fileName))
        return;
    QByteArray bytes;
    QString error;
    if (!ReadWholeFile(fileName, kMaxFileBytes, &bytes, &error)) {
        // The exchange sets the flag while testing it, so repeated resets in a run show the
        // message once. Labels may hold '\r' as a line break, which the caption replaces by a
        // space.
        if (!std::exchange(m_loadReported, true))
            MessageBoxAfterStep(error, QString(GetLabel()).replace(QLatin1Char('\r'), QLatin1Char(' ')),
                                mtWarning);
        return;
    }
    QString text = FromCp1252(bytes);
    // Pairs go first: replacing single '\r' before them would turn each "\r\n" into two line ends
    // and add empty lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Lines = text.split(QLatin1Char('\n'));
    // A final line end closes the last line and opens no new one: "a\nb\n" splits into "a", "b"
    // and "", and the last is dropped. An empty text splits into one empty string, dropped too, so
    // an empty file has no lines.
    if (text.endsWith(QLatin1Char('\n')) || text.isEmpty())
        Lines.removeLast();
    // Every step hands the line on: a longer one keeps its beginning, so that a step costs
    // the same whatever the file holds.
    bool cut = false;
    for (QString& line : Lines) {
        if (line.size() > kMaxLineChars) {
            CutText(line, kMaxLineChars);
            // Gives back the memory of the part cut off, since the list lives on after loading.
            line.squeeze();
            cut = true;
        }
    }
    if (cut && !std::exchange(m_longLineReported, true))
        MessageBoxAfterStep(Lang3Q("Die Datei \"%1\" hat Zeilen mit mehr als %2 Zeichen; "
                                   "von ihnen wird nur der Anfang gelesen.",
                                   "The file \"%1\" has lines of more than %2 characters; "
                                   "only their beginning is read.",
                                   "Le fichier \"%1\" contient des lignes de plus de %2 "
                                   "caractères ; seul leur début est lu.")
                                .arg(QDir::toNativeSeparators(fileName))
                                .arg(kMaxLineChars),
                            QString(GetLabel()).replace(QLatin1Char('\r'), QLatin1Char(' ')),
                            mtWarning);
}

void TBTFileReadLine::Calculate()
{
    const bool reset = GetInputDigital(InReset);
    if (reset != m_lastReset) {
        m_lastReset = reset;
        if (!reset)
            Load();
    }
    const int64_t index = RoundHalfEven(GetInputValue(InIndex));
    // The index -1 means hold: both outputs keep their last values. Other negative indexes count
    // as outside the list.
    if (index == -1)
        return;
    // With an empty list the upper bound is -1, so index 0 is already outside and Lines.at is not
    // reached.
    const bool eof = index < 0 || index > Lines.size() - 1;
    SetOutputDigital(OutEof, eof);
    SetOutputText(OutLine, eof ? QString() : Lines.at(qsizetype(index)));
}

void TBTFileReadLine::SimReset()
{
    // Both flags are cleared before Load, which may set them again for the new run.
    m_loadReported = false;
    m_longLineReported = false;
    Load();
}

void TBTFileReadLine::SimEnd() {}
