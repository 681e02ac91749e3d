/*
 * Finds out which object files and archive members a set of links took in and which symbols each
 * of them takes from outside. ReadLinks drives it: a link's dependency record gives the inputs,
 * archives are opened into spans of bytes, the ELF reader takes the symbols from each span, and
 * the object is named by the sources it was compiled from. Shared libraries of the build are
 * followed through their own links; others are only listed, and Aliases reads them later for
 * further names of the same functions. Problems met on the way are gathered in the result, and
 * TLinkArguments::Read prints and counts them.
 */
#include "LinkedObjects.h"

#include <cxxabi.h>
#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A stretch of a file: a whole file, or a member of an archive.
struct TSpan {
    fs::path file;
    // Where the stretch starts in the file. TReader adds it to every position, so the offsets
    // inside an ELF member can be used as they stand.
    uint64_t offset = 0;
    uint64_t size = 0;
};

// Reads bytes by their position within a span and refuses to reach past its end, so a damaged
// member cannot draw in bytes of its neighbour in the archive.
class TReader {
public:
    explicit TReader(const TSpan& span) : m_span(span), m_in(span.file, std::ios::binary) {}
    bool IsOpen() const { return bool(m_in); }
    std::optional<std::string> Read(uint64_t at, uint64_t size)
    {
        // Compared by subtraction, since at + size could overflow with values from a damaged
        // header. In a span of 100 bytes, a read of 20 at 90 is refused because 20 > 100 - 90.
        if (at > m_span.size || size > m_span.size - at)
            return std::nullopt;
        std::string bytes(size, '\0');
        m_in.seekg(std::streamoff(m_span.offset + at));
        if (!m_in.read(bytes.data(), std::streamsize(size))) {
            // A read past the end leaves the stream failed; without clearing it, every later read
            // through this reader would fail too.
            m_in.clear();
            return std::nullopt;
        }
        return bytes;
    }

private:
    TSpan m_span;
    std::ifstream m_in;
};

struct TElf {
    uint16_t type = 0;                                  // ET_REL, ET_DYN ...
    // Every named symbol without a section (SHN_UNDEF), weak ones included.
    std::vector<std::string> undefined;
    // The symbols it gives others: of a linked file its dynamic ones with their addresses, of an
    // object its global and weak ones.
    std::vector<std::pair<std::string, uint64_t>> defined;
};

