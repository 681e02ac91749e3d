// A source built in a unity batch (cmake/UnityBuild.cmake) shares its file scope with the
// sources after it in the batch: a using-directive, a using-declaration or a namespace alias
// there reaches them too, and a source that leans on one then compiles only inside its batch.
// So a batched source brings names in only inside a function or class, or inside a named
// namespace that no other source opens (its own, e.g. `namespace <file>_test {`); never at
// file scope, in an anonymous namespace (one for the whole batch) or in a namespace that
// other sources open too. Alias declarations (`using T = ...;`) name something new and are
// left alone. A macro (of the folders' headers and sources) that brings names in counts where
// it is expanded. Branches that are never compiled (#if 0) are left out, the other conditional
// branches are all read; braces that then do not pair up are refused, since the check cannot
// tell the scope of what follows them.
//
// check_unity_batches --root <repo> [--exclude <regex on the path inside the repo>] <folder>...
// Fails when a folder is missing or when no source is checked at all.

#include "SourceTokens.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TScope {
    enum Kind { Namespace, Anonymous, Transparent, Block } kind;
    std::string name; // the qualified name of a namespace
    int line;         // where its "{" stands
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
    // The words outside every function and class: a macro among them that brings names in
    // becomes a finding once every source's macros are known.
    std::vector<TFinding> words;
    // Braces that do not pair up as the check reads them: it cannot place what follows.
    std::vector<std::string> unplaced;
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

// Outside a function or class, "using" and "namespace" always begin a declaration, whatever
// stands before them (a macro call without ";", a macro that expands to nothing).
TFileScan Scan(const std::string& content, TDefines& defines)
{
    TFileScan scan;
    const std::vector<TToken> t = Tokens(content, &defines);
    std::vector<TScope> scopes;
    for (size_t i = 0; i < t.size(); ++i) {
        const std::string& w = t[i].text;
        if (w == "}") {
            if (scopes.empty())
                scan.unplaced.push_back(std::to_string(t[i].line) + ": a \"}\" that closes nothing");
            else
                scopes.pop_back();
            continue;
        }
        if (w == "{") {
            scopes.push_back({TScope::Block, {}, t[i].line});
            continue;
        }
        if (InBlock(scopes))
            continue;
        if (w == "extern" && i + 1 < t.size() && t[i + 1].text == "{") {
            scopes.push_back({TScope::Transparent, {}, t[i].line});
            ++i;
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
                    scopes.push_back({TScope::Anonymous, {}, t[j].line});
                } else {
                    std::string name = Qualified(scopes);
                    for (const std::string& part : parts) {
                        name += (name.empty() ? "" : "::") + part;
                        scan.opened.insert(name);
                    }
                    // One scope per "{"; the closing "}" pops the whole nested name.
                    scopes.push_back({TScope::Namespace, name, t[j].line});
                }
                i = j;
                continue;
            }
            if (j < t.size() && t[j].text == "=" && !parts.empty())
                scan.findings.push_back({t[i].line, "namespace alias " + parts.front(),
                                         Qualified(scopes), InAnonymous(scopes)});
            i = j;
            continue;
        }
        // "[[using ns: ...]]" is an attribute.
        if (w == "using" && !(i > 1 && t[i - 1].text == "[" && t[i - 2].text == "[")) {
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
        if (IsWordChar(w.front()) && !(w.front() >= '0' && w.front() <= '9'))
            scan.words.push_back({t[i].line, w, Qualified(scopes), InAnonymous(scopes)});
    }
    for (const TScope& scope : scopes)
        scan.unplaced.push_back(std::to_string(scope.line) + ": a \"{\" that nothing closes");
    return scan;
}

// The macros whose expansion brings names in: one holding a using-directive or
// -declaration or a namespace alias, or one that uses such a macro.
std::set<std::string> BringingIn(const TDefines& defines)
{
    std::set<std::string> found;
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [name, body] : defines) {
            if (found.count(name))
                continue;
            bool brings = false;
            for (size_t k = 0; k < body.size() && !brings; ++k) {
                if (body[k] == "using") {
                    size_t end = k;
                    while (end < body.size() && body[end] != ";" && body[end] != "=")
                        ++end;
                    brings = end == body.size() || body[end] == ";";
                } else if (body[k] == "namespace") {
                    brings = k + 2 < body.size() && body[k + 2] == "=";
                } else {
                    brings = found.count(body[k]) > 0;
                }
            }
            if (brings)
                grew = found.insert(name).second;
        }
    }
    return found;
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
    std::vector<fs::path> headers;
    for (const fs::path& folder : folders) {
        if (!fs::is_directory(folder)) {
            std::fprintf(stderr, "The folder %s is missing.\n", folder.string().c_str());
            return 1;
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file())
                continue;
            const std::string inside =
                fs::relative(entry.path(), root).generic_string();
            if (std::regex_search(inside, excluded))
                continue;
            if (entry.path().extension() == ".cpp")
                sources.emplace_back(inside, entry.path());
            else if (entry.path().extension() == ".h")
                headers.push_back(entry.path());
        }
    }
    std::sort(sources.begin(), sources.end());
    if (sources.empty()) {
        std::fprintf(stderr, "No source to check: the folders hold no .cpp file outside the "
                             "exclusion.\n");
        return 1;
    }

    // A macro defined in a header or a source may be expanded in any source after it.
    TDefines defines;
    for (const fs::path& header : headers)
        Tokens(ReadFile(header), &defines);
    std::map<std::string, TFileScan> scans;
    std::map<std::string, int> openedBy; // namespace -> how many sources open it
    for (const auto& [inside, path] : sources) {
        TFileScan scan = Scan(ReadFile(path), defines);
        for (const std::string& name : scan.opened)
            ++openedBy[name];
        scans.emplace(inside, std::move(scan));
    }
    const std::set<std::string> bringingIn = BringingIn(defines);
    for (auto& [inside, scan] : scans)
        for (TFinding& word : scan.words)
            if (bringingIn.count(word.what)) {
                word.what = "the macro " + word.what + " brings names in";
                scan.findings.push_back(std::move(word));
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
    std::string unplaced;
    for (const auto& [inside, scan] : scans)
        for (const std::string& brace : scan.unplaced)
            unplaced += "  " + inside + ":" + brace + "\n";
    if (!faults.empty())
        std::printf("Names brought in where they reach the other sources of a unity batch "
                    "(qualify the names, or bring them in inside the function or in a named "
                    "namespace of the file's own):\n%s",
                    faults.c_str());
    if (!unplaced.empty())
        std::printf("Braces that do not pair up as the check reads the source, so that it "
                    "cannot tell the scope of what follows (keep each brace out of "
                    "conditional branches):\n%s",
                    unplaced.c_str());
    if (!faults.empty() || !unplaced.empty())
        return 1;
    std::printf("No name brought in at file scope in %zu batched sources.\n", sources.size());
    return 0;
}
