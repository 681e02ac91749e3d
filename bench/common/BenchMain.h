#pragma once

// The one entry of every benchmark program.

enum class TBenchApp {
    Core, // QCoreApplication: engine and devices only
    Gui,  // QApplication on the offscreen platform (unless one is set) with the stand-in fonts
};

// Creates the application and runs every registered benchmark. Returns the exit code: 1 when a
// benchmark ended in an error (State::SkipWithError: a bound it holds failed, or what it needs
// is missing), named on stderr.
int RunBenchmarks(int argc, char** argv, TBenchApp kind);

// Passes the command line to Google Benchmark and runs what is registered; for programs that
// create their application and register benchmarks themselves. Returns the exit code.
int RunRegisteredBenchmarks(int argc, char** argv);