// The symbols of a 64-bit ELF file; nullopt with *why when it is none.
std::optional<TElf> ReadElf(const TSpan& span, std::string* why)
{
    TReader in(span);
    if (!in.IsOpen()) {
        *why = "missing (is the build complete?)";
        return std::nullopt;
    }
    Elf64_Ehdr header;
    const std::optional<std::string> head = in.Read(0, sizeof header);
    // A file too short for the header counts as no ELF object as well. ReadLinks compares the
    // message set here word for word to pass over linker scripts, so the text must change in both
    // places.
    if (!head || std::memcmp(head->data(), ELFMAG, SELFMAG) != 0 ||
        (*head)[EI_CLASS] != ELFCLASS64) {
        *why = "no 64-bit ELF object";
        return std::nullopt;
    }
    std::memcpy(&header, head->data(), sizeof header);
    // The section table is copied below as an array of Elf64_Shdr, which holds only when the
    // file's entries have that very size.
    if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0) {
        *why = "an ELF file without sections";
        return std::nullopt;
    }
    const std::optional<std::string> table =
        in.Read(header.e_shoff, uint64_t(header.e_shnum) * sizeof(Elf64_Shdr));
    if (!table) {
        *why = "an ELF file cut short";
        return std::nullopt;
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), table->data(), table->size());
    TElf elf;
    elf.type = header.e_type;
    // In a linked file a symbol's value is an address; in an object it is a place within a
    // section. That decides below which table is read and which definitions count.
    const bool linked = header.e_type == ET_DYN || header.e_type == ET_EXEC;
    for (const Elf64_Shdr& section : sections) {
        // A linked file's imports and exports are in its dynamic symbol table.
        if ((section.sh_type != SHT_SYMTAB && section.sh_type != SHT_DYNSYM) ||
            (linked && section.sh_type != SHT_DYNSYM) || section.sh_link >= sections.size() ||
            section.sh_entsize != sizeof(Elf64_Sym))
            continue;
        // A symbol table's sh_link is the index of the section with its names; the condition above
        // has checked it against the number of sections.
        const Elf64_Shdr& names = sections[section.sh_link];
        const auto symbols = in.Read(section.sh_offset, section.sh_size);
        const auto strings = in.Read(names.sh_offset, names.sh_size);
        if (!symbols || !strings) {
            *why = "an ELF file cut short";
            return std::nullopt;
        }
        // Stops before an incomplete last entry: with entries of 24 bytes, a table of 50 gives
        // those at 0 and 24, and 48 + 24 is past the end.
        for (size_t at = 0; at + sizeof(Elf64_Sym) <= symbols->size(); at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, symbols->data() + at, sizeof symbol);
            // Offset 0 is the empty name, as in the reserved first entry. An offset beyond the
            // string table would point outside the buffer.
            if (symbol.st_name == 0 || symbol.st_name >= strings->size())
                continue;
            // The string's own closing zero ends the name even when the table lacks its last one.
            const char* name = strings->c_str() + symbol.st_name;
            const int binding = ELF64_ST_BIND(symbol.st_info);
            // Of the defined symbols, a linked file gives those with an address, as Aliases
            // matches names by it. An object gives its global and weak ones, since local symbols
            // cannot serve another object.
            if (symbol.st_shndx == SHN_UNDEF)
                elf.undefined.emplace_back(name);
            else if (linked ? symbol.st_value != 0 : binding == STB_GLOBAL || binding == STB_WEAK)
                elf.defined.emplace_back(name, symbol.st_value);
        }
    }
    return elf;
}

// The members of a static archive (GNU and thin); empty with *why when it is none.
std::vector<std::pair<std::string, TSpan>> Members(const fs::path& archive, std::string* why)
{
    // The size is not asked for: the bound is the largest position a signed 64-bit stream offset
    // can hold, and the end of the file shows as a failed read.
    TReader in(TSpan{archive, 0, UINT64_MAX / 2});
    const std::optional<std::string> magic = in.Read(0, 8);
    const bool thin = magic && *magic == "!<thin>\n";
    // A file that cannot be opened lands here too; ReadLinks then takes it for a plain file and
    // reports it missing when it asks for the size.
    if (!magic || (*magic != "!<arch>\n" && !thin)) {
        *why = "no archive";
        return {};
    }
    std::vector<std::pair<std::string, TSpan>> members;
    std::string longNames;
    uint64_t at = 8;
    // Each member starts with a header of 60 bytes; the walk ends where no whole header is left.
    while (const std::optional<std::string> header = in.Read(at, 60)) {
        // The last two bytes of a header are fixed. When they differ, the position is off, and the
        // sizes read from here on would mean nothing.
        if (header->compare(58, 2, "`\n") != 0) {
            *why = "an archive with a broken member header";
            return {};
        }
        // Ten decimal characters padded with spaces; strtoull stops at the first space.
        const uint64_t size = std::strtoull(header->substr(48, 10).c_str(), nullptr, 10);
        std::string name = header->substr(0, 16);
        name.erase(name.find_last_not_of(' ') + 1);
        const uint64_t data = at + 60;
        // A thin archive holds only its tables; its members are files of their own.
        const bool table = name == "/" || name == "/SYM64/" || name == "//";
        // How many bytes follow the header in this file. For a member of a thin archive that is
        // none, though its header gives the size of the file it stands for.
        uint64_t stored = (thin && !table) ? 0 : size;
        // Long names are kept in this one member. It has to come before the members that point
        // into it, as they are resolved during the same walk.
        if (name == "//") {
            longNames = in.Read(data, size).value_or(std::string());
        } else if (!table) {
            // "/19" means the name at offset 19 of the long names. With a table that starts
            // "first_long_name.o/" and a newline, the first name takes 17 characters and its
            // ending 2, so 19 is where the second begins.
            if (name.size() > 1 && name[0] == '/') {
                const size_t offset = std::strtoull(name.c_str() + 1, nullptr, 10);
                const size_t end = longNames.find("/\n", offset);
                name = offset < longNames.size() ? longNames.substr(offset, end - offset)
                                                 : std::string();
            } else if (!name.empty() && name.back() == '/') {
                // The slash closes a short name, so that the name itself may hold spaces: "a.o/"
                // becomes "a.o".
                name.pop_back();
            }
            if (thin) {
                // A thin archive names its members relative to its own folder; an absolute name
                // replaces the folder when joined.
                const fs::path file = archive.parent_path() / name;
                members.emplace_back(name, TSpan{file, 0, uint64_t(fs::file_size(file))});
            } else {
                members.emplace_back(name, TSpan{archive, data, size});
            }
        }
        // Headers start at even positions. The first member's data begins at 8 + 60 = 68; with 7
        // bytes it ends at 75, one byte of padding follows, and the next header is at 76.
        at = data + stored + (stored % 2);
    }
    return members;
}

