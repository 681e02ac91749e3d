// What a run's start costs for user-library components waiting for their library: the start
// loads the libraries a project names (LoadWaitingLibraries), each only where the user agreed
// to the file.
//
// SparseFile: three components naming one file of 4 GB that takes no disk space, which no one
// agreed to. AgreedLibrary: three components naming one copy of the example library, padded to
// 4 MB, that the user agreed to; it is loaded. ms per start (the components read from their
// records before each one, outside the timing).
//
// Run (Release build): build/release/bench_user_library_start

#include "components/file/UserLibrary.h"
#include "platform/Context.h"
#include "platform/DynamicLibrary.h"
#include "platform/Filer.h"
#include "platform/JudgedFile.h"
#include "platform/MessageBox.h"

#include "common/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// Three components as a project stores them, each naming file.
std::vector<std::unique_ptr<TBTDLL>> Components(const QString& file)
{
    auto stored = NewObject<TBTDLL>();
    stored->LibraryFile = file;
    QByteArray record;
    QBuffer out(&record);
    out.open(QIODevice::WriteOnly);
    TWriter writer(out);
    stored->WriteData(writer);
    std::vector<std::unique_ptr<TBTDLL>> components;
    for (int i = 0; i < 3; ++i) {
        QBuffer in(&record);
        in.open(QIODevice::ReadOnly);
        TReader reader(in);
        components.push_back(NewObject<TBTDLL>());
        components.back()->ReadData(reader, 44);
    }
    return components;
}

void Start(benchmark::State& state, const QString& file)
{
    for (auto _ : state) {
        state.PauseTiming();
        const auto components = Components(file);
        const std::vector<TIOBauteil*> list = {components[0].get(), components[1].get(),
                                               components[2].get()};
        state.ResumeTiming();
        LoadWaitingLibraries(list, QString());
        state.PauseTiming();
        if (components[0]->WaitsForAgreement() == file.endsWith(QStringLiteral("agreed.so")))
            state.SkipWithError("the library was not loaded as agreed");
        state.ResumeTiming();
    }
}

struct TFolder {
    QTemporaryDir dir;
    TFolder()
    {
        ResetContext();
        Ctx().ProgramFolder = dir.path() + QStringLiteral("/program/");
        QDir().mkpath(Ctx().ProgramFolder + QStringLiteral("Settings"));
        SetJudgeStopFolders({QDir::tempPath()});
        SetMessageResponder([](const TMessageRequest&) { return int(mrOk); });
    }
    ~TFolder() { SetMessageResponder({}); }
};

void BM_SparseFile(benchmark::State& state)
{
    TFolder folder;
    const QString file = folder.dir.filePath(QStringLiteral("sparse.so"));
    QFile sparse(file);
    if (!sparse.open(QIODevice::WriteOnly) || !sparse.resize(qint64(4) << 30)) {
        state.SkipWithError("no sparse file");
        return;
    }
    sparse.close();
    Start(state, file);
}

BENCHMARK(BM_SparseFile)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AgreedLibrary(benchmark::State& state)
{
    TFolder folder;
    const QString file = folder.dir.filePath(QStringLiteral("agreed.so"));
    QFile library(QStringLiteral(EXAMPLE_LIBRARY));
    QFile copy(file);
    if (!library.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no library");
        return;
    }
    copy.write(library.readAll());
    copy.write(QByteArray(int(4 << 20) - int(copy.size()), '\0'));
    copy.close();
    copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    AgreeToUserLibrary(OpenLibraryFile(file));
    Start(state, file);
}

BENCHMARK(BM_AgreedLibrary)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Core);
}
