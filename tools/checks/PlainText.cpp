// Qt reads the text of a label, a message box or a tool tip as HTML whenever it merely looks
// like HTML (Qt::mightBeRichText), and such HTML may load any local file or device
// (<img src=...>) or take minutes to lay out (nested tables). Text from a file, a device, the
// network or the user must therefore never reach one of them with its format left to Qt. This
// check refuses, in the sources it reads:
// - a QLabel made outside the plain-text home (widgets/PlainText.h and .cpp): one constructed
//   (new, as an object, a temporary, make_unique) or derived from; the home's TPlainLabel is
//   always plain;
// - a text format other than Qt::PlainText set outside the home (the home's SetRichText makes
//   the program's own HTML rich), and SetRichText given HTML that is no literal (the texts it
//   shows go in its list, which it escapes);
// - a tool tip or "What's this" text set or shown outside the home: setToolTip, setWhatsThis,
//   QToolTip::showText, QWhatsThis::showText, the tips of tabs and tool box items, menus that
//   show their actions' tips, item tips through Qt::ToolTipRole or Qt::WhatsThisRole, a text
//   format's tip set as its property (QTextFormat::TextToolTip); the home's door shows every
//   tip Qt would show from what a widget holds as plain text, and this keeps them all set in
//   one way;
// - a QMessageBox outside the message-box layer (platform/MessageBox.cpp); in the layer one of
//   QMessageBox's static boxes, a box derived from, and a box that is not given Qt::PlainText
//   within the block it is made in;
// - the other Qt classes that guess the format of a text they are given: QInputDialog,
//   QProgressDialog, QErrorMessage, QSplashScreen, QStaticText, QTextEdit (in setText and its
//   constructor) and the wizards (their titles);
// - a form row given a text instead of a label widget (addRow, insertRow): its label argument
//   is a label made there or a name that the source or its header declares as a pointer,
//   never a text, whatever its type is spelt as (auto, a member);
// - a box's informative or detailed text, and a tip set as a property (setProperty("toolTip",
//   ...));
// - HTML or Markdown read (setHtml, insertHtml, QTextDocumentFragment::fromHtml, setMarkdown,
//   insertMarkdown, fromMarkdown, QPlainTextEdit::appendHtml) and a QTextBrowser, which guesses
//   in setText and append and reads any file an image names, outside the viewers of the
//   program's own pages (widgets/WebView, ui/HelpWindow); in those a text given to a browser
//   (setText, append, setMarkdown) is refused too.
// What the sources cannot show (a text that reaches a widget Qt made, an action's text that
// becomes its tool button's tip, a rich label given another text later), the tests' guard of
// the texts given to widgets finds (tests/common/ShownTextGuard.h); a label Qt makes and leaves
// to guess (a box of Qt's file dialog naming a file) the home's door makes plain as it is
// polished.
// Status tips are shown by the status bar as plain text and are left alone; so are window
// titles, buttons and item texts, which Qt never reads as HTML.
//
// check_plain_text --root <repo> <folder>...
// Fails when a folder is missing or when no source is checked at all.

#include "SourceTokens.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TFinding {
    std::string path;
    int line;
    std::string what;
};

bool EndsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool IsHome(const std::string& path)
{
    return EndsWith(path, "widgets/PlainText.h") || EndsWith(path, "widgets/PlainText.cpp");
}

bool IsBoxLayer(const std::string& path)
{
    return EndsWith(path, "platform/MessageBox.cpp");
}

bool IsWord(const std::string& token)
{
    return !token.empty() && IsWordChar(token.front()) && !(token.front() >= '0' && token.front() <= '9');
}

// The viewers of the program's own pages (help, web pages), which show HTML on purpose.
bool IsPageViewer(const std::string& path)
{
    return EndsWith(path, "widgets/WebView.cpp") || EndsWith(path, "widgets/WebView.h") ||
           EndsWith(path, "ui/HelpWindow.cpp") || EndsWith(path, "ui/HelpWindow.h");
}

