#pragma once
// The folder a compile writes. It is found by a judged walk (platform/JudgedFile.h): the way
// to it, and what stands at its name, judged as they are, never through a link someone else
// may have put there, and never another entry taken for it because its letters match in
// another case. The compile fills a new folder made under a temporary name, through that new
// folder's descriptor, and puts it in place when it is done, so that the compiled folder holds
// only what the compile wrote. The new folder is made beside the name and put in place whole;
// where that cannot be (the user may not make or rename anything in the folder above, as in a
// folder an administrator made for him, or the folder is a mount point, as a USB stick's root
// is), it is made inside the folder at the name, and when the compile is done what stood in
// that folder is moved into a folder of its own there, entry by entry through the open folder,
// and what the compile wrote takes its place. Nothing that stood there is lost: of a folder an
// earlier compile made only what the new compile writes anew goes, anything else is kept, under
// a name of its own where the user sees it. A compile that stops leaves the folder at the name
// as it was.

#include "platform/JudgedFile.h"

#include <QString>

#include <memory>

// The file that marks a folder as one a compile made (it holds the folder's inode number).
inline constexpr char kCompiledFolderMark[] = ".tavrinol-compiled";

class TCompiledFolder {
public:
    // What stood at the folder's name when it was judged.
    enum class TBefore { Nothing, EarlierCompile, OtherFolder };
    // Where the new folder is made: beside the name, then put in place whole; or inside the
    // folder standing at the name, whose entries then make room for what it holds.
    enum class TWay { Beside, Inside };

    // Judges the way to path (missing folders above it are made for the user alone) and what
    // stands at its name: nothing, or a folder of the user's that no one else may write; a link
    // (whoever's), another user's entry and what is no folder are refused. Chooses the way, and
    // refuses, before anything is made, a folder the user may not make there or one he may not
    // write into where it has to be written into. nullptr with *why (current language, with
    // what the user can do) when it may not be written.
    static std::unique_ptr<TCompiledFolder> Judge(const QString& path, QString* why);
    ~TCompiledFolder();
    TCompiledFolder(const TCompiledFolder&) = delete;
    TCompiledFolder& operator=(const TCompiledFolder&) = delete;

    TBefore Before() const { return m_before; }
    TWay Way() const { return m_way; }
    // The owner of the folder that stood there (his user name).
    QString OwnerName() const;
    // Where what is kept of it goes (the first free "<name>.old-<n>", beside it or, made inside,
    // in it, as it is now).
    QString AsideName() const;

    // Makes the new folder (under a temporary name), for the user alone to write; false with
    // *why, which names the folder at the name.
    bool MakeNew(QString* why);
    // The new folder, open; once put in place, the folder at the name.
    const TJudgedFolder& New() const { return m_new; }
    // A path that leads to name in New() through its descriptor ("/proc/self/fd/<n>/" + name),
    // for the file functions that take a path.
    QString PathOf(const QString& name) const;
    // The path the user knows: the folder's name, and name in it.
    QString Shown(const QString& name = QString()) const;
    // text with every path into the new folder (through its descriptor or its temporary name)
    // told as the user knows it.
    QString ShownText(QString text) const;

    // Takes away the lock file that a settings writer's turn left beside the file in the new
    // folder (lockFile: a path in it, as PathOf gives), reached through the open folder: an
    // empty regular file of the user's. The compile's own writers took their turns there, and
    // the folder it hands on holds none of them.
    void RemoveTurnLockFile(const QString& lockFile) const;

    // Puts the new folder in place of what stood at the name. A folder an earlier compile made
    // loses what the new one holds anew (the program, comp.mod, the settings and data files the
    // compile writes), and goes when nothing else is left in it; what else it holds (what the
    // compiled program or the user put there since) is kept, under the first free
    // "<name>.old-<n>". Any other folder is kept so whole (made inside: what it held). Kept()
    // then says where. False with *why when it could not be done: the folder at the name is
    // then as it was.
    bool PutInPlace(QString* why);
    // Where what stood at the name lies now, as the user knows it, when it was kept under a
    // name of its own; empty when it went or stays at its name.
    const QString& Kept() const { return m_kept; }
    // Whether Kept() holds the part of an earlier compile's folder the new one did not write
    // anew (else what stood there, whole).
    bool KeptInPart() const { return m_keptInPart; }
    // Removes the new folder and everything in it (a compile that stopped).
    void Discard();

private:
    TCompiledFolder() = default;

    // The folder the new one is made in: the one above the name, or the one at it.
    const TJudgedFolder& Home() const { return m_way == TWay::Inside ? m_at : m_parent; }
    // Whether name, in the folder at the name, is what an earlier compile made inside kept
    // there ("<name>.old-<n>").
    bool IsAsideName(const QByteArray& name) const;
    // Moves from (a name in m_parent) to the first free "<name>.old-<n>"; that name, or empty.
    QByteArray MoveAside(const QByteArray& from) const;
    bool PutBeside(QString* why);
    bool PutInside(QString* why);

    TJudgedFolder m_parent;
    TJudgedFolder m_at;  // the folder at the name, kept open when the new one is made in it
    QString m_name;
    TBefore m_before = TBefore::Nothing;
    TWay m_way = TWay::Beside;
    struct stat m_beforeStatus {};

    TJudgedFolder m_new;
    QString m_newName;  // its temporary name in Home()
    QString m_newPath;  // the path through its descriptor
    QString m_newReal;  // the path through its temporary name
    QString m_kept;
    bool m_keptInPart = false;
    bool m_placed = false;
};
