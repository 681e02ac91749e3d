/*
 * Samples the channel inputs into a temporary working file and plays that file back on the
 * outputs. Calculate drives both: each change of "RUN" closes the stream, and "P/R" at the rising
 * edge decides whether the file is truncated for recording or opened for reading. With
 * RecordToFile set, the sample file is copied in before playback and the working file is copied
 * out when a recording ends. If that copy fails or frames were lost, KeepRecording finds the
 * recording another place. The channel count in use is InputCount - 2, so pins and frame size
 * change together.
 */
#include "components/file/Sampler.h"

#include "components/core/BlockSupport.h"
#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/Filer.h"
#include "platform/Paths.h"
#include "ui/Formats.h"
#include "ui/PropertySheet.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtEndian>

const TComponentDescription TBTSampler::Description{
    .Name = "TBTSampler", .Prefix = {"SMP"}, .HelpContext = 18575,
    .TypeName = {"Sampler", "Sampler", "Sampleur"}, .Caption = {"SMP"},
    .Inputs = {6, 3, kMaxChannels + 2}, .Outputs = {6, 3, kMaxChannels + 2},
    .InputNames = "RUN P/R E1..4", .OutputNames = "A4..1 PLY REC",
    .Category = TPaletteCategory::Dateizugriff};

TBTSampler::TBTSampler()
    : TBTFileBlock(Description, 38, 32), SampleFile(ProgramPath(QStringLiteral("Data/SAMPLE.SMP")))
{
    MakeWorkingFile();
}

TBTSampler::~TBTSampler()
{
    m_stream.close();
    if (!m_workingFile.isEmpty() && !m_workingFileKept)
        QFile::remove(m_workingFile);
}

void TBTSampler::MakeWorkingFile()
{
    // Cleared first, so a failure below leaves an empty name, which the destructor takes as
    // nothing to remove.
    m_workingFile.clear();
    m_workingFileKept = false;
    QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/SMPXXXXXX"));
    // The object goes at the end of this function and would take its file along; only the name is
    // used from here on.
    temp.setAutoRemove(false);
    if (temp.open())
        m_workingFile = temp.fileName();
}

void TBTSampler::TakeNewWorkingFileIfKept()
{
    if (m_workingFileKept)
        MakeWorkingFile();
}

void TBTSampler::NameInputs()
{
    QStringList names{QStringLiteral("RUN"), QStringLiteral("P/R")};
    for (int k = 1; k <= InputCount - 2; ++k)
        names << QStringLiteral("E%1").arg(k);
    NamePins(Inputs, names);
}

void TBTSampler::NameOutputs()
{
    // Outputs are addressed from the top: REC is 0, PLY is 1 and channel k is k + 1, so A1 is 2.
    Outputs[size_t(OutputFromTop(0))]->SetName(QStringLiteral("REC"));
    Outputs[size_t(OutputFromTop(1))]->SetName(QStringLiteral("PLY"));
    for (int k = 1; k <= OutputCount - 2; ++k)
        Outputs[size_t(OutputFromTop(k + 1))]->SetName(QStringLiteral("A%1").arg(k));
}

void TBTSampler::CheckStoredPins(int32_t inputs, int32_t outputs) const
{
    TReader::CheckCount(inputs, 3, kMaxChannels + 2, "InputCount");
    // Both bounds are the input count, because each channel input has its output and two pins on
    // either side are for control and state.
    TReader::CheckCount(outputs, inputs, inputs, "OutputCount");
}

void TBTSampler::SetChannelCount(int32_t channels)
{
    // A count of 20 becomes 16, giving 18 pins on each side. Calculate takes its channel count
    // from the pins, and its frame buffer has room for 16.
    Channels = std::clamp(channels, 1, kMaxChannels);
    SetInputCount(Channels + 2);
    SetOutputCount(Channels + 2);
}

