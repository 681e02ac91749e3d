// A picture a project, the settings or the program's folder names is decoded in one place only
// (src/platform/Picture.*), from bytes read once, in a format chosen by content: anywhere else
// Qt would open the name itself and pick the reader by what it finds, and its SVG reader opens
// every file an SVG names (a pipe holds the window, an SVG naming itself overflows the stack).
// This check reads what the built code calls: every object the shipped programs' links take in
// (tools/checks/LinkedObjects.h), so no spelling hides a call. Refused outside the home:
// - Qt's ways of reading a picture by name: QImage, QPixmap, QBitmap and QIcon made or loaded
//   from a file name, QIcon::addFile and ::fromTheme, QImageReader (a name, setFileName, or a
//   reader left to pick the format), QMovie and QPicture::load;
// - decoding bytes with a reader Qt picks by content (QImage::loadFromData, ::fromData,
//   QImage::load from a device, QPixmap::loadFromData).
// Refused everywhere, the home too: QSvgRenderer, QSvgWidget and QGraphicsSvgItem, which read
// SVG. Writing pictures (QImage::save, QImageWriter, QSvgGenerator) is no reading.
// Each object is named by the sources it was compiled from; an object counts as the home's only
// when all its sources are the home's.
//
// check_picture_home --root <repo> --links <list of links (LinkedObjects.h)>
//                    --libraries <the shared libraries' links> --home <source>...
// Fails when the list is missing or names no link, a link's record is missing, an input it
// names cannot be read, or no object was read.

#include "LinkedObjects.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

enum class TWhere { OutsideHome, Everywhere };

struct TRule {
    const char* start;  // the start of the demangled name; a class ends in "::"
    TWhere refused;
};

// Qt's functions and classes that read a picture, by the start of their demangled name.
const TRule kRules[] = {
    {"QImage::QImage(QString const&", TWhere::OutsideHome},
    {"QImage::load(", TWhere::OutsideHome},
    {"QImage::loadFromData(", TWhere::OutsideHome},
    {"QImage::fromData(", TWhere::OutsideHome},
    {"QPixmap::QPixmap(QString const&", TWhere::OutsideHome},
    {"QPixmap::load(", TWhere::OutsideHome},
    {"QPixmap::loadFromData(", TWhere::OutsideHome},
    {"QBitmap::QBitmap(QString const&", TWhere::OutsideHome},
    {"QIcon::QIcon(QString const&", TWhere::OutsideHome},
    {"QIcon::addFile(", TWhere::OutsideHome},
    {"QIcon::fromTheme(", TWhere::OutsideHome},
    {"QImageReader::", TWhere::OutsideHome},
    {"QMovie::", TWhere::OutsideHome},
    {"QPicture::load(", TWhere::OutsideHome},
    {"QSvgRenderer::", TWhere::Everywhere},
    {"QSvgWidget::", TWhere::Everywhere},
    {"QGraphicsSvgItem::", TWhere::Everywhere},
};

// The rule a symbol taken from outside breaks, when it breaks one.
const TRule* Broken(const std::string& symbol)
{
    const std::string name = SymbolMeaning(symbol);
    for (const TRule& rule : kRules)
        if (name.rfind(rule.start, 0) == 0)
            return &rule;
    return nullptr;
}

// How a finding shows the rule: the class, or the function without its arguments.
std::string Shown(const TRule& rule)
{
    const std::string start = rule.start;
    const size_t open = start.find('(');
    return open != std::string::npos ? start.substr(0, open) : start.substr(0, start.size() - 2);
}

} // namespace

int main(int argc, char** argv)
{
    TLinkArguments links;
    std::set<std::string> home;
    for (int a = 1; a < argc; ++a) {
        if (links.Take(argc, argv, &a))
            continue;
        const std::string arg = argv[a];
        if (arg == "--home" && a + 1 < argc)
            home.insert(argv[++a]);
        else {
            std::fprintf(stderr, "usage: check_picture_home --root <repo> --links <list> "
                                 "--libraries <list> --home <source>...\n");
            return 2;
        }
    }
    int refused = 0;
    const TLinkedCode code = links.Read(&refused);
    for (const TLinkedObject& object : code.objects) {
        const bool atHome =
            std::all_of(object.sources.begin(), object.sources.end(),
                        [&](const std::string& s) { return home.count(s) > 0; });
        std::set<std::pair<std::string, TWhere>> found;  // shown name, rule
        for (const std::string& symbol : object.undefined)
            if (const TRule* rule = Broken(symbol))
                if (!atHome || rule->refused == TWhere::Everywhere)
                    found.emplace(Shown(*rule), rule->refused);
        for (const auto& [name, where] : found) {
            if (where == TWhere::Everywhere)
                std::printf("%s: %s reads SVG, whose reader opens every file an SVG names\n",
                            Where(object).c_str(), name.c_str());
            else
                std::printf("%s: %s reads a picture outside the picture home (platform/Picture.h)\n",
                            Where(object).c_str(), name.c_str());
            ++refused;
        }
    }
    if (code.objects.empty()) {
        std::printf("No object to check.\n");
        return 1;
    }
    if (refused > 0) {
        std::printf("%d place(s) read pictures outside the picture home or read SVG, or could "
                    "not be read.\n",
                    refused);
        return 1;
    }
    std::printf("Pictures are read only through the picture home (%zu objects).\n",
                code.objects.size());
    return 0;
}
