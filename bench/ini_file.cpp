// What listing, erasing and writing an INI file costs as it grows (the front panel's "load
// settings" lists the sections of any file the user picks; its "save settings" and the device
// settings file erase every section of the file they write over).
//
// ListSections/N: the names of the N sections of a file ("[Element n]" with one key each),
// as ReadSections gives them. ListKeys/N: the keys of a section of N keys and its "key=value"
// lines (ReadSection and ReadSectionValues). N = 1 000, 10 000, 100 000; the time a section or
// key ("s/item") must not grow with N. The file is read before the timing.
//
// EraseSections/N: every section of such a file of N sections erased (EraseSection after
// ReadSections); RewriteSections/N: the same, and each section written again with one key, as
// saving the front panel's settings over an existing file does, without the file's write.
// N = 5 000, 20 000; the time a section must not grow with N.
//
// SettingsWriteAtClose/merge/keys: the settings file of 1 000 entries beside the program's own
// sections (1 000 / keys sections of `keys` keys: 100 of 10, or 1 000 of 1) written at the
// close: read at the start, the 20 options written and UpdateFile(). merge 1: another object
// (the history written at each open) wrote the file in between, so the write merges into the
// file as it is then; merge 0: it did not.
// The file is written to the disk each time (the options change), in the file's write turn.
// SettingsWriteAtClose100 and 300: 0/10 written 100 and 300 times, for counting one write's
// instructions and system calls (valgrind --tool=callgrind, strace -c -f) as the difference of
// the two divided by 200. The files lie where QTemporaryDir puts them (TMPDIR): a TMPDIR of 2 or
// 12 names puts the settings file in a folder 3 or 13 names deep.
// SettingsWriteAtCloseInStickyFolder: the same with the file in a folder where anybody may make
// files and only their owner remove them (01777 under the temporary folder, as /tmp), where the
// writer takes the file's own lock as well.
//
// ReadMissingBesideNames/N: a settings file that does not exist yet read (made, one key asked) in
// a folder anybody may make files in (01777, as /tmp) beside N empty files of another user
// (nobody's, where the bench runs as root); N = 0, 20 000: the time a read takes must not grow
// with N.
// ResolveDataFileBesideNames/N: the same for a data file a project names (ResolvePath of a
// missing "data.txt" there).
//
// WriteTurn: the settings file's write turn taken and given back alone (its lock file made,
// judged, locked and removed); only where the turn is the file's own (platform/WriteTurn.h).
// WriteTurnInStickyFolder: the same in such a folder.
//
// Run (Release build): build/release/bench_ini_file

#include "platform/Context.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#if __has_include("platform/WriteTurn.h")
#include "platform/WriteTurn.h"
#endif

#include "common/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <type_traits>

namespace {

// The file `name` in dir holding bytes; empty when it cannot be written.
QString WriteBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// A file of `count` items: sections of one key each, or one section of that many keys.
QString WriteFile(const QTemporaryDir& dir, int count, bool sections)
{
    QByteArray bytes = sections ? QByteArray() : QByteArray("[Element]\r\n");
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        bytes += sections ? "[Element " + n + "]\r\nWert=" + n + "\r\n" : "Wert" + n + "=" + n + "\r\n";
    }
    return WriteBytes(dir, QStringLiteral("list.ini"), bytes);
}