class TSourceScan {
public:
    // header: the tokens of the source's header (X.h beside X.cpp), where its members stand.
    TSourceScan(std::string path, std::vector<TToken> tokens, const std::vector<TToken>* header)
        : m_path(std::move(path)), m_t(std::move(tokens)), m_header(header)
    {
    }

    void Scan(std::vector<TFinding>& findings)
    {
        const bool home = IsHome(m_path);
        const bool boxLayer = IsBoxLayer(m_path);
        const bool viewer = IsPageViewer(m_path);
        const std::set<std::string> browsers = viewer ? BrowserNames() : std::set<std::string>();
        for (size_t i = 0; i < m_t.size(); ++i) {
            const std::string& w = m_t[i].text;
            if (w == "QMessageBox") {
                if (!boxLayer)
                    Refuse(findings, i, "a message box outside the message-box layer "
                                        "(platform/MessageBox.h)");
                else
                    CheckLayerBox(findings, i);
            }
            if (home)
                continue;
            if (w == "QLabel" && MakesOne(i))
                Refuse(findings, i, "a QLabel made here leaves its text format to Qt "
                                    "(make a TPlainLabel)");
            else if (w == "setTextFormat" && !PlainFormatAt(i + 1))
                Refuse(findings, i, "a text format other than Qt::PlainText (SetRichText for "
                                    "the program's own HTML)");
            else if (kTipSetters.count(w))
                Refuse(findings, i, w + " leaves the format of a tip to Qt (tips go through "
                                        "widgets/PlainText.h)");
            else if (w == "showText" && At(i - 1) == "::" &&
                     (At(i - 2) == "QToolTip" || At(i - 2) == "QWhatsThis"))
                Refuse(findings, i, At(i - 2) + "::showText leaves the format of a tip to Qt "
                                                "(tips go through widgets/PlainText.h)");
            else if (kGuessing.count(w))
                Refuse(findings, i, w + " guesses the format of its text");
            else if ((w == "addRow" || w == "insertRow") && At(i + 1) == "(" &&
                     !RowLabelledAt(w == "addRow" ? i + 2 : ArgumentEnd(i + 2) + 1))
                Refuse(findings, i, "a form row given a text, which its label shows in the "
                                    "format Qt guesses (give it a TPlainLabel)");
            else if (w == "SetRichText" && At(i + 1) == "(" && !LiteralHtmlAt(i + 1))
                Refuse(findings, i, "SetRichText given HTML that is no literal (a text it shows "
                                    "goes in its list of texts, which it escapes)");
            else if (kHtmlSetters.count(w) && !viewer)
                Refuse(findings, i, w + " reads HTML or Markdown outside the program's own pages");
            else if (w == "QTextBrowser" && !viewer)
                Refuse(findings, i, "a QTextBrowser outside the viewers of the program's own "
                                    "pages guesses the format of a text it is given (setText, "
                                    "append) and reads any file an image in it names");
            else if (viewer && kBrowserTexts.count(w) && At(i + 1) == "(" &&
                     (!IsMemberAccess(i) || browsers.count(ObjectOf(i))))
                Refuse(findings, i, "a browser given a text by " + w +
                                        ", whose format it guesses (it shows pages only)");
            else if (w == "setInformativeText" || w == "setDetailedText")
                Refuse(findings, i, w + " leaves the format of a box's text to Qt");
            else if (w == "setProperty" && At(i + 1) == "(" &&
                     (At(i + 2) == "\"toolTip\"" || At(i + 2) == "\"whatsThis\""))
                Refuse(findings, i, "setProperty(" + At(i + 2) + ") leaves the format of a tip "
                                    "to Qt (tips go through widgets/PlainText.h)");
        }
    }

private:
    // Where a tip is set or shown with its format left to Qt.
    inline static const std::set<std::string> kTipSetters = {
        "setToolTip",   "setWhatsThis",       "setTabToolTip", "setItemToolTip",
        "ToolTipRole",  "setToolTipsVisible", "WhatsThisRole", "TextToolTip"};
    // Qt classes that take a text and guess its format, with no plain form offered here: a
    // text edit's setText and constructor, a wizard's titles.
    inline static const std::set<std::string> kGuessing = {
        "QInputDialog", "QProgressDialog", "QErrorMessage", "QSplashScreen", "QStaticText",
        "QTextEdit",    "QWizard",         "QWizardPage"};
    // Calls that read their text as HTML or Markdown.
    inline static const std::set<std::string> kHtmlSetters = {
        "setHtml",  "insertHtml",     "fromHtml",     "setMarkdown",
        "appendHtml", "insertMarkdown", "fromMarkdown"};
    // The calls by which a browser is given a text that it reads as it guesses.
    inline static const std::set<std::string> kBrowserTexts = {"setText", "append",
                                                               "setMarkdown"};

