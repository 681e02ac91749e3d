// Code is loaded, programs are started and files are handed to the desktop in one place only
// (src/platform/CodeGate.*), which takes them as judged open files: anywhere else a name could
// be judged and then another file loaded or started under it. This check reads what the built
// code calls, not how a source spells it: the symbols that each object file of the shipped
// targets takes from outside (its undefined ELF symbols, demangled). No macro, token pasting,
// line splice, using-declaration or alias hides a call from it. Refused outside the gate:
// - loading code: dlopen, dlmopen, dlsym, dlvsym, QLibrary, QPluginLoader and Qt's plugin
//   folders (QCoreApplication::addLibraryPath, setLibraryPaths);
// - starting programs: the exec and spawn calls, fork, vfork, clone, popen, system(),
//   wordexp (which runs the $(...) of its words), syscall (which reaches execve by number),
//   QProcess and QDesktopServices;
// - setting the environment (setenv, putenv, qputenv, environ), through which the dynamic
//   linker or Qt would load what a variable names (LD_PRELOAD, QT_PLUGIN_PATH ...) here and in
//   every program started later. An object allowed to set the environment (--allow
//   <source>=environment) is still refused when its data names such a variable.
// Each object is named by the sources it was compiled from (a unity batch's .cxx lists them);
// an object counts as the gate's only when all its sources are the gate's.
//
// check_code_gate --root <repo> --objects <file: one "target object" a line>
//                 [--gate <source>]... [--allow <source>=environment]...
// Fails when the list is missing or empty, or an object in it is missing or no ELF object.

#include "ObjectFiles.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Functions of the C library that load code or start programs, by their symbol.
const std::map<std::string, std::string> kFunctions = {
    {"dlopen", "loads code"},          {"dlmopen", "loads code"},
    {"dlsym", "loads code"},           {"dlvsym", "loads code"},
    {"__libc_dlopen_mode", "loads code"},
    {"execv", "starts a program"},     {"execve", "starts a program"},
    {"execvp", "starts a program"},    {"execvpe", "starts a program"},
    {"execl", "starts a program"},     {"execle", "starts a program"},
    {"execlp", "starts a program"},    {"fexecve", "starts a program"},
    {"execveat", "starts a program"},  {"posix_spawn", "starts a program"},
    {"posix_spawnp", "starts a program"}, {"pidfd_spawn", "starts a program"},
    {"pidfd_spawnp", "starts a program"}, {"fork", "starts a program"},
    {"vfork", "starts a program"},     {"_Fork", "starts a program"},
    {"clone", "starts a program"},     {"clone3", "starts a program"},
    {"__clone", "starts a program"},   {"popen", "starts a program"},
    {"system", "starts a program"},    {"wordexp", "starts a program"},
    {"syscall", "starts a program"},
    {"setenv", "sets the environment"}, {"putenv", "sets the environment"},
    {"environ", "sets the environment"}, {"__environ", "sets the environment"},
};
// Qt's classes and functions that do, by the start of their demangled name.
const std::vector<std::pair<std::string, std::string>> kQtNames = {
    {"QLibrary::", "loads code"},
    {"QPluginLoader::", "loads code"},
    {"QCoreApplication::addLibraryPath(", "loads code"},
    {"QCoreApplication::setLibraryPaths(", "loads code"},
    {"QProcess::", "starts a program"},
    {"QDesktopServices::", "starts a program"},
    {"qputenv(", "sets the environment"},
};
// Variables through which the dynamic linker, glibc or Qt load code or start programs.
const std::vector<std::string> kLoaderVariables = {
    "LD_PRELOAD",     "LD_LIBRARY_PATH",  "LD_AUDIT",    "GCONV_PATH",
    "QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH", "QML_IMPORT_PATH", "QML2_IMPORT_PATH",
    "QTWEBENGINEPROCESS_PATH", "QTWEBENGINE_CHROMIUM_FLAGS"};
const std::string kEnvironment = "sets the environment";