void Count(benchmark::State& state)
{
    state.counters["s/item"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ListSections(benchmark::State& state)
{
    ResetContext();
    QTemporaryDir dir;
    const int count = int(state.range(0));
    const TIniFile ini(WriteFile(dir, count, true));
    for (auto _ : state) {
        const QStringList names = ini.ReadSections();
        if (names.size() != count)
            state.SkipWithError("sections missing");
        benchmark::DoNotOptimize(names.constData());
    }
    Count(state);
}

BENCHMARK(BM_ListSections)->Arg(1000)->Arg(10000)->Arg(100000)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_ListKeys(benchmark::State& state)
{
    ResetContext();
    QTemporaryDir dir;
    const int count = int(state.range(0));
    const TIniFile ini(WriteFile(dir, count, false));
    const QString section = QStringLiteral("element");
    for (auto _ : state) {
        const QStringList keys = ini.ReadSection(section);
        const QStringList lines = ini.ReadSectionValues(section);
        if (keys.size() != count || lines.size() != count)
            state.SkipWithError("keys missing");
        benchmark::DoNotOptimize(lines.constData());
    }
    Count(state);
}

BENCHMARK(BM_ListKeys)->Arg(1000)->Arg(10000)->Arg(100000)->Repetitions(3)->Unit(benchmark::kMillisecond);

// A file of `count` sections read, and its sections erased, and (rewrite) written again.
void EraseEvery(benchmark::State& state, bool rewrite)
{
    ResetContext();
    QTemporaryDir dir;
    const int count = int(state.range(0));
    const QString path = WriteFile(dir, count, true);
    for (auto _ : state) {
        state.PauseTiming();
        auto ini = std::make_unique<TIniFile>(path);
        const QStringList names = ini->ReadSections();
        state.ResumeTiming();
        for (const QString& name : names)
            ini->EraseSection(name);
        if (rewrite) {
            for (int i = 0; i < count; ++i)
                ini->WriteInteger(names[i], QStringLiteral("Wert"), i + 1);
        }
        state.PauseTiming();
        if (ini->ReadSections().size() != (rewrite ? count : 0))
            state.SkipWithError("sections left or missing");
        ini->DiscardChanges();
        ini.reset();
        state.ResumeTiming();
    }
    Count(state);
}

void BM_EraseSections(benchmark::State& state)
{
    EraseEvery(state, false);
}

BENCHMARK(BM_EraseSections)->Arg(5000)->Arg(20000)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_RewriteSections(benchmark::State& state)
{
    EraseEvery(state, true);
}

BENCHMARK(BM_RewriteSections)->Arg(5000)->Arg(20000)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The settings file: the program's own sections and 1 000 entries beside them, in sections of
// `keys` keys.
QString WriteSettings(const QTemporaryDir& dir, int keys)
{
    QByteArray bytes = "[OPTIONS]\r\nRASTER=0\r\nFPGrid=16\r\n[HAUPTFENSTER]\r\nMAX=1\r\n"
                       "[DIRECTORIES]\r\nMACROS=/home/user/Makros/\r\n"
                       "[History]\r\nD1=/home/user/a.prj\r\nD2=/home/user/b.prj\r\n";
    for (int s = 0; s < 1000 / keys; ++s) {
        bytes += "[Group " + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < keys; ++k)
            bytes += "Entry" + QByteArray::number(k) + "=" + QByteArray::number(s * keys + k) + "\r\n";
    }
    return WriteBytes(dir, QStringLiteral("QUORIN.INI"), bytes);
}

// UpdateFile()'s result read as "written", in the form the commit measured gives it.
template <typename TResult>
bool Written(TResult result)
{
    if constexpr (std::is_same_v<TResult, bool>)
        return result;
    else
        return result == TResult::Written;
}

// A temporary folder; with sticky, one anybody may make files in and only their owner remove
// them from (01777).
bool MakeFolder(const QTemporaryDir& dir, bool sticky)
{
    return dir.isValid()
           && (!sticky || ::chmod(QFile::encodeName(dir.path()).constData(), 01777) == 0);
}

void SettingsWriteAtClose(benchmark::State& state, bool sticky)
{
    ResetContext();
    QTemporaryDir dir;
    if (!MakeFolder(dir, sticky)) {
        state.SkipWithError("no folder");
        return;
    }
    const QString path = WriteSettings(dir, int(state.range(1)));
    const bool merge = state.range(0) != 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        auto settings = std::make_unique<TIniFile>(path); // read at the start
        if (merge) { // a project opened meanwhile
            TIniFile history(path);
            history.WriteString(QStringLiteral("History"), QStringLiteral("D1"),
                                QStringLiteral("/home/user/p%1.prj").arg(round));
            if (!Written(history.UpdateFile()))
                state.SkipWithError("history not written");
        }
        state.ResumeTiming();
        const QString options = QStringLiteral("OPTIONS");
        for (const char* key : {"FPGridColor", "FPGrid", "FPX", "FPY", "FPW", "FPH"})
            settings->WriteInteger(options, QString::fromLatin1(key), round);
        for (const char* key : {"FPGridVisible", "UpdateInfo", "RASTER", "TextOnly", "HINT",
                                "COMPONENTHINT", "FPMAX"})
            settings->WriteBool(options, QString::fromLatin1(key), round % 2 != 0);
        const QString window = QStringLiteral("HAUPTFENSTER");
        settings->WriteBool(window, QStringLiteral("MAX"), false);
        for (const char* key : {"X", "Y", "W", "H"})
            settings->WriteInteger(window, QString::fromLatin1(key), round);
        settings->WriteString(QStringLiteral("DIRECTORIES"), QStringLiteral("MACROS"),
                              QStringLiteral("/home/user/Makros/"));
        settings->WriteString(QStringLiteral("DIRECTORIES"), QStringLiteral("PROJECTS"),
                              QStringLiteral("/home/user/Projekte/%1/").arg(round));
        if (!Written(settings->UpdateFile()))
            state.SkipWithError("settings not written");
        state.PauseTiming();
        settings.reset();
        state.ResumeTiming();
    }
}