// The inputs that a link's dependency file lists (the first rule's prerequisites).
std::optional<std::vector<std::string>> DependencyInputs(const fs::path& file)
{
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    std::string text;
    for (std::string line; std::getline(in, line);) {
        // A single backslash at the end continues the rule on the next line; a doubled one stands
        // for itself. The space put in its place keeps the words of the two lines apart.
        if (!line.empty() && line.back() == '\\' && (line.size() < 2 || line[line.size() - 2] != '\\')) {
            line.pop_back();
            text += line + ' ';
            continue;
        }
        // The first line without a continuation ends the first rule; rules after it are not read,
        // or their targets would count as inputs.
        text += line;
        break;
    }
    // Make's escapes: "\ " a space in a name, "$$" a dollar.
    std::vector<std::string> words;
    std::string word;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == ' ') {
            word += ' ';
            ++i;
        } else if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '$') {
            word += '$';
            ++i;
        } else if (text[i] == ' ' || text[i] == '\t') {
            // Runs of blanks make no empty words, which the search for the colon relies on: it
            // calls back() on each word.
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += text[i];
        }
    }
    if (!word.empty())
        words.push_back(word);
    // The target (the link's output) ends with ":".
    const auto colon = std::find_if(words.begin(), words.end(),
                                    [](const std::string& w) { return w.back() == ':'; });
    // A record without a target is treated like a missing one, so a file that was only begun is
    // not taken for a link without inputs.
    if (colon == words.end())
        return std::nullopt;
    return std::vector<std::string>(colon + 1, words.end());
}

// The path relative to the folder where it lies inside it (both as the file system resolves
// them: a folder reached through a link is the same folder), else as it stands.
std::string Relative(const fs::path& path, const fs::path& folder)
{
    std::error_code error;
    const fs::path relative =
        fs::weakly_canonical(path, error).lexically_relative(fs::weakly_canonical(folder, error));
    // With the folder /r, /r/src/a.cpp gives src/a.cpp, while /lib/b.o gives ../lib/b.o and is
    // therefore returned unchanged. Inside depends on that unchanged return.
    return relative.empty() || relative.native().rfind("..", 0) == 0 ? path.generic_string()
                                                                      : relative.generic_string();
}