    // Whether the call named at i is made on an object ("x.", "x->"), not on the class itself.
    bool IsMemberAccess(size_t i) const
    {
        return i > 0 && (At(i - 1) == "." || (At(i - 1) == ">" && i > 1 && At(i - 2) == "-"));
    }

    // The name of the object that the call at i is made on ("x" in "x.f", "x->f").
    std::string ObjectOf(size_t i) const
    {
        return At(i - 1) == "." ? At(i - 2) : At(i - 3);
    }

    // The names that the source or its header binds to a browser ("QTextBrowser* name",
    // "name = new TWebView").
    std::set<std::string> BrowserNames() const
    {
        std::set<std::string> names;
        for (const std::vector<TToken>* tokens : {&m_t, m_header}) {
            if (!tokens)
                continue;
            const std::vector<TToken>& t = *tokens;
            for (size_t k = 0; k + 2 < t.size(); ++k) {
                const bool browser = t[k].text == "QTextBrowser" || t[k].text == "TWebView";
                if (browser && t[k + 1].text == "*" && IsWord(t[k + 2].text))
                    names.insert(t[k + 2].text);
                if (browser && k > 2 && t[k - 1].text == "new" && t[k - 2].text == "=" &&
                    IsWord(t[k - 3].text))
                    names.insert(t[k - 3].text);
            }
        }
        return names;
    }

    // The index of the bracket that closes the one opened at i (the end when none does).
    size_t Closing(size_t i) const
    {
        int depth = 0;
        for (size_t k = i; k < m_t.size(); ++k) {
            const std::string& w = m_t[k].text;
            if (w == "(" || w == "{" || w == "[")
                ++depth;
            else if ((w == ")" || w == "}" || w == "]") && --depth == 0)
                return k;
        }
        return m_t.size();
    }

    // The index of the "," or ")" that ends the argument starting at i.
    size_t ArgumentEnd(size_t i) const
    {
        size_t k = i;
        while (k < m_t.size() && At(k) != "," && At(k) != ")")
            k = (At(k) == "(" || At(k) == "{" || At(k) == "[") ? Closing(k) + 1 : k + 1;
        return k;
    }

    // A form row's label at `first` (the first argument of addRow, the second of insertRow):
    // labelled when no argument follows it (a widget or a layout alone, or none) or when it is
    // a TPlainLabel made there or a name declared as a pointer and nowhere as a QString.
    bool RowLabelledAt(size_t first) const
    {
        if (At(first - 1) == ")")
            return true;
        const size_t end = ArgumentEnd(first);
        if (At(end) == ")")
            return true;
        if (At(first) == "new" && At(first + 1) == "TPlainLabel")
            return true;
        return end == first + 1 && IsWord(At(first)) && DeclaredAsPointer(At(first));
    }