void TBTSampler::DescribeSettings(TSettingsFields& fields)
{
    // No range is set here: ReadData passes the value through SetChannelCount, which clamps it.
    fields.Add(Channels, TStreamKind::Integer);
    fields.Add(PeriodMs, TStreamKind::Integer).Within(1, 1000);
    fields.Add(RecordToFile, TStreamKind::Boolean);
    fields.Add(Loop, TStreamKind::Boolean);
    fields.Add(SampleFile, TStreamKind::String);
}

void TBTSampler::ReadData(TReader& reader, uint8_t version)
{
    TBTFileBlock::ReadData(reader, version);
    SetChannelCount(Channels);
}

int TBTSampler::EditProperties()
{
    const int result = BlockSupport::ShowSettings(*this, [&](TPropScrollbox& sheet) {
        // Not offered in a run: the channel count sets the frame size, so a change would shift the
        // frame boundaries of the open stream.
        if (!Ctx().SimRunning && !Ctx().RuntimeMode)
            sheet.AddSpinProp(Translate(QStringLiteral("Kanäle")), Channels, 1, kMaxChannels, 64);
        sheet.AddSpinProp(Translate(QStringLiteral("Abtastrate")) + QStringLiteral(" [ms]"),
                          PeriodMs, 1, 1000, 64);
        sheet.AddCheckProp(Translate(QStringLiteral("Wiedergabeschleife")), Loop);
        sheet.AddCheckProp(Translate(QStringLiteral("Aufzeichnung in Datei")), RecordToFile);
        sheet.AddSaveFileProp(Translate(QStringLiteral("Datei")) + QStringLiteral(" [*.smp]"),
                              SampleFile, 0, 200, QStringLiteral("Sample (*.smp)|*.smp"),
                              QStringLiteral("SMP"));
    });
    SetChannelCount(Channels);
    return result;
}

QString TBTSampler::GetHint() const
{
    QString hint = TBTFileBlock::GetHint();
    if (RecordToFile && !FileWrites::NamePart(SampleFile).isEmpty())
        hint += QLatin1Char('\r') + FileWrites::NamePart(SampleFile);
    return hint + QStringLiteral("\rT = %1 ms").arg(PeriodMs);
}

// At most one of the two outputs is high, and both are low while m_active is false, so callers set
// m_active before the call.
void TBTSampler::ShowState(bool playRecord)
{
    SetOutputDigital(OutputFromTop(1), m_active && !playRecord);
    SetOutputDigital(OutputFromTop(0), m_active && playRecord);
}

void TBTSampler::Save()
{
    if (!m_lostReason.isEmpty()) {
        // A recording that lost frames never replaces a sample file: the user decides.
        const QString kept = KeepRecording();
        // The sample count is the recorded bytes divided by the frame size: 4000 bytes with 4
        // channels of 4 bytes are 250 samples.
        TellOnce(SampleFile,
                 Lang3Q("Die Aufnahme ist unvollständig: die Arbeitsdatei \"%1\" konnte nicht "
                        "ganz geschrieben werden (%2).\nDie Sampledatei \"%3\" bleibt, wie sie "
                        "war; die unvollständige Aufnahme (%4 Abtastungen) liegt in der Datei "
                        "\"%5\".",
                        "The recording is incomplete: the working file \"%1\" could not be "
                        "written completely (%2).\nThe sample file \"%3\" stays as it was; the "
                        "incomplete recording (%4 samples) is in the file \"%5\".",
                        "L'enregistrement est incomplet : le fichier de travail \"%1\" n'a pas pu "
                        "être écrit entièrement (%2).\nLe fichier d'échantillons \"%3\" reste "
                        "inchangé ; l'enregistrement incomplet (%4 échantillons) se trouve dans "
                        "le fichier \"%5\".")
                     .arg(QDir::toNativeSeparators(m_workingFile), m_lostReason,
                          QDir::toNativeSeparators(SampleFile),
                          QString::number(m_recordedBytes / (4 * std::max(1, InputCount - 2))),
                          QDir::toNativeSeparators(kept)));
        return;
    }
    // A relative name finds its folder as the other file components' names do, not in
    // whatever the current folder is at the time; the program's Data folder is made when it
    // is missing.
    const QString target = ResolveDataFileToWrite(SampleFile);
    QString reason;
    // The copy is tried only once the folder is there; both steps share the reason that the
    // message below shows.
    if (EnsureFolderFor(target, &reason)
        && CopyWholeFile(m_workingFile, target, &reason, FileWrites::RunFile(target)))
        return;
    // Kept at once, because the next recording truncates the working file.
    const QString kept = KeepRecording();
    TellOnce(target, CannotWriteText(target, reason) + u'\n'
                       + Lang3Q("Die Aufnahme bleibt in der Datei \"%1\".",
                                "The recording is kept in the file \"%1\".",
                                "L'enregistrement est conservé dans le fichier \"%1\".")
                             .arg(QDir::toNativeSeparators(kept)));
}

