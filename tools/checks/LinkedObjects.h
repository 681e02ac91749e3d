#pragma once
// What the links of the shipped programs take in, read from the build itself: each such link
// writes the list of its input files (the linker's --dependency-file; the top CMakeLists.txt
// asks for it), and every object file in that list and every member of every static archive of
// the repository or the build in it is read as an ELF object. Of an archive from elsewhere
// (libgcc.a, libc_nonshared.a, a system's static library) the members the link takes in are
// read: those that define what an object read takes from outside, and so on. A shared library
// in a list is loaded beside the program, not taken in: it is only named (for Aliases), unless
// it lies in the repository or the build, where what its own link took in is read.
//
// The list of links that the checks take (<build>/code-gate/shipped.txt): one line per link,
//   <target> <dependency file> <folder the link ran in, against which its relative paths resolve>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

struct TLinkedObject {
    std::string target;                  // the program or module whose link took it in
    std::string file;                    // the object file, or "<archive>(<member>)"
    std::vector<std::string> sources;    // what it was compiled from: repository paths where it
                                         // lies in the repository, else the file
    std::vector<std::string> undefined;  // the symbols it takes from outside (as they stand:
                                         // mangled, a linked file's with their version)
};

struct TLinkedCode {
    std::vector<TLinkedObject> objects;        // each object once, with the first link that took it
    std::vector<std::string> sharedLibraries;  // those the links name, each once
    std::vector<std::string> problems;         // what could not be read, a sentence each
};

// Reads every link of the list, and of a shared library of the repository or the build that a
// link read takes in, that library's own link from `libraries` (<build>/code-gate/libraries.txt:
// lines as above with the file the link makes before the folder). Paths inside `root` are shown
// relative to it. A missing or empty list, a missing dependency file, an input that cannot be
// read and a shared library of ours without a recorded link are problems.
TLinkedCode ReadLinks(const std::filesystem::path& list, const std::filesystem::path& libraries,
                      const std::filesystem::path& root);

// What a check of the built code reads, as its command line names it: --root <repo> --links
// <list> --libraries <list>.
struct TLinkArguments {
    std::filesystem::path root;
    std::filesystem::path list;
    std::filesystem::path libraries;
    // Takes argv[*a] and the value after it (moving *a on) when it is one of those.
    bool Take(int argc, char** argv, int* a);
    // ReadLinks of those, each problem printed and counted in *refused.
    TLinkedCode Read(int* refused) const;
};

// Every name that one of the shared libraries defines at the address of one of `names`, mapped
// to that name (glibc's aliases: _IO_popen and popen, __fork and fork, _environ and environ).
std::map<std::string, std::string> Aliases(const std::vector<std::string>& libraries,
                                           const std::set<std::string>& names);

// An object as a finding names it: its sources (one by its path, a batch of one folder as the
// folder and the files' names), then the target and the file.
std::string Where(const TLinkedObject& object);

// glibc's versioned names (name@GLIBC_2.2.5) without the version.
std::string Unversioned(const std::string& symbol);

// What a symbol stands for, unversioned and demangled: a class's table, type information or a
// thunk into it stand for the class, as "Class::" (so that a rule naming a class meets every use
// of it).
std::string SymbolMeaning(const std::string& symbol);
