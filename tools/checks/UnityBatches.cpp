// A source built in a unity batch (cmake/UnityBuild.cmake) shares its file scope with the
// sources after it in the batch: a using-directive, a using-declaration or a namespace alias
// there reaches them too, and a source that leans on one then compiles only inside its batch.
// So a batched source brings names in only inside a function or class, or inside a named
// namespace that no other source opens (its own, e.g. `namespace <file>_test {`); never at
// file scope, in an anonymous namespace (one for the whole batch) or in a namespace that
// other sources open too. Alias declarations (`using T = ...;`) name something new and are
// left alone.
//
// check_unity_batches --root <repo> [--exclude <regex on the path inside the repo>] <folder>...
// Fails when a folder is missing or when no source is checked at all.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TToken {
    std::string text;
    int line;
};

bool IsWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The tokens that matter for scopes: words, "::" and single punctuation; comments, string and
// character literals and preprocessor lines are dropped.
std::vector<TToken> Tokens(const std::string& s)
{
    std::vector<TToken> out;
    int line = 1;
    bool lineStart = true;
    size_t i = 0;
    const size_t n = s.size();
    auto skipTo = [&](size_t end) {
        for (; i < end && i < n; ++i)
            if (s[i] == '\n')
                ++line;
    };
    while (i < n) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
            lineStart = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        if (lineStart && c == '#') {
            // A preprocessor line, with its continuations.
            while (i < n && s[i] != '\n') {
                if (s[i] == '\\' && i + 1 < n && s[i + 1] == '\n') {
                    ++line;
                    ++i;
                }
                ++i;
            }
            continue;
        }
        lineStart = false;
        if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            while (i < n && s[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            const size_t end = s.find("*/", i + 2);
            skipTo(end == std::string::npos ? n : end + 2);
            continue;
        }
        if (IsWordChar(c)) {
            const size_t start = i;
            const bool number = c >= '0' && c <= '9';
            while (i < n && (IsWordChar(s[i]) ||
                             (number && s[i] == '\'' && i + 1 < n && IsWordChar(s[i + 1]))))
                ++i;
            const std::string word = s.substr(start, i - start);
            // A raw string: R"delim( ... )delim", with or without an encoding prefix.
            if (i < n && s[i] == '"' && !word.empty() && word.back() == 'R' &&
                (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR")) {
                const size_t open = s.find('(', i);
                if (open == std::string::npos) {
                    skipTo(n);
                    continue;
                }
                const std::string close = ")" + s.substr(i + 1, open - i - 1) + "\"";
                const size_t end = s.find(close, open);
                skipTo(end == std::string::npos ? n : end + close.size());
                continue;
            }
            if (i < n && (s[i] == '"' || s[i] == '\'') &&
                (word == "u8" || word == "u" || word == "U" || word == "L"))
                continue; // the literal follows and is skipped next
            out.push_back({word, line});
            continue;
        }
        if (c == '"' || c == '\'') {
            ++i;
            while (i < n && s[i] != c && s[i] != '\n') {
                if (s[i] == '\\' && i + 1 < n)
                    ++i;
                ++i;
            }
            if (i < n && s[i] == c)
                ++i;
            continue;
        }
        if (c == ':' && i + 1 < n && s[i + 1] == ':') {
            out.push_back({"::", line});
            i += 2;
            continue;
        }
        out.push_back({std::string(1, c), line});
        ++i;
    }
    return out;
}

struct TScope {
    enum Kind { Namespace, Anonymous, Transparent, Block } kind;
    std::string name; // the qualified name of a namespace
};

struct TFinding {
    int line;
    std::string what;
    std::string scope; // the enclosing qualified namespace, empty at file scope
    bool anonymous;    // inside an anonymous namespace of no named one
};

struct TFileScan {
    std::set<std::string> opened; // qualified names of the named namespaces the file opens
    std::vector<TFinding> findings;
};

std::string Qualified(const std::vector<TScope>& scopes)
{
    std::string name;
    for (const TScope& scope : scopes)
        if (scope.kind == TScope::Namespace)
            name = scope.name;
    return name;
}

bool InAnonymous(const std::vector<TScope>& scopes)
{
    return std::any_of(scopes.begin(), scopes.end(),
                       [](const TScope& s) { return s.kind == TScope::Anonymous; });
}

bool InBlock(const std::vector<TScope>& scopes)
{
    return std::any_of(scopes.begin(), scopes.end(),
                       [](const TScope& s) { return s.kind == TScope::Block; });
}

TFileScan Scan(const std::string& content)
{
    TFileScan scan;
    const std::vector<TToken> t = Tokens(content);
    std::vector<TScope> scopes;
    bool statementStart = true;
    for (size_t i = 0; i < t.size(); ++i) {
        const std::string& w = t[i].text;
        const bool atStart = statementStart;
        statementStart = false;
        if (w == ";") {
            statementStart = true;
            continue;
        }
        if (w == "}") {
            if (!scopes.empty())
                scopes.pop_back();
            statementStart = true;
            continue;
        }
        if (w == "{") {
            scopes.push_back({TScope::Block, {}});
            statementStart = true;
            continue;
        }
        if (InBlock(scopes))
            continue;
        if (w == "extern" && i + 1 < t.size() && t[i + 1].text == "{") {
            scopes.push_back({TScope::Transparent, {}});
            ++i;
            statementStart = true;
            continue;
        }
        if (w == "namespace" && !(i > 0 && t[i - 1].text == "using")) {
            // namespace [inline] a::b {   |   namespace {   |   namespace x = y;
            size_t j = i + 1;
            std::vector<std::string> parts;
            while (j < t.size() && t[j].text != "{" && t[j].text != "=" && t[j].text != ";") {
                if (t[j].text != "::" && t[j].text != "inline")
                    parts.push_back(t[j].text);
                ++j;
            }
            if (j < t.size() && t[j].text == "{") {
                if (parts.empty()) {
                    scopes.push_back({TScope::Anonymous, {}});
                } else {
                    std::string name = Qualified(scopes);
                    for (const std::string& part : parts) {
                        name += (name.empty() ? "" : "::") + part;
                        scan.opened.insert(name);
                    }
                    // One scope per "{"; the closing "}" pops the whole nested name.
                    scopes.push_back({TScope::Namespace, name});
                }
                i = j;
                statementStart = true;
                continue;
            }
            if (j < t.size() && t[j].text == "=" && atStart && !parts.empty())
                scan.findings.push_back({t[i].line, "namespace alias " + parts.front(),
                                         Qualified(scopes), InAnonymous(scopes)});
            i = j;
            statementStart = true;
            continue;
        }
        if (w == "using" && atStart) {
            size_t j = i + 1;
            std::string named;
            bool alias = false;
            const bool directive = j < t.size() && t[j].text == "namespace";
            if (directive)
                ++j;
            for (; j < t.size() && t[j].text != ";" && t[j].text != "{" && t[j].text != "}"; ++j) {
                if (t[j].text == "=")
                    alias = true;
                if (!named.empty() && IsWordChar(named.back()) && IsWordChar(t[j].text.front()))
                    named += ' ';
                named += t[j].text;
            }
            if (!alias)
                scan.findings.push_back({t[i].line,
                                         (directive ? "using namespace " : "using ") + named,
                                         Qualified(scopes), InAnonymous(scopes)});
            i = j - 1;
            continue;
        }
    }
    return scan;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

int main(int argc, char** argv)
{
    fs::path root;
    std::string exclude;
    std::vector<fs::path> folders;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--root" && i + 1 < argc)
            root = argv[++i];
        else if (arg == "--exclude" && i + 1 < argc)
            exclude = argv[++i];
        else
            folders.emplace_back(arg);
    }
    if (root.empty() || folders.empty()) {
        std::fprintf(stderr, "usage: check_unity_batches --root <repo> [--exclude <regex>] <folder>...\n");
        return 2;
    }
    const std::regex excluded(exclude.empty() ? "$^" : exclude);
    std::vector<std::pair<std::string, fs::path>> sources; // path inside the repo, real path
    for (const fs::path& folder : folders) {
        if (!fs::is_directory(folder)) {
            std::fprintf(stderr, "The folder %s is missing.\n", folder.string().c_str());
            return 1;
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".cpp")
                continue;
            const std::string inside =
                fs::relative(entry.path(), root).generic_string();
            if (std::regex_search(inside, excluded))
                continue;
            sources.emplace_back(inside, entry.path());
        }
    }
    std::sort(sources.begin(), sources.end());
    if (sources.empty()) {
        std::fprintf(stderr, "No source to check: the folders hold no .cpp file outside the "
                             "exclusion.\n");
        return 1;
    }

    std::map<std::string, TFileScan> scans;
    std::map<std::string, int> openedBy; // namespace -> how many sources open it
    for (const auto& [inside, path] : sources) {
        TFileScan scan = Scan(ReadFile(path));
        for (const std::string& name : scan.opened)
            ++openedBy[name];
        scans.emplace(inside, std::move(scan));
    }

    std::string faults;
    for (const auto& [inside, scan] : scans) {
        for (const TFinding& f : scan.findings) {
            std::string where;
            if (f.scope.empty())
                where = f.anonymous ? "in an anonymous namespace, one for the whole batch"
                                    : "at file scope";
            else if (openedBy[f.scope] > 1)
                where = "in namespace " + f.scope + ", which other sources open too";
            else
                continue; // a namespace of the file's own
            faults += "  " + inside + ":" + std::to_string(f.line) + ": " + f.what + " " + where +
                      "\n";
        }
    }
    if (!faults.empty()) {
        std::printf("Names brought in where they reach the other sources of a unity batch "
                    "(qualify the names, or bring them in inside the function or in a named "
                    "namespace of the file's own):\n%s",
                    faults.c_str());
        return 1;
    }
    std::printf("No name brought in at file scope in %zu batched sources.\n", sources.size());
    return 0;
}
