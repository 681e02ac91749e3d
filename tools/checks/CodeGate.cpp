// Code is loaded, programs are started and files are handed to the desktop in one place only
// (src/platform/CodeGate.*), which takes them as judged open files: anywhere else a name could
// be judged and then another file loaded or started under it. This check reads what the built
// code calls, not how a source spells it: the symbols that each object the links of the shipped
// programs take in (LinkedObjects.h: every object file and static archive member that each
// link's own record lists) takes from outside, demangled. No macro, token pasting, line
// splice, using-declaration or alias hides a call from it; glibc's other names of a refused
// function or variable (_IO_popen, __fork, _environ ...) are refused with it, as the shared
// libraries of the links define them at its address. Refused outside the gate:
// - loading code: dlopen, dlmopen, dlsym, dlvsym, QLibrary, QPluginLoader and Qt's plugin
//   folders (QCoreApplication::addLibraryPath, setLibraryPaths);
// - starting programs: the exec and spawn calls, fork, vfork, forkpty, clone, popen, system(),
//   wordexp (which runs the $(...) of its words), syscall (which reaches execve by number),
//   QProcess and QDesktopServices;
// - setting the environment (setenv, putenv, qputenv, environ), through which the dynamic
//   linker, glibc, Qt and the libraries they load would load what a variable names
//   (LD_PRELOAD, QT_PLUGIN_PATH, LIBGL_DRIVERS_PATH ...) here and in every program started
//   later. The gate sets the few variables it names itself.
// Each object is named by the sources it was compiled from (a unity batch's .cxx lists them);
// an object counts as the gate's only when all its sources are.
//
// check_code_gate --root <repo> --links <list of links> --libraries <the shared libraries' links>
//                 [--gate <source>]...
// (LinkedObjects.h). Fails when a list is missing or names no link, a link's record is missing,
// an input it names cannot be read, a shared library of ours it takes in has no recorded link,
// or no object was read.

#include "LinkedObjects.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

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
    {"forkpty", "starts a program"},   {"clone", "starts a program"},
    {"clone3", "starts a program"},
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

struct TFamily {
    std::string what;   // "loads code" ...
    std::string shown;  // the name as the finding shows it
};

// What a symbol taken from outside does, when it is one of those above or another name of one
// (aliases: name, the name above).
std::optional<TFamily> Family(const std::string& symbol,
                              const std::map<std::string, std::string>& aliases)
{
    const std::string bare = Unversioned(symbol);
    if (const auto f = kFunctions.find(bare); f != kFunctions.end())
        return TFamily{f->second, bare};
    if (const auto a = aliases.find(bare); a != aliases.end())
        if (const auto f = kFunctions.find(a->second); f != kFunctions.end())
            return TFamily{f->second, bare + " (" + a->second + ")"};
    const std::string name = SymbolMeaning(bare);
    // Named by the class or the function, whichever member or table of it is taken.
    for (const auto& [start, what] : kQtNames)
        if (name.rfind(start, 0) == 0) {
            const std::string shown = start.substr(0, start.size() - (start.back() == '(' ? 1 : 2));
            return TFamily{what, shown};
        }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    TLinkArguments links;
    std::set<std::string> gate;
    for (int a = 1; a < argc; ++a) {
        if (links.Take(argc, argv, &a))
            continue;
        const std::string arg = argv[a];
        if (arg == "--gate" && a + 1 < argc)
            gate.insert(argv[++a]);
        else {
            std::fprintf(stderr, "usage: check_code_gate --root <repo> --links <list> "
                                 "--libraries <list> [--gate <source>]...\n");
            return 2;
        }
    }
    int refused = 0;
    const TLinkedCode code = links.Read(&refused);
    std::set<std::string> refusedNames;
    for (const auto& [name, what] : kFunctions)
        refusedNames.insert(name);
    const std::map<std::string, std::string> aliases = Aliases(code.sharedLibraries, refusedNames);
    for (const TLinkedObject& object : code.objects) {
        const std::vector<std::string>& sources = object.sources;
        if (std::all_of(sources.begin(), sources.end(),
                        [&](const std::string& s) { return gate.count(s) > 0; }))
            continue;
        const std::string where = Where(object);
        std::set<std::pair<std::string, std::string>> found;  // shown name, what
        for (const std::string& symbol : object.undefined)
            if (const std::optional<TFamily> family = Family(symbol, aliases))
                found.emplace(family->shown, family->what);
        for (const auto& [name, what] : found) {
            std::printf("%s: %s %s outside the code gate (platform/CodeGate.h)\n", where.c_str(),
                        name.c_str(), what.c_str());
            ++refused;
        }
    }
    if (code.objects.empty()) {
        std::printf("No object to check.\n");
        return 1;
    }
    if (refused > 0) {
        std::printf("%d place(s) load code, start programs or set the environment outside the "
                    "code gate, or could not be read.\n",
                    refused);
        return 1;
    }
    std::printf("Code is loaded and programs are started only through the code gate (%zu "
                "objects).\n",
                code.objects.size());
    return 0;
}
