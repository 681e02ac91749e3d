// Code is loaded, programs are started and files are handed to the desktop in one place only
// (src/platform/CodeGate.*), which takes them as judged open files: anywhere else a name could
// be judged and then another file loaded or started under it. So no other source names
// dlopen or dlmopen, QLibrary, QPluginLoader, QProcess, QDesktopServices, the exec and spawn
// calls, fork, vfork, popen or a call of system(), nor includes <dlfcn.h>, <spawn.h> or the
// headers of those classes. Comments and string literals do not count; a member of that name
// (dialog.exec(), QLocale::system()) is another function; a macro that stands for one counts
// where it is defined.
//
// check_code_gate --root <repo> [--module <file in the repo>]... <folder>...
// Fails when a folder is missing or when no source is checked at all.

#include "SourceTokens.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Names that load code or start a program wherever they stand.
const std::set<std::string> kClasses = {"QLibrary", "QPluginLoader", "QProcess", "QDesktopServices"};
// Functions that do, unless the name is a member of something else.
const std::set<std::string> kCalls = {
    "dlopen", "dlmopen", "fexecve", "execveat", "execv", "execve", "execvp", "execvpe", "execl",
    "execle", "execlp", "posix_spawn", "posix_spawnp", "fork", "vfork", "popen", "system"};
const std::set<std::string> kHeaders = {"dlfcn.h", "spawn.h", "QProcess", "QLibrary",
                                        "QPluginLoader", "QDesktopServices"};

// The header an #include line names, without <> or "" and folders.
std::string IncludedHeader(const std::string& directive)
{
    const size_t open = directive.find_first_of("<\"");
    if (open == std::string::npos)
        return {};
    const size_t close = directive.find_first_of(">\"", open + 1);
    std::string header = directive.substr(open + 1, close == std::string::npos ? std::string::npos
                                                                               : close - open - 1);
    const size_t slash = header.find_last_of('/');
    return slash == std::string::npos ? header : header.substr(slash + 1);
}

// Whether tokens[k], a name of kCalls, is that function and not a member of something else.
bool IsTheCall(const std::vector<TToken>& tokens, size_t k)
{
    if (k > 0) {
        const std::string& before = tokens[k - 1].text;
        if (before == "." || (before == ">" && k > 1 && tokens[k - 2].text == "-"))
            return false;
        // std::system and ::system are the function; QLocale::system is not. A keyword before
        // "::" ("return ::fork()") qualifies nothing.
        static const std::set<std::string> kKeywords = {"return", "throw", "else", "case", "do",
                                                        "co_return", "co_yield", "co_await",
                                                        "and", "or", "not"};
        if (before == "::" && k > 1 && IsWordChar(tokens[k - 2].text[0]) && tokens[k - 2].text != "std"
            && !kKeywords.contains(tokens[k - 2].text))
            return false;
    }
    // system is also a common member name: only its call counts.
    return tokens[k].text != "system" || (k + 1 < tokens.size() && tokens[k + 1].text == "(");
}

bool IsSource(const fs::path& file)
{
    const std::string ext = file.extension().string();
    return ext == ".cpp" || ext == ".h" || ext == ".hpp" || ext == ".cc" || ext == ".cxx" ||
           ext == ".c";
}

} // namespace

int main(int argc, char** argv)
{
    fs::path root;
    std::set<std::string> modules;
    std::vector<fs::path> folders;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--root" && a + 1 < argc)
            root = argv[++a];
        else if (arg == "--module" && a + 1 < argc)
            modules.insert(argv[++a]);
        else
            folders.emplace_back(arg);
    }
    std::vector<fs::path> files;
    for (const fs::path& folder : folders) {
        if (!fs::is_directory(folder)) {
            std::printf("The folder %s is missing.\n", folder.string().c_str());
            return 1;
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && IsSource(entry.path()))
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    int checked = 0;
    int refused = 0;
    for (const fs::path& file : files) {
        const std::string relative = fs::relative(file, root).generic_string();
        if (modules.count(relative))
            continue;
        ++checked;
        std::vector<TToken> directives;
        const std::vector<TToken> code = Tokens(ReadFile(file), nullptr, &directives);
        std::vector<std::pair<int, std::string>> found;
        const auto refuseNames = [&](const std::vector<TToken>& tokens, int line) {
            for (size_t k = 0; k < tokens.size(); ++k) {
                const std::string& word = tokens[k].text;
                if (kClasses.count(word) || (kCalls.count(word) && IsTheCall(tokens, k)))
                    found.emplace_back(line ? line : tokens[k].line, word);
            }
        };
        refuseNames(code, 0);
        for (const TToken& directive : directives) {
            const size_t keyword = directive.text.find_first_not_of(" \t");
            if (keyword != std::string::npos && directive.text.compare(keyword, 7, "include") == 0) {
                const std::string header = IncludedHeader(directive.text.substr(keyword + 7));
                if (kHeaders.count(header))
                    found.emplace_back(directive.line, "#include <" + header + ">");
            } else {
                // A macro's replacement counts where the macro is defined.
                refuseNames(Tokens(directive.text), directive.line);
            }
        }
        std::sort(found.begin(), found.end());
        for (const auto& [line, what] : found)
            std::printf("%s:%d: %s outside the code gate: load code, start programs and open "
                        "with the desktop through platform/CodeGate.h\n",
                        relative.c_str(), line, what.c_str());
        refused += int(found.size());
    }
    if (checked == 0) {
        std::printf("No source to check.\n");
        return 1;
    }
    if (refused > 0) {
        std::printf("%d place(s) load code or start programs outside the code gate.\n", refused);
        return 1;
    }
    std::printf("Code is loaded and programs are started only through the code gate (%d sources).\n",
                checked);
    return 0;
}
