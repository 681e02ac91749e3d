/*
 * Breaks C++ text into words and punctuation, each with its line, in a single forward pass. The
 * scanner hands each preprocessor line it gathers to a helper that keeps a stack of open
 * conditionals, and the top of that stack decides whether the code that follows yields tokens.
 * Macro bodies go back through the same scanner, without a define table, so that they are split by
 * the same rules as ordinary code.
 */
#include "SourceTokens.h"

#include <fstream>
#include <sstream>

namespace {

std::string Trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r\f\v");
    if (first == std::string::npos)
        return {};
    // The second search cannot fail, because a character to keep was found above: " 0 " gives
    // first 1, last 1 and so length 1.
    return s.substr(first, s.find_last_not_of(" \t\r\f\v") - first + 1);
}

// An #if or #elif condition: 1 or 0 when it is a constant, -1 when only the build knows.
int ConstantCondition(const std::string& condition)
{
    // The whole condition is compared as text, so "(0)" or "0 && X" counts as unknown and its
    // branch is read.
    const std::string c = Trimmed(condition);
    if (c == "0" || c == "false")
        return 0;
    if (c == "1" || c == "true")
        return 1;
    return -1;
}

// One #if ... #endif: whether its current branch is left out, and whether a branch that is
// always taken came before (the rest are then left out).
struct TConditional {
    bool skipping;
    // Set only by a constant true condition. After "#if FOO" it stays false, so the #else is read
    // as well.
    bool taken;
    bool outer; // inside a branch that is left out
};

// Reads one preprocessor line (without its "#", continuations joined, comments dropped).
void Directive(const std::string& text, std::vector<TConditional>& conditionals, TDefines* defines)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    size_t word = at;
    while (word < text.size() && IsWordChar(text[word]))
        ++word;
    const std::string keyword = text.substr(at, word - at);
    const std::string rest = text.substr(word);
    // The top entry is enough, since a conditional opened inside a skipped branch is itself pushed
    // as skipping.
    const bool skipping = !conditionals.empty() && conditionals.back().skipping;
    if (keyword == "if" || keyword == "ifdef" || keyword == "ifndef") {
        const int value = keyword == "if" ? ConstantCondition(rest) : -1;
        // With outer set, #elif and #else leave the entry alone, so nothing inside a skipped
        // branch can turn reading on again; the entry is there for its own #endif to pop.
        conditionals.push_back(skipping ? TConditional{true, true, true}
                                        : TConditional{value == 0, value == 1, false});
    } else if (keyword == "elif" || keyword == "elifdef" || keyword == "elifndef") {
        if (conditionals.empty() || conditionals.back().outer)
            return;
        TConditional& c = conditionals.back();
        const int value = keyword == "elif" && !c.taken ? ConstantCondition(rest) : -1;
        // For "#if 0", "#elif 1", "#else" the pair (skipping, taken) goes (true, false), (false,
        // true), (true, true): only the middle branch is read.
        c.skipping = c.taken || value == 0;
        c.taken = c.taken || value == 1;
    } else if (keyword == "else") {
        if (!conditionals.empty() && !conditionals.back().outer)
            conditionals.back().skipping = conditionals.back().taken;
    } else if (keyword == "endif") {
        if (!conditionals.empty())
            conditionals.pop_back();
    } else if (keyword == "define" && defines && !skipping) {
        size_t name = word;
        while (name < text.size() && (text[name] == ' ' || text[name] == '\t'))
            ++name;
        size_t body = name;
        while (body < text.size() && IsWordChar(text[body]))
            ++body;
        // The entry is made even when the body is empty, and a second definition of a name appends
        // to the first, so the list holds the tokens of every definition that is read.
        std::vector<std::string>& tokens = (*defines)[text.substr(name, body - name)];
        // The "(" must touch the name: "F(a) a" loses its parameters, while "F (a)" keeps the
        // parentheses as body tokens. Without a ")" the minimum picks the last index, and the body
        // is empty.
        if (body < text.size() && text[body] == '(') // the parameters of a function-like macro
            body = std::min(text.find(')', body), text.size() - 1) + 1;
        for (TToken& token : Tokens(text.substr(body)))
            tokens.push_back(std::move(token.text));
    }
}

} // namespace

std::vector<TToken> Tokens(const std::string& s, TDefines* defines, std::vector<TToken>* directives,
                           bool literals)
{
    std::vector<TToken> out;
    std::vector<TConditional> conditionals;
    int line = 1;
    bool lineStart = true;
    size_t i = 0;
    const size_t n = s.size();
    // Moves forward while counting newlines, so that tokens after a comment or raw string of
    // several lines keep the right line.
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
            const int directiveLine = line;
            std::string text;
            for (++i; i < n && s[i] != '\n'; ++i) {
                if (s[i] == '\\' && i + 1 < n && s[i + 1] == '\n') {
                    ++line;
                    ++i;
                    text += ' ';
                } else if (s[i] == '/' && i + 1 < n && s[i + 1] == '*') {
                    const size_t end = s.find("*/", i + 2);
                    // Stops on the closing "/", because the loop's own ++i then steps past it.
                    skipTo(end == std::string::npos ? n : end + 1);
                    text += ' ';
                } else if (s[i] == '/' && i + 1 < n && s[i + 1] == '/') {
                    while (i + 1 < n && s[i + 1] != '\n')
                        ++i;
                } else {
                    text += s[i];
                }
            }
            // Tested before Directive changes the state: "#if 0" itself is recorded, but the #else
            // that ends its branch is not.
            if (directives && (conditionals.empty() || !conditionals.back().skipping))
                directives->push_back({text, directiveLine});
            Directive(text, conditionals, defines);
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
        // Comes after the comment handling, so an #endif inside a block comment of a skipped
        // branch does not close it. Directives are handled further up, or the branch could never
        // end.
        if (!conditionals.empty() && conditionals.back().skipping) {
            ++i; // a line that is never compiled need not even hold whole literals
            continue;
        }
        if (IsWordChar(c)) {
            const size_t start = i;
            const bool number = c >= '0' && c <= '9';
            // A digit separator stays within its number: 1'000 is one word, where its quote would
            // otherwise open a character literal.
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
                // For R"x(a)x" the closing text is )x", so quotes and parentheses in the body do
                // not end the literal early.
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
            const size_t start = i;
            ++i;
            // An unmatched quote ends at the line break, so it costs the rest of its line and not
            // the rest of the file.
            while (i < n && s[i] != c && s[i] != '\n') {
                if (s[i] == '\\' && i + 1 < n)
                    ++i;
                ++i;
            }
            if (i < n && s[i] == c)
                ++i;
            if (literals && c == '"')
                out.push_back({s.substr(start, i - start), line});
            continue;
        }
        if (c == ':' && i + 1 < n && s[i + 1] == ':') {
            out.push_back({"::", line});
            i += 2;
            continue;
        }
        // Other operators come out one character at a time, "->" as "-" and ">".
        out.push_back({std::string(1, c), line});
        ++i;
    }
    return out;
}

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes unchanged; Tokens skips any "\r" as a blank. A path that cannot
    // be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
