#pragma once
// INI files with Windows semantics: sections and keys compared without regard to case, the
// order of sections and keys kept, lines ended with CR LF, text in Windows-1252. The file is
// read once when the object is made (objects made from an unchanged file share one parse);
// changes are kept in memory and written by UpdateFile() (and by the destructor when something
// changed) through a temporary file and a rename, merged into the file as it is then, in the
// file's write turn (WriteTurn.h). A write whose turn another writer holds waits in the process
// (and what this process reads of the file holds it) until the turn comes. A file larger than
// kMaxIniFileSize, or one that is not a regular file, counts as unreadable: it reads as empty
// and is never overwritten.

#include "platform/FileIO.h"

#include <QString>
#include <QtGlobal>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// An INI file with Windows semantics.
class TIniFile {
public:
    static constexpr qint64 kMaxIniFileSize = 8 * 1024 * 1024;

    // links: what reading and UpdateFile() do when the file's name is a symbolic link; a
    // refused one is not read, and the file is then not written either.
    explicit TIniFile(const QString& fileName, TLinkPolicy links = TLinkPolicy::Follow);
    // Sections and keys held in memory only, for settings passed between two parts of the
    // program: nothing is read, and UpdateFile() writes nothing and succeeds.
    static TIniFile InMemory();
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    QString FileName() const;

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    // Decimal, or hexadecimal with "$" or "0x"; def when missing or not a number.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    void WriteInteger(const QString& section, const QString& key, int value);
    // A number other than 0 is true; def when missing or not a number.
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    void WriteBool(const QString& section, const QString& key, bool value); // "1" / "0"
    // Accepts "." and "," as the decimal point; writes with the locale's separator.
    double ReadFloat(const QString& section, const QString& key, double def) const;
    void WriteFloat(const QString& section, const QString& key, double value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString& section) const;       // the keys
    QStringList ReadSectionValues(const QString& section) const; // "key=value" lines
    // A write takes away only the keys as this object had read them: a value another writer
    // put there meanwhile stays (and with it its section).
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);
    // Puts value at the head of the list keyPrefix1 .. keyPrefix<count> of section (the last
    // entry falls off) unless the list holds it already (compared without regard to case).
    // The write does the same on the file's list as it is then, so that names another writer
    // put there meanwhile stay behind this object's.
    void PushToList(const QString& section, const QString& keyPrefix, int count,
                    const QString& value);
    // Puts value under keyPrefix<n> of section, the first n from the section's number of keys
    // + 1 up that no key has, unless a key keyPrefix... holds it already. The write chooses n
    // again in the file as it is then, so that what another writer added meanwhile stays.
    void AddToList(const QString& section, const QString& keyPrefix, const QString& value);

    // What UpdateFile() did: wrote the changes; left them waiting for the file's turn, which
    // another writer holds (they are written as soon as it comes, and the program's end names
    // them when it never comes); or failed, the changes staying in the object.
    enum class TSave { Written, Waiting, Failed };
    // Writes pending changes; creates the folder when missing. Every writer of the file takes
    // its turn (TWriteTurn, held while the file is read, merged and renamed). When another
    // writer holds the turn beyond kTurnWaitMs, or writes of the file wait already, the changes
    // wait in the process behind them (WaitingWrites) and are written as soon as the turn comes:
    // tried again every kRetryMs by the event loop (a failure then is told once, as a failed
    // write is), and by each later write of the file. LastError() tells why a write failed or
    // waits.
    TSave UpdateFile();
    // Forgets the pending changes, for a caller that took the failure of UpdateFile() and
    // reports it itself (the destructor would try again and report it a second time).
    void DiscardChanges();
    bool Modified() const;
    QString LastError() const;

    // The one way a settings file is written by name: its folder opened once (OpenInFolder: a
    // link followed only where it is the writer's own), in it the file's turn taken (waiting at
    // most waitMs), the file read as it is then and given to merge (mergeable: read, or nothing stands under its name),
    // and the bytes merge gives back written unless the file holds them already (the settings
    // written back at every end are mostly the same); no bytes: not written, for the read's
    // reason. Waiting: another writer holds the turn.
    using TMerge = std::function<std::optional<QByteArray>(const QByteArray& current, bool mergeable)>;
    static TSave WriteFile(const QString& fileName, TLinkPolicy links, int waitMs, QString* reason,
                           const TMerge& merge);

    static constexpr int kTurnWaitMs = 20;
    static constexpr int kRetryMs = 50;
    // How long in all the program's end waits for the turns its waiting writes need.
    static constexpr int kEndWaitMs = 2000;
    // How long the end waits in all, also behind a holder that runs: well within what a logout
    // gives a program before it is killed (systemd's stop time-out is 90 s by default).
    static constexpr int kEndCapMs = 10000;

    // A write of this process that waits for its file's turn, and why it was not made.
    struct TWaitingWrite {
        QString fileName;
        QString reason;
    };
    static std::vector<TWaitingWrite> WaitingWrites();
    // Tries the waiting writes until each is written or failed for a reason other than the
    // turn, or no file's turn has passed from writer to writer for stallMs while its holder does
    // not run (stopped, ended, or not known), for at most kEndCapMs in all. True when none waits.
    static bool WriteWaiting(int stallMs = kEndWaitMs);
    // Forgets the waiting writes (of fileName alone when one is given): the person chose to end
    // without them, or the file's folder is not put in place without it.
    static void DropWaiting(const QString& fileName = QString());

    // The lines and keys this thread's INI objects have looked at so far: what reading a file,
    // a write and the waiting writes cost, counted rather than timed.
    static qint64 WorkDone();

private:
    TIniFile();
    struct Data;
    friend struct TWaitingWrites;
    std::unique_ptr<Data> d;
};
