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

#include <elf.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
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

std::string Demangled(const std::string& name)
{
    int status = 0;
    char* plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !plain)
        return name;
    std::string result = plain;
    std::free(plain);
    return result;
}

// What a symbol taken from outside does, when it is one of those above: {what, shown name}.
std::optional<std::pair<std::string, std::string>> Family(const std::string& symbol)
{
    // glibc's versioned names (name@GLIBC_2.2.5) in a linked file.
    const std::string bare = symbol.substr(0, symbol.find('@'));
    if (const auto f = kFunctions.find(bare); f != kFunctions.end())
        return std::pair(f->second, bare);
    std::string name = Demangled(bare);
    for (const char* prefix : {"vtable for ", "typeinfo for ", "typeinfo name for ", "VTT for ",
                               "non-virtual thunk to ", "virtual thunk to "}) {
        if (name.rfind(prefix, 0) == 0) {
            name = name.substr(std::strlen(prefix)) + "::";
            break;
        }
    }
    // Named by the class or the function, whichever member or table of it is taken.
    for (const auto& [start, what] : kQtNames)
        if (name.rfind(start, 0) == 0)
            return std::pair(what, start.substr(0, start.size() - (start.back() == '(' ? 1 : 2)));
    return std::nullopt;
}

struct TObject {
    std::vector<std::string> undefined;  // symbols taken from outside
    std::string data;                    // the allocated data sections, one after another
};

// The undefined symbols and the data of a relocatable or linked 64-bit ELF file; nullopt with
// *why when it is none.
std::optional<TObject> ReadElf(const fs::path& path, std::string* why)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *why = "missing (is the build complete?)";
        return std::nullopt;
    }
    const auto read = [&](uint64_t at, uint64_t size) -> std::optional<std::string> {
        std::string bytes(size, '\0');
        in.seekg(std::streamoff(at));
        if (!in.read(bytes.data(), std::streamsize(size))) {
            in.clear();
            return std::nullopt;
        }
        return bytes;
    };
    Elf64_Ehdr header;
    const std::optional<std::string> head = read(0, sizeof header);
    if (!head || std::memcmp(head->data(), ELFMAG, SELFMAG) != 0 ||
        (*head)[EI_CLASS] != ELFCLASS64) {
        *why = "no 64-bit ELF object";
        return std::nullopt;
    }
    std::memcpy(&header, head->data(), sizeof header);
    if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0) {
        *why = "an ELF file without sections";
        return std::nullopt;
    }
    const std::optional<std::string> table =
        read(header.e_shoff, uint64_t(header.e_shnum) * sizeof(Elf64_Shdr));
    if (!table) {
        *why = "an ELF file cut short";
        return std::nullopt;
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), table->data(), table->size());
    TObject object;
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_type == SHT_PROGBITS && (section.sh_flags & SHF_ALLOC) &&
            !(section.sh_flags & SHF_EXECINSTR)) {
            if (const auto bytes = read(section.sh_offset, section.sh_size))
                object.data += *bytes;
        }
        // A linked file's imports are in its dynamic symbol table too.
        if ((section.sh_type != SHT_SYMTAB && section.sh_type != SHT_DYNSYM) ||
            section.sh_link >= sections.size() || section.sh_entsize != sizeof(Elf64_Sym))
            continue;
        const Elf64_Shdr& names = sections[section.sh_link];
        const auto symbols = read(section.sh_offset, section.sh_size);
        const auto strings = read(names.sh_offset, names.sh_size);
        if (!symbols || !strings) {
            *why = "an ELF file cut short";
            return std::nullopt;
        }
        for (size_t at = 0; at + sizeof(Elf64_Sym) <= symbols->size(); at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, symbols->data() + at, sizeof symbol);
            if (symbol.st_shndx != SHN_UNDEF || symbol.st_name == 0 ||
                symbol.st_name >= strings->size())
                continue;
            object.undefined.emplace_back(strings->c_str() + symbol.st_name);
        }
    }
    return object;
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

std::string Relative(const fs::path& path, const fs::path& root)
{
    const fs::path relative = fs::relative(path, root);
    return relative.empty() || relative.native().rfind("..", 0) == 0 ? path.generic_string()
                                                                      : relative.generic_string();
}

