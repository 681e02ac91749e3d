#pragma once
// What the checks of the built code (CodeGate.cpp, PictureHome.cpp) read of an object file:
// the symbols it takes from outside (its undefined ELF symbols) and its data, the sources it
// was compiled from, and which objects there are to read. No macro, token pasting, line splice,
// using-declaration or alias hides a call from a check that reads what the built code calls.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TObjectFile {
    std::vector<std::string> undefined;  // symbols taken from outside
    std::string data;                    // the allocated data sections, one after another
};

// The undefined symbols and the data of a relocatable or linked 64-bit ELF file; nullopt with
// *why when it is none.
std::optional<TObjectFile> ReadElf(const std::filesystem::path& path, std::string* why);

// The demangled name of a symbol (itself when it is no C++ name).
std::string Demangled(const std::string& name);

// What a symbol stands for, demangled: a class's table, type information or a thunk into it
// stand for the class, as "Class::" (so that a rule naming a class meets every use of it).
std::string SymbolMeaning(const std::string& symbol);

// The sources an object was compiled from, inside the repository where they lie there: those
// a unity batch includes, or the one its name tells (CMakeFiles/<target>.dir/<source>.o).
std::vector<std::string> Sources(const std::filesystem::path& object,
                                 const std::filesystem::path& root);

// The sources as a finding names them: one by its path, a batch of one folder as the folder
// and the files' names.
std::string Named(const std::vector<std::string>& sources);

// One object to check, read.
struct TListedObject {
    std::string target;
    std::filesystem::path path;
    std::vector<std::string> sources;
    TObjectFile file;
    // How a finding names it: its sources, target and file.
    std::string Where() const;
};

// Which objects a check reads, as its command line names them: --root <repo> --objects <file:
// one "target object" a line>.
struct TObjectSource {
    std::filesystem::path root;
    std::filesystem::path list;
    // Takes argv[*a] (and the value after it, moving *a on) when it is one of those.
    bool Take(int argc, char** argv, int* a);
};

// Reads each object the source names once and hands it to check; a precompiled header is no
// code. An object that is missing or no ELF object is printed and counted in *unreadable.
// Returns how many objects were read, or -1 (said) when the list is missing or names no object.
int ForEachListedObject(const TObjectSource& source,
                        const std::function<void(const TListedObject&)>& check,
                        int* unreadable);