// The sources an object file of the build was compiled from, inside the repository where they
// lie there: those a unity batch includes, or the one its name tells
// (CMakeFiles/<target>.dir/<source>.o).
std::vector<std::string> Sources(const fs::path& object, const fs::path& root)
{
    std::string path = object.generic_string();
    if (path.size() > 2 && path.compare(path.size() - 2, 2, ".o") == 0)
        path.resize(path.size() - 2);
    std::vector<std::string> sources;
    // Without its ".o" the path of a unity object is that of the batch file beside it, whose
    // include lines name the real sources.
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
        // When there is no such file or it includes nothing in quotes, the object's path decides
        // below.
        if (!sources.empty())
            return sources;
    }
    // The last CMakeFiles folder counts, and the first ".dir/" after it.
    // /b/src/CMakeFiles/app.dir/ui/A.cpp gives the source ui/A.cpp and the folder /b/src.
    const size_t files = path.rfind("/CMakeFiles/");
    const size_t dir = path.find(".dir/", files == std::string::npos ? 0 : files);
    if (files != std::string::npos && dir != std::string::npos) {
        std::string source = path.substr(dir + 5);
        // CMake writes a step up as "__" in object paths: __/shared/B.cpp stands for
        // ../shared/B.cpp. The replacement holds no "__/", so the loop ends.
        for (size_t up; (up = source.find("__/")) != std::string::npos;)
            source.replace(up, 3, "../");
        // The target's folder in the build is the source folder's: the shortest end of it
        // under which the source lies.
        const fs::path folder = path.substr(0, files);
        // The empty end comes first, so the repository's root itself is tried before any folder
        // below it. For /b/src the ends are "", "src" and "b/src".
        std::vector<fs::path> ends{fs::path()};
        for (fs::path end, at = folder; at.has_relative_path() && at != at.parent_path();
             at = at.parent_path()) {
            end = end.empty() ? at.filename() : at.filename() / end;
            ends.push_back(end);
        }
        // Going on with that example, root/ui/A.cpp is tried first, then root/src/ui/A.cpp, then
        // root/b/src/ui/A.cpp. The first that exists names the source.
        for (const fs::path& end : ends) {
            const fs::path candidate = (root / end / source).lexically_normal();
            if (fs::exists(candidate))
                return {Relative(candidate, root)};
        }
        // Found nowhere under the root, as a source generated in the build would be: the name from
        // the object's path is returned as it is.
        return {source};
    }
    return {Relative(object, root)};
}

// The object files of a build folder by their file names, read once per folder: an archive's
// member is found as the object of the build it was made from.
class TBuildObjects {
public:
    // Objects of different targets can share a file name, so the name only gives candidates; the
    // one with the same size and the same bytes is taken. Returns nullopt when none matches or the
    // member cannot be read.
    std::optional<fs::path> Find(const fs::path& folder, const std::string& name, const TSpan& member)
    {
        auto& byName = m_folders[folder];
        if (byName.empty()) {
            std::error_code error;
            for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
                 it.increment(error))
                if (it->is_regular_file(error) && it->path().extension() == ".o")
                    byName.emplace(it->path().filename().string(), it->path());
            byName.emplace("", fs::path());  // read, even when it holds no object
        }
        TReader wanted(member);
        const auto bytes = wanted.Read(0, member.size);
        const auto [first, last] = byName.equal_range(name);
        for (auto it = first; bytes && it != last; ++it) {
            std::error_code error;
            // The size spares reading most candidates that differ. On an error file_size returns
            // the largest value, which matches no member.
            if (fs::file_size(it->second, error) != member.size)
                continue;
            TReader candidate(TSpan{it->second, 0, member.size});
            if (candidate.Read(0, member.size) == bytes)
                return it->second;
        }
        return std::nullopt;
    }

private:
    std::map<fs::path, std::multimap<std::string, fs::path>> m_folders;
};

// Relies on Relative giving the path back unchanged when it lies outside. The path should be
// absolute, as ReadLinks passes it: a relative one could come back unchanged from inside as well.
bool Inside(const fs::path& path, const fs::path& folder)
{
    return Relative(path, folder) != path.generic_string();
}

} // namespace

// Cuts the version from a name: "name@VERSION" and "name@@VERSION" both give "name". Without an
// "@", find gives npos and the whole symbol stays.
std::string Unversioned(const std::string& symbol)
{
    return symbol.substr(0, symbol.find('@'));
}

