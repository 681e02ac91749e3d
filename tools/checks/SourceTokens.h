#pragma once
// The tokens of a C++ source as the source checks (tools/checks) read it: words, "::" and
// single punctuation with their lines; comments, string and character literals and
// preprocessor lines are dropped, and so are the lines of a branch that is never compiled.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct TToken {
    std::string text;
    int line;
};

bool IsWordChar(char c);

// A macro's name and the tokens of its replacement.
using TDefines = std::map<std::string, std::vector<std::string>>;

// The tokens that matter for scopes: words, "::" and single punctuation; comments, string and
// character literals and preprocessor lines are dropped, and so are the lines of a branch that
// is never compiled (#if 0, the #else of #if 1). The other conditional branches are all read.
// The macros the source defines go to `defines`.
std::vector<TToken> Tokens(const std::string& s, TDefines* defines = nullptr);

// The whole file as it stands.
std::string ReadFile(const std::filesystem::path& path);
