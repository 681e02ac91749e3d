// What listing an INI file costs as it grows (the front panel's "load settings" lists the
// sections of any file the user picks).
//
// ListSections/N: the names of the N sections of a file ("[Element n]" with one key each),
// as ReadSections gives them. ListKeys/N: the keys of a section of N keys and its "key=value"
// lines (ReadSection and ReadSectionValues). N = 1 000, 10 000, 100 000; the time a section or
// key ("s/item") must not grow with N. The file is read before the timing.
//
// Run (Release build): build/release/bench_ini_file

#include "platform/Context.h"
#include "platform/IniFile.h"

#include "common/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A file of `count` items: sections of one key each, or one section of that many keys.
QString WriteFile(const QTemporaryDir& dir, int count, bool sections)
{
    QByteArray bytes = sections ? QByteArray() : QByteArray("[Element]\r\n");
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        bytes += sections ? "[Element " + n + "]\r\nWert=" + n + "\r\n" : "Wert" + n + "=" + n + "\r\n";
    }
    const QString path = dir.filePath(QStringLiteral("list.ini"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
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

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Core);
}