// Turns a symbol into the name a reader would look for. C names do not demangle and come back as
// they are. Tables and thunks are put under their class: _ZTV8QProcess is "vtable for QProcess"
// and becomes "QProcess::", so a search for names that start with "QProcess::" finds a class of
// which only the table is used.
std::string SymbolMeaning(const std::string& symbol)
{
    const std::string bare = Unversioned(symbol);
    int status = 0;
    char* plain = abi::__cxa_demangle(bare.c_str(), nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? std::string(plain) : bare;
    // The demangler allocates the text with malloc and leaves freeing it to the caller; on failure
    // the pointer is null, which free accepts.
    std::free(plain);
    for (const char* prefix : {"vtable for ", "typeinfo for ", "typeinfo name for ", "VTT for ",
                               "non-virtual thunk to ", "virtual thunk to "}) {
        if (name.rfind(prefix, 0) == 0)
            return name.substr(std::strlen(prefix)) + "::";
    }
    return name;
}

namespace {

// One line of a list of links: the target, the dependency file its link wrote, and the folder from
// which the relative inputs in that file are resolved.
struct TLink {
    std::string target;
    fs::path record;
    fs::path folder;
};

// The links of a list; with `made`, each line holds the file its link makes before the folder,
// and the links are mapped to it.
std::vector<TLink> Links(std::istream& in, std::map<fs::path, TLink>* made = nullptr)
{
    std::vector<TLink> links;
    for (std::string line; std::getline(in, line);) {
        // The folder is the rest of the line and may hold spaces; the fields before it may not. A
        // line that lacks a field is passed over.
        std::istringstream words(line);
        TLink link;
        std::string record;
        std::string file;
        std::string folder;
        if (!(words >> link.target >> record) || (made && !(words >> file)) ||
            !std::getline(words >> std::ws, folder))
            continue;
        link.record = record;
        link.folder = folder;
        // Resolved the same way as the inputs in ReadLinks, which looks a shared library up by
        // this path.
        if (made)
            made->emplace(fs::weakly_canonical(file), link);
        links.push_back(link);
    }
    return links;
}

} // namespace

// Reads the listed links one after another from a queue that grows with the links of the build's
// own shared libraries. For each link, objects that surely belong to it go to `taken`, members of
// outside archives to `offered`, and the latter move over only when something needs them. Without
// the list of links there is nothing to read and it returns at once; other problems are noted and
// the reading goes on.
TLinkedCode ReadLinks(const fs::path& list, const fs::path& libraryList, const fs::path& root)
{
    TLinkedCode code;
    std::ifstream listed(list);
    if (!listed) {
        code.problems.push_back("The list of links " + list.string() + " is missing.");
        return code;
    }
    std::map<fs::path, TLink> libraryLinks;  // the links of the build's shared libraries
    if (std::ifstream in(libraryList); in)
        Links(in, &libraryLinks);
    else
        code.problems.push_back("The list of the shared libraries' links " + libraryList.string() +
                                " is missing.");
    TBuildObjects build;
    std::set<std::string> seen;       // objects already read, by file and member
    std::set<std::string> libraries;  // shared libraries already named
    std::set<fs::path> records;       // links already read
    std::vector<TLink> pending = Links(listed);
    if (pending.empty())
        code.problems.push_back("The list of links " + list.string() + " names no link.");
    while (!pending.empty()) {
        const TLink link = pending.front();
        pending.erase(pending.begin());
        // Two programs may take in the same shared library, which then stands in the queue twice;
        // its link is read once. This also ends a circle of libraries.
        if (!records.insert(link.record).second)
            continue;
        const std::string& target = link.target;
        const fs::path& folder = link.folder;
        const fs::path& record = link.record;
        const std::optional<std::vector<std::string>> inputs = DependencyInputs(record);
        if (!inputs) {
            code.problems.push_back(target + ": its link wrote no list of what it took in (" +
                                    record.string() + "); is the build complete?");
            continue;
        }
        // Objects of this link and members of archives not ours, which it takes in only as far
        // as they give what the objects taken in take from outside.
        std::vector<std::pair<TLinkedObject, std::vector<std::string>>> taken;  // object, defines
        std::vector<std::pair<TLinkedObject, std::vector<std::string>>> offered;
        for (const std::string& input : *inputs) {
            const fs::path file =
                fs::weakly_canonical(fs::path(input).is_absolute() ? fs::path(input) : folder / fs::path(input));
            // Ours is what lies in the repository or in the link's build folder. It decides
            // whether a shared library is followed or only named, and whether archive members are
            // taken as a whole or by need.
            const bool ours = Inside(file, root) || Inside(file, folder);
            std::string why;
            std::vector<std::pair<std::string, TSpan>> members = Members(file, &why);
            const bool archive = why.empty();
            // "no archive" is the normal answer for an object or a shared library; other reasons
            // mean an archive that broke off while being read.
            if (!archive && why != "no archive") {
                code.problems.push_back(target + ": the archive " + Relative(file, root) + " is " +
                                        why + ".");
                continue;
            }
            if (!archive) {
                std::error_code error;
                const uint64_t size = fs::file_size(file, error);
                if (error) {
                    code.problems.push_back(target + ": the input " + Relative(file, root) +
                                            " is missing (is the build complete?).");
                    continue;
                }
                // A plain file becomes one nameless member, so the loop below handles both kinds
                // alike.
                members.emplace_back(std::string(), TSpan{file, 0, size});
            }
            for (const auto& [name, span] : members) {
                // An archive member shows as "lib/libx.a(a.o)". The same text is the key in
                // `seen`, so it must stay distinct for each member.
                const std::string shown = Relative(file, root) + (archive ? "(" + name + ")" : std::string());
                if (seen.count(shown))
                    continue;
                std::string elfWhy;
                std::optional<TElf> elf = ReadElf(span, &elfWhy);
                if (!elf) {
                    // A linker script names files that the list holds as well.
                    if (!archive && elfWhy == "no 64-bit ELF object")
                        break;
                    code.problems.push_back(target + ": " + shown + " is " + elfWhy + ".");
                    continue;
                }
                // A shared library from outside is not checked for what it calls; its path is
                // kept, once, so that Aliases can read its exports.
                if (elf->type == ET_DYN && !ours) {
                    if (libraries.insert(file.string()).second)
                        code.sharedLibraries.push_back(file.string());
                    continue;
                }
                // A shared library of the build is read through its own link.
                if (elf->type == ET_DYN) {
                    if (const auto made = libraryLinks.find(file); made != libraryLinks.end())
                        pending.push_back(made->second);
                    else
                        code.problems.push_back(target + ": takes in the shared library " + shown +
                                                ", and no link of the build records what it holds.");
                    break;
                }
                TLinkedObject object;
                object.target = target;
                object.file = shown;
                if (archive) {
                    // A thin archive's member already is a file of the build. One stored in the
                    // archive is matched with its object by content, and if that fails it is named
                    // by the archive and member.
                    const fs::path built = span.file != file ? span.file
                                                             : build.Find(folder, name, span).value_or(fs::path());
                    object.sources = built.empty() ? std::vector<std::string>{object.file}
                                                   : Sources(built, root);
                } else {
                    object.sources = Sources(file, root);
                }
                object.undefined = std::move(elf->undefined);
                std::vector<std::string> defines;
                // All members of our own archives count as taken, whether or not the linker needed
                // them; those of outside archives wait in `offered`.
                for (const auto& [symbol, address] : elf->defined)
                    defines.push_back(symbol);
                (archive && !ours ? offered : taken).emplace_back(std::move(object), std::move(defines));
            }
        }
        // What the link takes from archives not ours: the members that define what is still
        // wanted, and then what those want, until nothing more is (the linker may have found
        // some of it in a shared library first: this reads more, never less).
        std::set<std::string> defined;
        // Names that some object taken so far needs. Names already defined stay in it, so a need
        // is open only when the name is missing from `defined`.
        std::set<std::string> wanted;
        const auto take = [&](const std::pair<TLinkedObject, std::vector<std::string>>& object) {
            defined.insert(object.second.begin(), object.second.end());
            for (const std::string& symbol : object.first.undefined)
                wanted.insert(symbol);
        };
        for (const auto& object : taken)
            take(object);
        // Repeats until a pass takes nothing. Say an object wants a, M1 gives a and wants b, and
        // M2 gives b but stands before M1: the first pass takes M1, the second M2, the third ends
        // the loop.
        for (bool more = true; more;) {
            more = false;
            for (auto it = offered.begin(); it != offered.end();) {
                const bool gives = std::any_of(it->second.begin(), it->second.end(), [&](const std::string& s) {
                    return wanted.count(s) && !defined.count(s);
                });
                if (!gives) {
                    ++it;
                    continue;
                }
                // Must come before the move, which empties the lists it reads.
                take(*it);
                taken.push_back(std::move(*it));
                it = offered.erase(it);
                more = true;
            }
        }
        // Only objects really taken are marked as seen. A member left in `offered` stays unmarked,
        // so a later link that needs it can still take it.
        for (auto& [object, defines] : taken)
            if (seen.insert(object.file).second)
                code.objects.push_back(std::move(object));
    }
    return code;
}

// Maps every name that shares an address with one of `names` to that name. If popen and _IO_popen
// are both defined at 0x1000, _IO_popen maps to popen. The wanted names get entries too, usually
// to themselves.
std::map<std::string, std::string> Aliases(const std::vector<std::string>& libraries,
                                           const std::set<std::string>& names)
{
    std::map<std::string, std::string> aliases;
    for (const std::string& library : libraries) {
        std::string why;
        std::error_code error;
        const std::optional<TElf> elf =
            ReadElf(TSpan{library, 0, uint64_t(fs::file_size(library, error))}, &why);
        if (!elf)
            continue;
        // Made anew for each library, since an address means something only within its own file.
        // It must be complete before the second pass, because an alias can stand before the name
        // in the symbol table.
        std::map<uint64_t, std::string> named;  // address, the name of `names` defined there
        for (const auto& [symbol, address] : elf->defined)
            if (names.count(Unversioned(symbol)))
                named.emplace(address, Unversioned(symbol));
        for (const auto& [symbol, address] : elf->defined)
            if (const auto it = named.find(address); it != named.end())
                aliases.emplace(Unversioned(symbol), it->second);
    }
    return aliases;
}

// Names an object for a message by its sources, then by target and file: "src/a/{X.cpp,Y.cpp}
// (app, unity_0.cxx.o)". Sources from several folders are written with their full paths inside the
// braces. There must be at least one source, which Sources and ReadLinks provide.
std::string Where(const TLinkedObject& object)
{
    const std::vector<std::string>& sources = object.sources;
    std::string named;
    if (sources.size() == 1) {
        named = sources.front();
    } else {
        const std::string folder = fs::path(sources.front()).parent_path().generic_string();
        const bool oneFolder = std::all_of(sources.begin(), sources.end(), [&](const std::string& s) {
            return fs::path(s).parent_path().generic_string() == folder;
        });
        named = oneFolder ? folder + "/{" : "{";
        for (size_t k = 0; k < sources.size(); ++k)
            named += (k ? "," : "") +
                     (oneFolder ? fs::path(sources[k]).filename().generic_string() : sources[k]);
        named += "}";
    }
    return named + " (" + object.target + ", " + fs::path(object.file).filename().string() + ")";
}

// Takes an option together with its value and leaves *a on the value, so the caller's own ++a
// moves to the next option. An unknown option, or one at the end without a value, returns false
// with *a unchanged, and the caller decides what to make of it.
bool TLinkArguments::Take(int argc, char** argv, int* a)
{
    if (*a + 1 >= argc)
        return false;
    const std::string arg = argv[*a];
    fs::path* value = arg == "--root"        ? &root
                      : arg == "--links"     ? &list
                      : arg == "--libraries" ? &libraries
                                             : nullptr;
    if (!value)
        return false;
    *value = argv[++*a];
    return true;
}

// Adds to *refused without resetting it, so the caller sets it to 0 first. Each problem counts
// like a finding, and a check that could not read everything does not pass.
TLinkedCode TLinkArguments::Read(int* refused) const
{
    TLinkedCode code = ReadLinks(list, libraries, root);
    for (const std::string& problem : code.problems) {
        std::printf("%s\n", problem.c_str());
        ++*refused;
    }
    return code;
}