// What a symbol taken from outside does, when it is one of those above: {what, shown name}.
std::optional<std::pair<std::string, std::string>> Family(const std::string& symbol)
{
    // glibc's versioned names (name@GLIBC_2.2.5) in a linked file.
    const std::string bare = symbol.substr(0, symbol.find('@'));
    if (const auto f = kFunctions.find(bare); f != kFunctions.end())
        return std::pair(f->second, bare);
    const std::string name = SymbolMeaning(symbol);
    // Named by the class or the function, whichever member or table of it is taken.
    for (const auto& [start, what] : kQtNames)
        if (name.rfind(start, 0) == 0)
            return std::pair(what, start.substr(0, start.size() - (start.back() == '(' ? 1 : 2)));
    return std::nullopt;
}

// Whether the data holds the name, as 8-bit or as UTF-16 text (a QStringLiteral).
bool HoldsText(const std::string& data, const std::string& name)
{
    if (data.find(name) != std::string::npos)
        return true;
    std::string wide;
    for (char c : name) {
        wide += c;
        wide += '\0';
    }
    return data.find(wide) != std::string::npos;
}

} // namespace

int main(int argc, char** argv)
{
    TObjectSource source;
    std::set<std::string> gate;
    std::set<std::string> mayEnvironment;
    for (int a = 1; a < argc; ++a) {
        if (source.Take(argc, argv, &a))
            continue;
        const std::string arg = argv[a];
        if (arg == "--gate" && a + 1 < argc)
            gate.insert(argv[++a]);
        else if (arg == "--allow" && a + 1 < argc) {
            const std::string allowed = argv[++a];
            const size_t equals = allowed.rfind('=');
            if (equals == std::string::npos || allowed.substr(equals + 1) != "environment") {
                std::fprintf(stderr, "--allow takes <source>=environment, not %s\n", allowed.c_str());
                return 2;
            }
            mayEnvironment.insert(allowed.substr(0, equals));
        } else {
            std::fprintf(stderr, "usage: check_code_gate --root <repo> --objects <list> "
                                 "[--gate <source>]... [--allow <source>=environment]...\n");
            return 2;
        }
    }
    int refused = 0;
    const int checked = ForEachListedObject(source, [&](const TListedObject& object) {
        const auto all = [&](const std::set<std::string>& named) {
            return std::all_of(object.sources.begin(), object.sources.end(),
                               [&](const std::string& s) { return named.count(s) > 0; });
        };
        if (all(gate))
            return;
        const bool mayEnvironmentHere = all(mayEnvironment);
        const std::string where = object.Where();
        std::set<std::pair<std::string, std::string>> found;  // shown name, what
        for (const std::string& symbol : object.file.undefined)
            if (const auto family = Family(symbol))
                if (!(mayEnvironmentHere && family->first == kEnvironment))
                    found.emplace(family->second, family->first);
        for (const auto& [name, what] : found) {
            std::printf("%s: %s %s outside the code gate (platform/CodeGate.h)\n", where.c_str(),
                        name.c_str(), what.c_str());
            ++refused;
        }
        const bool setsEnvironment = std::any_of(
            object.file.undefined.begin(), object.file.undefined.end(), [](const std::string& s) {
                const auto family = Family(s);
                return family && family->first == kEnvironment;
            });
        if (!setsEnvironment)
            return;
        for (const std::string& variable : kLoaderVariables)
            if (HoldsText(object.file.data, variable)) {
                std::printf("%s: sets the environment and names %s, through which code is "
                            "loaded or programs started\n",
                            where.c_str(), variable.c_str());
                ++refused;
            }
    }, &refused);
    if (checked < 0)
        return 1;
    if (refused > 0) {
        std::printf("%d place(s) load code, start programs or set the environment outside the "
                    "code gate.\n",
                    refused);
        return 1;
    }
    std::printf("Code is loaded and programs are started only through the code gate (%d "
                "objects).\n",
                checked);
    return 0;
}