// The sources an object was compiled from, inside the repository where they lie there: those
// a unity batch includes, or the one its name tells (CMakeFiles/<target>.dir/<source>.o).
std::vector<std::string> Sources(const fs::path& object, const fs::path& root)
{
    std::string path = object.generic_string();
    if (path.size() > 2 && path.compare(path.size() - 2, 2, ".o") == 0)
        path.resize(path.size() - 2);
    std::vector<std::string> sources;
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".cxx") == 0) {
        std::ifstream batch(path);
        std::string line;
        while (std::getline(batch, line)) {
            const size_t open = line.find("#include \"");
            if (open == std::string::npos)
                continue;
            const size_t start = open + 10;
            const size_t end = line.find('"', start);
            if (end != std::string::npos)
                sources.push_back(Relative(line.substr(start, end - start), root));
        }
        if (!sources.empty())
            return sources;
    }
    const size_t files = path.rfind("/CMakeFiles/");
    const size_t dir = path.find(".dir/", files == std::string::npos ? 0 : files);
    if (files != std::string::npos && dir != std::string::npos) {
        std::string source = path.substr(dir + 5);
        for (size_t up; (up = source.find("__/")) != std::string::npos;)
            source.replace(up, 3, "../");
        // The target's folder in the build is the source folder's: the shortest end of it
        // under which the source lies.
        const fs::path folder = path.substr(0, files);
        std::vector<fs::path> ends{fs::path()};
        for (fs::path end, at = folder; at.has_relative_path() && at != at.parent_path();
             at = at.parent_path()) {
            end = end.empty() ? at.filename() : at.filename() / end;
            ends.push_back(end);
        }
        for (const fs::path& end : ends) {
            const fs::path candidate = (root / end / source).lexically_normal();
            if (fs::exists(candidate))
                return {Relative(candidate, root)};
        }
        return {source};
    }
    return {Relative(object, root)};
}

// The sources as a finding names them: one by its path, a batch of one folder as the folder
// and the files' names.
std::string Named(const std::vector<std::string>& sources)
{
    if (sources.size() == 1)
        return sources.front();
    const std::string folder = fs::path(sources.front()).parent_path().generic_string();
    const bool oneFolder = std::all_of(sources.begin(), sources.end(), [&](const std::string& s) {
        return fs::path(s).parent_path().generic_string() == folder;
    });
    std::string text = oneFolder ? folder + "/{" : "{";
    for (size_t k = 0; k < sources.size(); ++k)
        text += (k ? "," : "") +
                (oneFolder ? fs::path(sources[k]).filename().generic_string() : sources[k]);
    return text + "}";
}

} // namespace

int main(int argc, char** argv)
{
    fs::path root;
    fs::path list;
    std::set<std::string> gate;
    std::set<std::string> mayEnvironment;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--root" && a + 1 < argc)
            root = argv[++a];
        else if (arg == "--objects" && a + 1 < argc)
            list = argv[++a];
        else if (arg == "--gate" && a + 1 < argc)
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
    std::ifstream listed(list);
    if (!listed) {
        std::printf("The list of objects %s is missing.\n", list.string().c_str());
        return 1;
    }
    std::vector<std::pair<std::string, fs::path>> objects;  // target, object
    for (std::string line; std::getline(listed, line);) {
        std::istringstream words(line);
        std::string target;
        std::string object;
        if (words >> target && std::getline(words >> std::ws, object) && !object.empty())
            objects.emplace_back(target, object);
    }
    if (objects.empty()) {
        std::printf("No object to check.\n");
        return 1;
    }
    int refused = 0;
    std::set<std::string> seen;  // an object of the layers is in two targets
    int checked = 0;
    for (const auto& [target, object] : objects) {
        // A precompiled header is no code.
        if (!seen.insert(object.string()).second || object.extension() == ".gch")
            continue;
        ++checked;
        std::string why;
        const std::optional<TObject> read = ReadElf(object, &why);
        if (!read) {
            std::printf("%s: the object %s is %s.\n", target.c_str(), object.string().c_str(),
                        why.c_str());
            ++refused;
            continue;
        }
        const std::vector<std::string> sources = Sources(object, root);
        const auto all = [&](const std::set<std::string>& named) {
            return std::all_of(sources.begin(), sources.end(),
                               [&](const std::string& s) { return named.count(s) > 0; });
        };
        if (all(gate))
            continue;
        const bool mayEnvironmentHere = all(mayEnvironment);
        const std::string where =
            Named(sources) + " (" + target + ", " + object.filename().string() + ")";
        std::set<std::pair<std::string, std::string>> found;  // shown name, what
        for (const std::string& symbol : read->undefined)
            if (const auto family = Family(symbol))
                if (!(mayEnvironmentHere && family->first == kEnvironment))
                    found.emplace(family->second, family->first);
        for (const auto& [name, what] : found) {
            std::printf("%s: %s %s outside the code gate (platform/CodeGate.h)\n", where.c_str(),
                        name.c_str(), what.c_str());
            ++refused;
        }
        const bool setsEnvironment =
            std::any_of(read->undefined.begin(), read->undefined.end(), [](const std::string& s) {
                const auto family = Family(s);
                return family && family->first == kEnvironment;
            });
        if (!setsEnvironment)
            continue;
        for (const std::string& variable : kLoaderVariables)
            if (HoldsText(read->data, variable)) {
                std::printf("%s: sets the environment and names %s, through which code is "
                            "loaded or programs started\n",
                            where.c_str(), variable.c_str());
                ++refused;
            }
    }
    if (checked == 0) {
        std::printf("No object to check.\n");
        return 1;
    }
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