QString TBTSampler::KeepRecording()
{
    // For "SAMPLE.SMP" the stem is "SAMPLE" and the first name tried below is "SAMPLE-1.SMP".
    QString stem = SafeFileName(QFileInfo(FileWrites::NamePart(SampleFile)).completeBaseName());
    if (stem.isEmpty())
        stem = QStringLiteral("SAMPLE");
    const QString folder = FileWrites::DataFolder();
    // The first free number; the name is taken exclusively, so nothing there is replaced.
    for (int k = 1; k <= 999; ++k) {
        const QString name = folder + stem + QStringLiteral("-%1.SMP").arg(k);
        QFile reserve(name);
        if (!reserve.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // The open also fails when the name is taken, which only moves on to the next number.
            // A link whose target is gone does not count as existing, so links are asked for
            // separately.
            const QFileInfo there(name);
            if (there.exists() || there.isSymLink())
                continue;
            break;  // the folder takes no file
        }
        reserve.close();
        if (CopyWholeFile(m_workingFile, name))
            return name;
        // The reserved name is given up again, and no further number is tried, since it would lie
        // in the same folder.
        QFile::remove(name);
        break;
    }
    // Reached when the folder takes no file, the copy fails or all 999 numbers are taken.
    m_workingFileKept = true;
    return m_workingFile;
}

void TBTSampler::Load()
{
    const QString sample = FindDataFile(SampleFile);
    if (!QFileInfo(sample).isFile())
        return;  // no sample yet: the working file plays as it is
    // Done only after the check above: without a sample file, the kept recording itself is what
    // plays.
    TakeNewWorkingFileIfKept();
    QString reason;
    if (!CopyWholeFile(sample, m_workingFile, &reason))
        ReportWriteFailure(m_workingFile, reason);
}

void TBTSampler::WriteFrame(const char* frame, qint64 size)
{
    // Unbuffered: a frame the disk has no room for is cut off again at once, so the working
    // file holds whole frames only.
    if (!m_stream.isOpen())
        return;  // told when it could not be opened
    QString reason;
    if (WriteAllBytes(m_stream.handle(), frame, size, &reason)) {
        // Counted only after the whole frame is written, so the count is also the length to cut
        // back to.
        m_recordedBytes += size;
        return;
    }
    // With 16-byte frames, a third frame that stops after 10 bytes leaves 42 bytes, cut back to
    // 32. The position has to return there too, or the next frame would start beyond the end.
    m_stream.resize(m_recordedBytes);
    m_stream.seek(m_recordedBytes);
    LoseFrames(reason);
}

void TBTSampler::LoseFrames(const QString& reason)
{
    // The first reason is the one Save shows. An empty reason becomes "?", because an empty
    // m_lostReason stands for a whole recording.
    if (m_lostReason.isEmpty())
        m_lostReason = reason.isEmpty() ? QStringLiteral("?") : reason;
    ReportWriteFailure(m_workingFile, reason);
}

