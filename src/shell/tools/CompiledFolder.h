#pragma once
// The folder a compile writes. It is found by a judged walk (platform/JudgedFile.h): the way
// to it, and what stands at its name, judged as they are, never through a link someone else
// may have put there, and never another entry taken for it because its letters match in
// another case. The compile fills a new folder made beside it under a temporary name, through
// that new folder's descriptor, and puts it in place whole when it is done, so that the
// compiled folder holds only what the compile wrote. Nothing that stood there is lost: of a
// folder an earlier compile made only what the new compile writes anew goes, any other folder
// of the user's there is kept whole, each under a name of its own beside it where anything of
// it stays. A compile that stops leaves the folder at the name as it was.

#include "platform/JudgedFile.h"

#include <QString>

#include <memory>

// The file that marks a folder as one a compile made (it holds the folder's inode number).
inline constexpr char kCompiledFolderMark[] = ".tavrinol-compiled";

class TCompiledFolder {
public:
    // What stood at the folder's name when it was judged.
    enum class TBefore { Nothing, EarlierCompile, OtherFolder };

    // Judges the way to path (missing folders above it are made for the user alone) and what
    // stands at its name: nothing, or a folder of the user's that no one else may write; a link
    // (whoever's), another user's entry and what is no folder are refused. nullptr with *why
    // (current language) when it may not be written.
    static std::unique_ptr<TCompiledFolder> Judge(const QString& path, QString* why);
    ~TCompiledFolder();
    TCompiledFolder(const TCompiledFolder&) = delete;
    TCompiledFolder& operator=(const TCompiledFolder&) = delete;

    TBefore Before() const { return m_before; }
    // The owner of the folder that stood there (his user name).
    QString OwnerName() const;
    // Where what is kept of it goes (the first free "<name>.old-<n>" beside it, as it is now).
    QString AsideName() const;

    // Makes the new folder beside (a temporary name), for the user alone to write; false with
    // *why.
    bool MakeNew(QString* why);
    // The new folder, open.
    const TJudgedFolder& New() const { return m_new; }
    // A path that leads to name in the new folder through its descriptor ("/proc/self/fd/<n>/"
    // + name), for the file functions that take a path.
    QString PathOf(const QString& name) const;
    // The path the user knows: the folder's name, and name in it.
    QString Shown(const QString& name = QString()) const;
    // text with every path through the descriptor told as the user knows it.
    QString ShownText(QString text) const;

    // Puts the new folder in place of what stood at the name. A folder an earlier compile made
    // loses what the new one holds anew (the program, comp.mod, the settings and data files the
    // compile writes), and goes when nothing else is left in it; what else it holds (what the
    // compiled program or the user put there since) is kept, in that folder under the first
    // free "<name>.old-<n>". Any other folder is kept so whole. Kept() then says where. False
    // with *why when the name holds something else by now: the new folder is removed then.
    bool PutInPlace(QString* why);
    // Where what stood at the name lies now, as the user knows it, when it was kept beside under
    // a name of its own; empty when it went or stays at its name.
    const QString& Kept() const { return m_kept; }
    // Whether Kept() holds the part of an earlier compile's folder the new one did not write
    // anew (else what stood there, whole).
    bool KeptInPart() const { return m_keptInPart; }
    // Removes the new folder and everything in it (a compile that stopped).
    void Discard();

private:
    TCompiledFolder() = default;

    TJudgedFolder m_parent;
    QString m_name;
    TBefore m_before = TBefore::Nothing;
    struct stat m_beforeStatus {};
    // Moves from (a name in m_parent) to the first free "<name>.old-<n>"; that name, or empty.
    QByteArray MoveAside(const QByteArray& from) const;

    TJudgedFolder m_new;
    QString m_newName;  // its temporary name in m_parent
    QString m_newPath;  // the path through its descriptor
    QString m_kept;
    bool m_keptInPart = false;
    bool m_placed = false;
};