void BM_SettingsWriteAtClose(benchmark::State& state)
{
    SettingsWriteAtClose(state, false);
}

void BM_SettingsWriteAtCloseInStickyFolder(benchmark::State& state)
{
    SettingsWriteAtClose(state, true);
}

BENCHMARK(BM_SettingsWriteAtClose)->ArgsProduct({{0, 1}, {10, 1}})->Repetitions(5)->Unit(benchmark::kMillisecond);
// A fixed number of writes, for counting what one costs (instructions, system calls) from the
// difference of the two.
BENCHMARK(BM_SettingsWriteAtClose)->Name("SettingsWriteAtClose100")->Args({0, 10})->Iterations(100);
BENCHMARK(BM_SettingsWriteAtClose)->Name("SettingsWriteAtClose300")->Args({0, 10})->Iterations(300);
BENCHMARK(BM_SettingsWriteAtCloseInStickyFolder)->ArgsProduct({{0, 1}, {10, 1}})->Repetitions(5)->Unit(benchmark::kMillisecond);

// Times what(path) for the missing file name in a folder of all (as /tmp) beside range(0)
// empty files of another user's.
template <typename What>
void BesideNames(benchmark::State& state, const QString& name, What what)
{
    ResetContext();
    QTemporaryDir dir;
    if (!MakeFolder(dir, true)) {
        state.SkipWithError("no folder");
        return;
    }
    for (int n = 0; n < state.range(0); ++n) {
        const int fd = ::open(QFile::encodeName(dir.filePath(QStringLiteral("x%1").arg(n))).constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            state.SkipWithError("no names");
            return;
        }
        (void)::fchown(fd, 65534, 65534);
        ::close(fd);
    }
    const QString path = dir.filePath(name);
    for (auto _ : state)
        benchmark::DoNotOptimize(what(path));
}

void BM_ReadMissingBesideNames(benchmark::State& state)
{
    BesideNames(state, QStringLiteral("neu.ini"), [](const QString& path) {
        return TIniFile(path).ReadInteger(QStringLiteral("S"), QStringLiteral("k"), 0);
    });
}

BENCHMARK(BM_ReadMissingBesideNames)->Arg(0)->Arg(20000)->Repetitions(3)->Unit(benchmark::kMicrosecond);

// The resolve of a data file a project names, missing there (a sampler's target, a picture), as
// each use of such a name makes it.
void BM_ResolveDataFileBesideNames(benchmark::State& state)
{
    BesideNames(state, QStringLiteral("data.txt"), [](const QString& path) { return ResolvePath(path); });
}

BENCHMARK(BM_ResolveDataFileBesideNames)->Arg(0)->Arg(20000)->Repetitions(3)->Unit(benchmark::kMicrosecond);

#if __has_include("platform/WriteTurn.h")
void WriteTurn(benchmark::State& state, bool sticky)
{
    ResetContext();
    QTemporaryDir dir;
    if (!MakeFolder(dir, sticky)) {
        state.SkipWithError("no folder");
        return;
    }
    const QString path = WriteSettings(dir, 10);
    for (auto _ : state) {
        const TWriteTurn turn(path, TLinkPolicy::Follow, 0);
        if (!turn.Held())
            state.SkipWithError("no turn");
    }
}

void BM_WriteTurn(benchmark::State& state)
{
    WriteTurn(state, false);
}

void BM_WriteTurnInStickyFolder(benchmark::State& state)
{
    WriteTurn(state, true);
}

BENCHMARK(BM_WriteTurn)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteTurnInStickyFolder)->Repetitions(5)->Unit(benchmark::kMicrosecond);
#endif

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Core);
}