void TBTSampler::Calculate()
{
    const bool run = GetInputDigital(InRun);
    const bool playRecord = GetInputDigital(InPlayRecord);
    const int channels = InputCount - 2;
    if (run != m_lastRun) {
        m_lastRun = run;
        m_active = run;
        // Lets the first sample through without waiting for a period to pass.
        m_sampleNow = true;
        m_stream.close();
        if (!run) {
            // m_recording still describes the run that is ending, so a playback saves nothing.
            if (m_recording && RecordToFile)
                Save();
            // The playback branch below does not clear this flag but relies on it being false
            // already.
            m_recording = false;
        } else if (playRecord) {
            TakeNewWorkingFileIfKept();
            m_stream.setFileName(m_workingFile);
            m_recordedBytes = 0;
            m_lostReason.clear();
            QString reason;
            if (!OpenFileDevice(m_stream, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered,
                                &reason))
                LoseFrames(reason);
            // Set even if the open failed: WriteFrame then writes nothing, and Save finds the
            // reason in m_lostReason.
            m_recording = true;
        } else {
            if (RecordToFile) {
                SampleFile = FindDataFile(SampleFile);
                Load();
            }
            m_stream.setFileName(m_workingFile);
            m_stream.open(QIODevice::ReadOnly);
        }
        ShowState(playRecord);
    }
    // While idle or recording, the outputs follow the inputs in every step, whatever the period;
    // during playback they hold the last frame played.
    if (!m_active || m_recording)
        for (int k = 0; k < channels; ++k)
            SetOutputValue(OutputFromTop(k + 2), GetInputValue(InFirstChannel + k));
    if (!m_active)
        return;
    const int64_t now = Clock().PerformanceCounter();
    // Ticks become milliseconds: 250000 ticks at 1000000 per second are 250 ms, so a period of
    // 1000 ms keeps waiting. The period counts from the last sample actually taken.
    if (!m_sampleNow
        && static_cast<Extended>(PeriodMs)
               > static_cast<Extended>(now - m_lastSample) * 1000.0L
                     / static_cast<Extended>(Ctx().PerfFrequency))
        return;
    m_sampleNow = false;
    m_lastSample = now;
    if (m_recording) {
        // One float per channel in a fixed byte order, so 4 channels fill 16 of the 64 bytes.
        char frame[kMaxChannels * 4];
        for (int k = 0; k < channels; ++k)
            qToLittleEndian(static_cast<float>(GetInputValue(InFirstChannel + k)), frame + 4 * k);
        WriteFrame(frame, 4 * channels);
    } else {
        PlayFrame(playRecord);
    }
}

void TBTSampler::PlayFrame(bool playRecord)
{
    // The file does not tell its channel count: 32 bytes are 2 frames with 4 channels, but 4
    // frames with 2.
    for (int k = 0; k < InputCount - 2; ++k) {
        char bytes[4];
        // The end shows only at the read after the last frame. The outputs keep their values then,
        // and a loop plays its first frame one period later.
        if (m_stream.read(bytes, 4) < 4) {
            if (Loop)
                m_stream.seek(0);
            else
                m_active = false;
            ShowState(playRecord);
            return;
        }
        SetOutputValue(OutputFromTop(k + 2), qFromLittleEndian<float>(bytes));
    }
}

void TBTSampler::SimReset()
{
    ForgetWriteFailures();
    // A "RUN" that is already high at the start thus counts as a rising edge.
    m_lastRun = false;
}

void TBTSampler::SimEnd()
{
    // No save: the sample file is written only when "RUN" falls; the recording stays in the
    // working file.
    m_stream.close();
    m_lastRun = false;
    m_active = false;
    // Left set, it would send the next playback into the recording branch of Calculate.
    m_recording = false;
    ShowState(false);
}
