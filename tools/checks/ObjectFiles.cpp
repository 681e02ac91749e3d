/*
 * Lists the object files to check and turns each into its outside symbols, its data bytes and the
 * sources it came from, then hands it to a caller's callback. The list is read in full first; each
 * object is then parsed as ELF directly from its bytes, with no external tool, and its sources are
 * worked out from its path. Nothing is kept between calls: a reason for failure goes back through
 * an out parameter, and the loop prints it and goes on with the next object. Symbols are stored
 * mangled, so a caller that matches names passes them through the demangling step itself.
 */
#include "ObjectFiles.h"

#include <elf.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// With root /repo, /repo/src/a.cpp becomes src/a.cpp, while /usr/x.h would give ../usr/x.h and so
// keeps its full path. An empty result means that no relative path exists.
std::string Relative(const fs::path& path, const fs::path& root)
{
    const fs::path relative = fs::relative(path, root);
    return relative.empty() || relative.native().rfind("..", 0) == 0 ? path.generic_string()
                                                                      : relative.generic_string();
}

} // namespace

std::string Demangled(const std::string& name)
{
    // The demangler allocates its result with malloc, so it is copied and released with free, not
    // delete.
    int status = 0;
    char* plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !plain)
        return name;
    std::string result = plain;
    std::free(plain);
    return result;
}

// The version is cut off before demangling, as the mangled name ends at the '@'. For example
// _ZTV6QMovie demangles to "vtable for QMovie" and comes back as "QMovie::", which a rule starting
// with "QMovie::" matches just as it matches a member function.
std::string SymbolMeaning(const std::string& symbol)
{
    // glibc's versioned names (name@GLIBC_2.2.5) in a linked file.
    std::string name = Demangled(symbol.substr(0, symbol.find('@')));
    for (const char* prefix : {"vtable for ", "typeinfo for ", "typeinfo name for ", "VTT for ",
                               "non-virtual thunk to ", "virtual thunk to "}) {
        if (name.rfind(prefix, 0) == 0)
            return name.substr(std::strlen(prefix)) + "::";
    }
    return name;
}

std::optional<TObjectFile> ReadElf(const fs::path& path, std::string* why)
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
            // A failed read leaves the stream in a failed state, in which later reads would fail
            // too; clearing it keeps one bad range from spoiling the next.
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
    // The section table is copied straight into an array of Elf64_Shdr below, so its entry size
    // must be exactly that of the struct.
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
    TObjectFile object;
    for (const Elf64_Shdr& section : sections) {
        // Takes sections that are loaded and hold bytes in the file but no code, such as .rodata
        // and .data; .bss has no bytes there and is of another type.
        if (section.sh_type == SHT_PROGBITS && (section.sh_flags & SHF_ALLOC) &&
            !(section.sh_flags & SHF_EXECINSTR)) {
            if (const auto bytes = read(section.sh_offset, section.sh_size))
                object.data += *bytes;
        }
        // A linked file's imports are in its dynamic symbol table too.
        if ((section.sh_type != SHT_SYMTAB && section.sh_type != SHT_DYNSYM) ||
            section.sh_link >= sections.size() || section.sh_entsize != sizeof(Elf64_Sym))
            continue;
        // A symbol table's sh_link is the index of the string table that holds its names; the
        // bound was checked above.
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
            // Skips symbols defined here, nameless ones (the table's first entry among them) and
            // name offsets beyond the string table. A linked file may list one symbol in both
            // tables, so the result can hold duplicates.
            if (symbol.st_shndx != SHN_UNDEF || symbol.st_name == 0 ||
                symbol.st_name >= strings->size())
                continue;
            object.undefined.emplace_back(strings->c_str() + symbol.st_name);
        }
    }
    return object;
}

std::vector<std::string> Sources(const fs::path& object, const fs::path& root)
{
    std::string path = object.generic_string();
    if (path.size() > 2 && path.compare(path.size() - 2, 2, ".o") == 0)
        path.resize(path.size() - 2);
    std::vector<std::string> sources;
    // With .o gone, a name still ending in .cxx may be a unity batch, whose #include lines name
    // the real sources. If it yields none, the path decides as for other objects.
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
        // CMake writes ".." in an object's path as "__", so __/common/a.cpp.o stands for
        // ../common/a.cpp.
        for (size_t up; (up = source.find("__/")) != std::string::npos;)
            source.replace(up, 3, "../");
        // The target's folder in the build is the source folder's: the shortest end of it
        // under which the source lies.
        const fs::path folder = path.substr(0, files);
        // For the folder /b/src/app the ends tried are "", app, src/app and b/src/app, in that
        // order, and the first under which the source exists in root wins. If none does, the
        // source is returned as the object's name tells it.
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

// Needs at least one source, which Sources always gives. src/a.cpp and src/b.cpp become
// src/{a.cpp,b.cpp}; from different folders, each keeps its whole path inside the braces.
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

std::string TListedObject::Where() const
{
    return Named(sources) + " (" + target + ", " + path.filename().string() + ")";
}

bool TObjectSource::Take(int argc, char** argv, int* a)
{
    const std::string arg = argv[*a];
    // An option without a value after it is not taken, and *a then stays where it was. Otherwise
    // *a ends on the value, so the caller's own loop step moves past it.
    if (*a + 1 >= argc || (arg != "--root" && arg != "--objects"))
        return false;
    (arg == "--root" ? root : list) = argv[++*a];
    return true;
}

int ForEachListedObject(const TObjectSource& source,
                        const std::function<void(const TListedObject&)>& check, int* unreadable)
{
    std::ifstream listed(source.list);
    if (!listed) {
        std::printf("The list of objects %s is missing.\n", source.list.string().c_str());
        return -1;
    }
    std::vector<std::pair<std::string, fs::path>> objects;  // target, object
    for (std::string line; std::getline(listed, line);) {
        std::istringstream words(line);
        std::string target;
        std::string object;
        // The target is the first word and the object is the rest of the line, so an object's path
        // may contain spaces.
        if (words >> target && std::getline(words >> std::ws, object) && !object.empty())
            objects.emplace_back(target, object);
    }
    std::set<std::string> seen;  // an object of the layers is in two targets
    int read = 0;
    for (const auto& [target, object] : objects) {
        if (!seen.insert(object.string()).second || object.extension() == ".gch")
            continue;
        std::string why;
        std::optional<TObjectFile> file = ReadElf(object, &why);
        if (!file) {
            std::printf("%s: the object %s is %s.\n", target.c_str(), object.string().c_str(),
                        why.c_str());
            ++*unreadable;
            continue;
        }
        ++read;
        check(TListedObject{target, object, Sources(object, source.root), std::move(*file)});
    }
    // When objects were listed but none could be read, the result is 0 and *unreadable tells of
    // the failure. That count is added to, never reset, so the caller must set it to zero first.
    if (read == 0 && *unreadable == 0) {
        std::printf("No object to check.\n");
        return -1;
    }
    return read;
}
