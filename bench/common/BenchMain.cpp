#include "BenchMain.h"

#include "platform/Fonts.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Shows the runs as the reporter the command line chose shows them, and keeps those that ended
// in an error: a bound that a benchmark holds and that failed, or what it needs missing.
class TFailureReporter : public benchmark::BenchmarkReporter {
public:
    TFailureReporter() : m_shown(benchmark::CreateDefaultDisplayReporter()) {}
    bool ReportContext(const Context& context) override { return m_shown->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.error_occurred)
                Failed.push_back(run.benchmark_name() + ": " + run.error_message);
        m_shown->ReportRuns(runs);
    }
    void Finalize() override { m_shown->Finalize(); }

    std::vector<std::string> Failed;

private:
    benchmark::BenchmarkReporter* m_shown;  // the library's own, kept for the process
};

} // namespace

int RunRegisteredBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TFailureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A benchmark that failed its bound fails the program, so that whoever runs it sees it.
    for (const std::string& failed : reporter.Failed)
        std::fprintf(stderr, "bench: failed: %s\n", failed.c_str());
    return reporter.Failed.empty() ? 0 : 1;
}

int RunBenchmarks(int argc, char** argv, TBenchApp kind)
{
    std::unique_ptr<QCoreApplication> app;
    if (kind == TBenchApp::Gui) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        SetUpFonts(TFontScope::StandInsOnly);
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    return RunRegisteredBenchmarks(argc, argv);
}