    // Whether the source or its header declares name as a pointer ("Type* name",
    // "auto* name", "name = new Type"), not to characters, and nowhere as a QString.
    bool DeclaredAsPointer(const std::string& name) const
    {
        static const std::set<std::string> kCharacters = {"char", "QChar", "char16_t",
                                                          "wchar_t", "char8_t", "QString"};
        bool pointer = false;
        for (const std::vector<TToken>* tokens : {&m_t, m_header}) {
            if (!tokens)
                continue;
            const std::vector<TToken>& t = *tokens;
            for (size_t k = 2; k < t.size(); ++k) {
                if (t[k].text != name)
                    continue;
                const std::string& before = t[k - 1].text;
                const std::string& type = before == "&" || before == "*" ? t[k - 2].text : before;
                if (type == "QString")
                    return false;
                if (before == "*" && IsWord(type) && !kCharacters.count(type))
                    pointer = true;
                if (k + 2 < t.size() && t[k + 1].text == "=" && t[k + 2].text == "new" &&
                    (k + 3 >= t.size() || !kCharacters.count(t[k + 3].text)))
                    pointer = true;
            }
        }
        return pointer;
    }

    // SetRichText's call opened at `open`: its HTML (the second argument) is a literal,
    // QStringLiteral(...) or literals standing side by side.
    bool LiteralHtmlAt(size_t open) const
    {
        const size_t html = ArgumentEnd(open + 1) + 1;
        if (At(html - 1) != ",")
            return false;
        size_t end = html;
        if (At(html) == "QStringLiteral" && At(html + 1) == "(")
            end = Closing(html + 1) + 1;
        else
            while (end < m_t.size() && At(end).size() > 1 && At(end).front() == '"')
                ++end;
        return end > html && (At(end) == "," || At(end) == ")");
    }

    const std::string& At(size_t i) const
    {
        static const std::string none;
        return i < m_t.size() ? m_t[i].text : none;
    }

    void Refuse(std::vector<TFinding>& findings, size_t i, const std::string& what) const
    {
        findings.push_back({m_path, m_t[i].line, what});
    }

    static bool IsBaseAccess(const std::string& token)
    {
        return token == "public" || token == "protected" || token == "private" || token == "virtual";
    }

    // Whether the class named at i is constructed or derived from there.
    bool MakesOne(size_t i) const
    {
        const std::string& before = At(i - 1);
        const std::string& after = At(i + 1);
        if (i > 0 && (before == "new" || IsBaseAccess(before)))
            return true;
        if (after == "(" || after == "{")
            return true; // a temporary, or the base of a constructor's initialiser list
        if (i > 1 && before == "<" && (At(i - 2) == "make_unique" || At(i - 2) == "make_shared"))
            return true;
        // An object: "QLabel name(...)", "QLabel name;" ...
        if (IsWord(after) && after != "const" && after != "volatile") {
            const std::string& then = At(i + 2);
            return then == "(" || then == "{" || then == ";" || then == "=" || then == "," ||
                   then == "[";
        }
        return false;
    }

    // "( Qt :: PlainText )" at i.
    bool PlainFormatAt(size_t i) const
    {
        return At(i) == "(" && At(i + 1) == "Qt" && At(i + 2) == "::" && At(i + 3) == "PlainText" &&
               At(i + 4) == ")";
    }

