#pragma once
// The words of a C++ source as the checks under tools/checks read them: comments, string and
// character literals dropped, preprocessor lines apart, branches that are never compiled left
// out.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct TToken {
    std::string text;
    int line;
};

inline bool IsWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A macro's name and the tokens of its replacement.
using TDefines = std::map<std::string, std::vector<std::string>>;

// The tokens that matter: words, "::" and single punctuation; comments, string and character
// literals and preprocessor lines are dropped, and so are the lines of a branch that is never
// compiled (#if 0, the #else of #if 1). The other conditional branches are all read. The
// macros the source defines go to `defines`; each preprocessor line that is read goes to
// `directives` (its text without the "#", continuations joined, comments dropped, at its line).
// With `literals`, each string literal (not a raw one) is a token of its own: its text with the
// quotes.
std::vector<TToken> Tokens(const std::string& s, TDefines* defines = nullptr,
                           std::vector<TToken>* directives = nullptr, bool literals = false);

// The whole file as it stands.
std::string ReadFile(const std::filesystem::path& path);