    // A box of the message-box layer: made with a name that is given Qt::PlainText in the
    // block it is made in.
    void CheckLayerBox(std::vector<TFinding>& findings, size_t i) const
    {
        static const std::set<std::string> kStaticBoxes = {"information", "warning", "critical",
                                                           "question", "about", "aboutQt"};
        if (At(i + 1) == "::" && kStaticBoxes.count(At(i + 2))) {
            Refuse(findings, i, "QMessageBox::" + At(i + 2) + " leaves its text format to Qt");
            return;
        }
        if (i > 0 && IsBaseAccess(At(i - 1))) {
            Refuse(findings, i, "a box derived from QMessageBox");
            return;
        }
        std::string name;
        size_t start = i;
        if (i > 0 && At(i - 1) == "new") {
            start = i - 1;
        } else if (i > 1 && At(i - 1) == "<" &&
                   (At(i - 2) == "make_unique" || At(i - 2) == "make_shared")) {
            start = i - 2;
            if (start > 1 && At(start - 1) == "::")
                start -= 2;
        } else if (IsWord(At(i + 1)) &&
                   (At(i + 2) == "(" || At(i + 2) == "{" || At(i + 2) == ";")) {
            name = At(i + 1);
        } else {
            return; // a type or an enum of the class, not a box
        }
        if (name.empty() && start > 1 && At(start - 1) == "=" && IsWord(At(start - 2)))
            name = At(start - 2);
        if (name.empty()) {
            Refuse(findings, i, "a box made without a name that its text format could be set on");
            return;
        }
        int depth = 0;
        for (size_t k = i + 1; k < m_t.size() && depth >= 0; ++k) {
            const std::string& w = m_t[k].text;
            if (w == "{")
                ++depth;
            else if (w == "}")
                --depth;
            else if (w == name && At(k + 1) == "." && At(k + 2) == "setTextFormat" &&
                     PlainFormatAt(k + 3))
                return;
            else if (w == name && At(k + 1) == "-" && At(k + 2) == ">" &&
                     At(k + 3) == "setTextFormat" && PlainFormatAt(k + 4))
                return;
        }
        Refuse(findings, i, "the message box " + name +
                                " is not given Qt::PlainText in the block it is made in");
    }

    std::string m_path;
    std::vector<TToken> m_t;
    const std::vector<TToken>* m_header;
};

} // namespace

int main(int argc, char** argv)
{
    fs::path root;
    std::vector<fs::path> folders;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--root" && i + 1 < argc)
            root = argv[++i];
        else
            folders.emplace_back(arg);
    }
    if (root.empty() || folders.empty()) {
        std::fprintf(stderr, "usage: check_plain_text --root <repo> <folder>...\n");
        return 2;
    }
    std::vector<std::pair<std::string, fs::path>> sources; // path inside the repo, real path
    for (const fs::path& folder : folders) {
        if (!fs::is_directory(folder)) {
            std::fprintf(stderr, "The folder %s is missing.\n", folder.string().c_str());
            return 1;
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const fs::path& path = entry.path();
            if (entry.is_regular_file() && (path.extension() == ".cpp" || path.extension() == ".h"))
                sources.emplace_back(fs::relative(path, root).generic_string(), path);
        }
    }
    std::sort(sources.begin(), sources.end());
    if (sources.empty()) {
        std::fprintf(stderr, "No source to check: the folders hold no .cpp or .h file.\n");
        return 1;
    }
    std::map<fs::path, std::vector<TToken>> tokens;
    for (const auto& [inside, path] : sources)
        tokens[path] = Tokens(ReadFile(path), nullptr, nullptr, true);
    std::vector<TFinding> findings;
    for (const auto& [inside, path] : sources) {
        const auto header = path.extension() == ".cpp"
                                ? tokens.find(fs::path(path).replace_extension(".h"))
                                : tokens.end();
        TSourceScan(inside, tokens[path], header != tokens.end() ? &header->second : nullptr)
            .Scan(findings);
    }
    if (findings.empty()) {
        std::printf("Every label, box, tip, form row, text edit and text browser of %zu sources "
                    "shows its text as plain text or as the program's own HTML.\n",
                    sources.size());
        return 0;
    }
    std::printf("Labels, boxes, tips, form rows, text edits and text browsers that leave the text "
                "format to Qt, which reads a text that looks like HTML as HTML (labels are "
                "TPlainLabel and tips go through widgets/PlainText.h, boxes through "
                "platform/MessageBox.h):\n");
    for (const TFinding& f : findings)
        std::printf("  %s:%d: %s\n", f.path.c_str(), f.line, f.what.c_str());
    return 1;
}
