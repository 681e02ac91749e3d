#include "platform/IniFile.h"

#include "platform/Context.h"
#include "platform/Cp1252.h"
#include "platform/FileIO.h"
#include "platform/Locale.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/WriteTurn.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace {

struct TIniLine {
    QString raw;      // the line as it stands in the file
    bool isKey = false;
    bool changed = false; // written by this object since the file was read or written
    QString key;      // trimmed
    QString value;    // trimmed, quotes still on
    // The key's value in the file as this object last read or wrote it (inFile); what a
    // deletion may take away there.
    bool inFile = false;
    QString fileValue;
};

// A key this object took away (alone or with its section), with the value it had read.
struct TTakenKey {
    QString section;
    QString key;
    QString fileValue;
};

// A name put into a list of keys prefix<n> of a section: at the head of prefix1 ..
// prefix<count> (TIniFile::PushToList), or under the first free key (TIniFile::AddToList).
struct TListPush {
    enum class TKind { Head, Added };
    TKind kind = TKind::Head;
    QString section;
    QString prefix;
    int count = 0; // Head: the list's length
    QString value;
};

// The number n of a key prefix<n> (n written as a number is, from 1 up); 0 for another key.
int ListNumber(const QString& key, const QString& prefix)
{
    if (key.size() <= prefix.size() || !key.startsWith(prefix, Qt::CaseInsensitive)
        || key.at(prefix.size()) == u'0')
        return 0;
    qint64 n = 0;
    for (qsizetype i = prefix.size(); i < key.size(); ++i) {
        const char16_t c = key.at(i).unicode();
        if (c < u'0' || c > u'9' || n > INT32_MAX / 10)
            return 0;
        n = n * 10 + (c - u'0');
    }
    return n <= INT32_MAX ? int(n) : 0;
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A section's or key's name as a key of hashes: two names are one when SameName takes them as
// one, and the hash folds the case of each character as that comparison does, so that no
// folded copy of a name is made.
struct TName {
    QString text;
    bool operator==(const TName& other) const { return SameName(text, other.text); }
};

size_t qHash(const TName& name, size_t seed = 0) noexcept
{
    size_t hash = seed ^ 0xcbf29ce484222325ull;
    const QString& text = name.text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text.at(++i).unicode());
        hash = (hash ^ QChar::toCaseFolded(c)) * 0x100000001b3ull;
    }
    return hash;
}

constexpr size_t kNone = size_t(-1);

// The lines and keys this thread's INI objects looked at (TIniFile::WorkDone).
thread_local qint64 t_work = 0;

void Work(qint64 steps = 1)
{
    t_work += steps;
}

// Guard the writes of this process that wait for their file's turn (TWaitingWrites), which
// objects made from the file read from (TIniFile::Data::PullKey). g_writingLock is held by the
// one who writes them (the turn taken, the file read, written and flushed), g_waitingLock only
// while their lists are looked at or changed: a change takes both (g_writingLock first), a look
// either, so that a reader never waits for a disk.
QMutex g_writingLock;
QMutex g_waitingLock;

// A section of more lines than this is looked up by key through an index.
constexpr size_t kIndexedLines = 16;

struct TIniSection {
    bool hasHeader = false; // false only for the lines before the first section
    bool erased = false;    // taken away: no longer in the file's text nor found
    QString name;
    QString header;
    std::vector<TIniLine> lines;
    size_t nextSame = kNone; // the place of the next section of the same name
    // The place of each key's first line, built when a long section is first looked up by key,
    // so that looking up or putting a key does not look through the others; kept while keys are
    // only put in (before the blank lines that end the section), dropped when a line goes.
    mutable QHash<TName, size_t> keyAt;
    mutable size_t endOfKeys = kNone; // while indexed: where a new key goes

    bool Indexed() const { return endOfKeys != kNone; }
    // The place of the first line of key; kNone when it has none.
    size_t Place(const QString& key) const
    {
        if (!Indexed() && lines.size() > kIndexedLines)
            Index();
        if (Indexed()) {
            Work();
            const auto it = keyAt.constFind(TName{key});
            return it == keyAt.cend() ? kNone : *it;
        }
        for (size_t at = 0; at < lines.size(); ++at) {
            Work();
            if (lines[at].isKey && SameName(lines[at].key, key))
                return at;
        }
        return kNone;
    }
    // Where a new key goes: after the section's last line that is not blank, before the blank
    // lines that separate it from the next section.
    size_t EndOfKeys() const
    {
        if (Indexed())
            return endOfKeys;
        size_t at = lines.size();
        while (at > 0 && lines[at - 1].raw.trimmed().isEmpty()) {
            Work();
            --at;
        }
        return at;
    }
    // Puts a line of a new key, of no value yet, at EndOfKeys() and gives its place: only blank
    // lines move.
    size_t AddKey(const QString& key)
    {
        const size_t at = EndOfKeys();
        if (Indexed()) {
            keyAt.insert(TName{key}, at);
            endOfKeys = at + 1;
        }
        TIniLine& line = *lines.emplace(lines.begin() + static_cast<std::ptrdiff_t>(at));
        line.isKey = true;
        line.key = key;
        return at;
    }
    // Takes away the lines of keys for which goes(line) holds; true when any went.
    template <typename Goes>
    bool EraseKeys(Goes&& goes)
    {
        Work(qint64(lines.size()));
        if (std::erase_if(lines, [&](const TIniLine& line) { return line.isKey && goes(line); }) == 0)
            return false;
        LinesWent();
        return true;
    }
    // Lines went: the index is built again when next needed.
    void LinesWent()
    {
        keyAt.clear();
        endOfKeys = kNone;
    }

private:
    void Index() const
    {
        keyAt.clear();
        keyAt.reserve(qsizetype(lines.size()));
        for (size_t at = 0; at < lines.size(); ++at) {
            Work();
            if (lines[at].isKey && !keyAt.contains(TName{lines[at].key}))
                keyAt.insert(TName{lines[at].key}, at);
        }
        endOfKeys = EndOfKeys();
    }
};

// The sections of a file in their order, and where the sections of each name stand among
// them, so that finding and erasing a section does not look through all the others. An
// erased section stays in its place, left out, until half of them are erased.
struct TIniSections {
    std::vector<TIniSection> list; // list[0] holds the lines before the first header
    // The first and last place in list of the sections of a name that are not erased; each
    // leads to the next by its nextSame.
    struct TPlaces {
        size_t first = kNone;
        size_t last = kNone;
    };
    QHash<TName, TPlaces> places;
    size_t erased = 0;

    TIniSections() { list.emplace_back(); }
    // A copy costs by the lines it copies, and is counted so.
    TIniSections(const TIniSections& other) : list(other.list), places(other.places), erased(other.erased)
    {
        for (const TIniSection& s : list)
            Work(qint64(s.lines.size()) + 1);
    }
    TIniSections& operator=(const TIniSections& other) { return *this = TIniSections(other); }
    TIniSections(TIniSections&&) = default;
    TIniSections& operator=(TIniSections&&) = default;

    TIniSection& Add(TIniSection section)
    {
        list.push_back(std::move(section));
        Chain(places[TName{list.back().name}], list.size() - 1);
        return list.back();
    }
    // A section of the name, its header as it stands in the file, put after the others.
    TIniSection& Add(const QString& name, const QString& header)
    {
        TIniSection s;
        s.hasHeader = true;
        s.name = name;
        s.header = header;
        return Add(std::move(s));
    }
    const TIniSection* Find(const QString& name) const
    {
        const auto it = places.constFind(TName{name});
        return it == places.cend() ? nullptr : &list[it->first];
    }
    // Calls with(section) for each section of the name, in their order.
    template <typename With>
    void EachOfName(const TName& name, With&& with)
    {
        const auto it = places.constFind(name);
        for (size_t at = it == places.cend() ? kNone : it->first; at != kNone; at = list[at].nextSame)
            with(list[at]);
    }
    // Takes the sections of the name away (each told to taken first); false when there was none.
    template <typename Taken>
    bool Erase(const QString& name, Taken taken)
    {
        const auto it = places.constFind(TName{name});
        if (it == places.cend())
            return false;
        for (size_t at = it->first; at != kNone; at = list[at].nextSame) {
            taken(list[at]);
            TakeAway(list[at]);
        }
        places.erase(it);
        if (erased > 64 && erased * 2 > list.size())
            Compact();
        return true;
    }
    // Takes away the sections of the name that hold no key (a merge's erased section).
    void EraseIfEmpty(const QString& name)
    {
        const auto it = places.find(TName{name});
        if (it == places.end())
            return;
        TPlaces kept;
        for (size_t at = it->first; at != kNone;) {
            TIniSection& s = list[at];
            const size_t next = s.nextSame;
            if (std::none_of(s.lines.begin(), s.lines.end(),
                             [](const TIniLine& line) { return line.isKey; }))
                TakeAway(s);
            else
                Chain(kept, at);
            at = next;
        }
        if (kept.first == kNone)
            places.erase(it);
        else
            *it = kept;
    }
    void TakeAway(TIniSection& s)
    {
        s.erased = true;
        s.lines = {};
        s.LinesWent();
        ++erased;
    }
    // Drops the erased sections from the list (linear, done once half of them are erased).
    void Compact()
    {
        std::erase_if(list, [](const TIniSection& s) { return s.erased; });
        std::vector<TIniSection> kept = std::move(list);
        *this = TIniSections();
        list.reserve(kept.size());
        for (size_t at = 1; at < kept.size(); ++at)
            Add(std::move(kept[at]));
        list[0] = std::move(kept[0]);
    }

private:
    // Puts the section at place at last of those of one name (where).
    void Chain(TPlaces& where, size_t at)
    {
        list[at].nextSame = kNone;
        if (where.first == kNone)
            where.first = at;
        else
            list[where.last].nextSame = at;
        where.last = at;
    }
};

// The names met so far, told apart as SameName does, so that a listing takes the first of
// each name in one pass.
class TFirstOfEachName {
public:
    bool IsFirst(const QString& name)
    {
        const qsizetype before = m_seen.size();
        m_seen.insert(TName{name});
        return m_seen.size() != before;
    }

private:
    QSet<TName> m_seen;
};

// A section's key as a key of hashes (names told apart as SameName does).
struct TSectionKey {
    TName section;
    TName key;
    bool operator==(const TSectionKey& other) const = default;
};

size_t qHash(const TSectionKey& name, size_t seed = 0) noexcept
{
    return qHash(name.key, qHash(name.section, seed) * 0x9e3779b97f4a7c15ull);
}

// What writes changed, in the order a write puts it into the file as it is then: keys taken
// away, sections erased, keys written, names put into lists. The changes of several writes
// fold into one: each key keeps one change (taken away while it holds one of the values the
// writes had read, or whatever it holds once one of them had put there the value taken; then
// the last value written), and each list the names still to go into it, so that folding and
// applying cost by the number of keys and names changed, not of writes.
struct TIniChanges {
    struct TKey {
        QString section;
        QString key;
        QStringList taken; // the values with which it goes
        bool takeAny = false;
        bool put = false;
        QString value; // put: its stored form

        bool Goes() const { return takeAny || !taken.isEmpty(); }
        bool Goes(const QString& held) const { return takeAny || taken.contains(held); }
    };
    std::vector<TKey> keys;
    QHash<TSectionKey, size_t> keyAt;
    QSet<TName> erased;
    std::vector<TListPush> pushes;
    QSet<QString> pushed; // each push's list and name, as Data::Push tells them apart
    // The keys of each section (their places in keys), and the sections lists go into.
    QHash<TName, std::vector<size_t>> sectionKeys;
    QSet<TName> pushedSections;

    // Changes are moved, never copied: a write behind waiting ones that copied them all would
    // cost by what waits, not by what it adds.
    TIniChanges() = default;
    TIniChanges(TIniChanges&&) = default;
    TIniChanges& operator=(TIniChanges&&) = default;

    TKey& At(const QString& section, const QString& key)
    {
        const TSectionKey name{TName{section}, TName{key}};
        const auto it = keyAt.constFind(name);
        if (it != keyAt.cend())
            return keys[*it];
        keyAt.insert(name, keys.size());
        sectionKeys[TName{section}].push_back(keys.size());
        TKey& added = keys.emplace_back();
        added.section = section;
        added.key = key;
        return added;
    }
    void Put(const QString& section, const QString& key, const QString& value)
    {
        TKey& k = At(section, key);
        k.put = true;
        k.value = value;
    }
    void Take(const QString& section, const QString& key, const QString& fileValue)
    {
        TKey& k = At(section, key);
        if (k.put) {
            // A value a write put there goes only when it is the one taken, and then whatever
            // the file holds under the key.
            if (k.value == fileValue) {
                k.put = false;
                k.value.clear();
                k.takeAny = true;
                k.taken.clear();
            }
        } else if (!k.takeAny && !k.taken.contains(fileValue)) {
            k.taken.append(fileValue);
        }
    }
    void Push(const TListPush& push)
    {
        // A name already on its way into the list leaves it as it is; of a list's head only
        // the last count names can still be there.
        const bool head = push.kind == TListPush::TKind::Head;
        const QString list = QString::number(int(push.kind)) + push.section.toCaseFolded()
                             + u'\x1f' + push.prefix.toCaseFolded() + u'\x1f';
        const auto mark = [&](const TListPush& p) {
            return list + (head ? p.value.toCaseFolded() : p.value);
        };
        if (!pushed.contains(mark(push))) {
            pushed.insert(mark(push));
            pushes.push_back(push);
            pushedSections.insert(TName{push.section});
        }
        if (!head)
            return;
        const auto same = [&](const TListPush& p) {
            return p.kind == push.kind && SameName(p.section, push.section)
                   && SameName(p.prefix, push.prefix);
        };
        if (pushes.size() <= size_t(std::max(push.count, 0)))
            return;
        Work(qint64(pushes.size()));
        if (std::count_if(pushes.begin(), pushes.end(), same) > push.count) {
            const auto oldest = std::find_if(pushes.begin(), pushes.end(), same);
            pushed.remove(mark(*oldest));
            pushes.erase(oldest);
        }
    }
    // later's changes, made after these.
    void Fold(const TIniChanges& later)
    {
        Work(qint64(later.keys.size() + later.pushes.size()));
        for (const TKey& k : later.keys) {
            for (const QString& value : k.taken)
                Take(k.section, k.key, value);
            if (k.takeAny) {
                TKey& folded = At(k.section, k.key);
                folded = {k.section, k.key, {}, true, false, {}};
            }
            if (k.put)
                Put(k.section, k.key, k.value);
        }
        erased.unite(later.erased);
        for (const TListPush& push : later.pushes)
            Push(push);
    }
};

TIniLine ParseLine(const QString& raw)
{
    TIniLine line;
    line.raw = raw;
    const QStringView t = QStringView(raw).trimmed();
    if (t.isEmpty() || t.startsWith(u';'))
        return line;
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return line;
    const QStringView key = t.left(eq).trimmed();
    if (key.isEmpty())
        return line;
    line.isKey = true;
    line.key = key.toString();
    line.value = t.sliced(eq + 1).trimmed().toString();
    line.inFile = true;
    line.fileValue = line.value;
    return line;
}

// "[name]" with anything after the closing bracket ignored.
bool ParseHeader(const QString& raw, QString* name)
{
    const QStringView t = QStringView(raw).trimmed();
    if (!t.startsWith(u'['))
        return false;
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return false;
    *name = t.sliced(1, close - 1).trimmed().toString();
    return true;
}

QString Unquote(const QString& value)
{
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

// The stored form of a value: one line; quoted when reading would otherwise change it
// (blanks at either end, or quotes at both ends).
QString Encode(const QString& value)
{
    QString v = value;
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    const bool needsQuotes = v != v.trimmed()
        || (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'));
    return needsQuotes ? u'"' + v + u'"' : v;
}

// Decimal, or hexadecimal after "$" or "0x" (hexadecimal takes all 32 bits, as colours need).
bool ParseInteger(const QString& text, int* out)
{
    QString s = text.trimmed();
    const bool negative = s.startsWith(u'-');
    if (negative || s.startsWith(u'+'))
        s.remove(0, 1);
    const bool hex = s.startsWith(u'$') || s.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive);
    const QString digits = hex ? s.mid(s.startsWith(u'$') ? 1 : 2) : s;
    const auto digit = [hex](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (hex && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')));
    };
    if (digits.isEmpty() || (hex && digits.size() > 8) || !std::all_of(digits.begin(), digits.end(), digit))
        return false;
    if (hex) {
        const uint32_t bits = digits.toUInt(nullptr, 16);
        *out = static_cast<int32_t>(negative ? 0u - bits : bits);
        return true;
    }
    bool ok = false;
    const qint64 v = (negative ? -1 : 1) * digits.toLongLong(&ok);
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = static_cast<int>(v);
    return true;
}

// Up to 15 significant digits; exponents written as "1E20", "1,5E-7".
QString FormatFloat(double value, QChar separator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    QString s = QString::number(value, 'g', 15);
    // Qt writes the exponent with its sign and two digits at least ("1e+20", "1.5e-07").
    if (const qsizetype e = s.indexOf(u'e'); e >= 0)
        s = s.left(e) + u'E' + QString::number(s.mid(e + 1).toInt());
    s.replace(u'.', separator);
    return s;
}

} // namespace

struct TIniFile::Data {
    QString fileName;
    TIniSections sections;
    bool modified = false;
    // Why the file, which exists, could not be read: it is never overwritten.
    std::optional<QString> unreadable;
    bool inMemory = false;   // no file behind it
    TLinkPolicy links = TLinkPolicy::Follow;
    QString lastError;
    // What this object took away since the file was read or written, and the lists it added
    // to: a write merges its changes into the file as it is then, so another writer's keys
    // stay.
    QSet<TName> erasedSections;
    std::vector<TTakenKey> takenKeys;
    std::vector<TListPush> listPushes;
    // The lines Put gave a value since the file was read or written (Touch).
    std::vector<TSectionKey> touched;
    QSet<TSectionKey> touchedNames;
    // The file's bytes as this object last read or wrote them (their hash and size): a file
    // that still holds them needs no merge.
    size_t baseHash = 0;
    qsizetype baseSize = 0;

    // The waiting writes of this process (TWaitingWrites) of the file when this object was
    // made: what it reads or writes of a key or a section is taken from them the first time
    // (PullKey, PullSection), so that making an object costs nothing of what waits, and each
    // read what it reads.
    std::shared_ptr<const TIniChanges> waiting;
    QSet<TSectionKey> pulledKeys;
    QSet<TName> pulledSections;
    bool pulledAll = false;

    void SetBase(const QByteArray& bytes)
    {
        baseHash = qHash(bytes);
        baseSize = bytes.size();
    }
    bool IsBase(const QByteArray& bytes) const
    {
        return bytes.size() == baseSize && (bytes.isEmpty() || qHash(bytes) == baseHash);
    }

    const TIniSection* Find(const QString& section) const { return sections.Find(section); }
    TIniSection* Find(const QString& section)
    {
        return const_cast<TIniSection*>(std::as_const(*this).Find(section));
    }
    const TIniLine* FindKey(const QString& section, const QString& key) const
    {
        const TIniSection* s = Find(section);
        const size_t at = s ? s->Place(key) : kNone;
        return at == kNone ? nullptr : &s->lines[at];
    }
    // The value of key as read (unquoted), after the waiting writes; none where it is missing.
    std::optional<QString> Value(const QString& section, const QString& key)
    {
        PullKey(section, key);
        const TIniLine* line = FindKey(section, key);
        return line ? std::make_optional(Unquote(line->value)) : std::nullopt;
    }
    // What text(line) gives of each key of section, of its first line (the one Value finds).
    template <typename Text>
    QStringList EachKey(const QString& section, Text&& text)
    {
        PullSection(section);
        QStringList list;
        if (const TIniSection* s = Find(section)) {
            TFirstOfEachName seen;
            for (const TIniLine& line : s->lines) {
                if (line.isKey && seen.IsFirst(line.key))
                    list.append(text(line));
            }
        }
        return list;
    }

    // Sets key to its stored form; true when that changed the file's text. Own: a change of
    // this object's; List: one that a write makes again in its own way (a list's push), not
    // marked; AsRead: what the file holds as this object reads it (a waiting write's).
    enum class TPut { Own, List, AsRead };
    bool Put(const QString& section, const QString& key, const QString& stored, TPut kind = TPut::Own)
    {
        const QString k = key.trimmed();
        if (k.isEmpty())
            return false;
        TIniSection* s = Find(section);
        if (!s)
            s = &sections.Add(section.trimmed(), u'[' + section.trimmed() + u']');
        size_t at = s->Place(k);
        if (at == kNone)
            at = s->AddKey(k);
        else if (s->lines[at].value == stored)
            return false;
        TIniLine& line = s->lines[at];
        line.value = stored;
        line.raw = line.key + u'=' + stored;
        Mark(section, line, kind);
        return true;
    }
    void Mark(const QString& section, TIniLine& line, TPut kind)
    {
        if (kind == TPut::AsRead) {
            line.inFile = true;
            line.fileValue = line.value;
            return;
        }
        line.changed = line.changed || kind == TPut::Own;
        Touch(section, line.key);
    }
    // Notes a line whose value this object put (Put), so that a write and a forget look at these
    // alone, not at every line.
    void Touch(const QString& section, const QString& key)
    {
        const TSectionKey name{TName{section}, TName{key}};
        if (!touchedNames.contains(name)) {
            touchedNames.insert(name);
            touched.push_back(name);
        }
    }
    // Calls with(section, line place) for each line noted by Touch that still stands.
    template <typename With>
    void EachTouched(With&& with)
    {
        for (const TSectionKey& name : touched) {
            Work();
            TIniSection* s = Find(name.section.text);
            const size_t at = s ? s->Place(name.key.text) : kNone;
            if (at != kNone)
                with(*s, at);
        }
    }
    // Notes the keys of the file that a line taken away had there.
    void NoteTaken(const QString& section, const TIniLine& line)
    {
        if (line.isKey && line.inFile)
            takenKeys.push_back({section, line.key, line.fileValue});
    }
    bool Erase(const QString& section)
    {
        return sections.Erase(section, [&](const TIniSection& s) {
            for (const TIniLine& line : s.lines)
                NoteTaken(s.name, line);
        });
    }
    bool Delete(const QString& section, const QString& key)
    {
        TIniSection* s = Find(section);
        return s && s->EraseKeys([&](const TIniLine& line) {
            if (!SameName(line.key, key))
                return false;
            NoteTaken(s->name, line);
            return true;
        });
    }
    // Puts value at the head of the list prefix1 .. prefix<count> of section unless it holds
    // it already; true when the list changed.
    bool Push(const TListPush& push, TPut kind)
    {
        if (push.kind == TListPush::TKind::Added)
            return Add(push, kind);
        QStringList list;
        for (int i = 1; i <= push.count; ++i) {
            const TIniLine* line = FindKey(push.section, push.prefix + QString::number(i));
            list << (line ? Unquote(line->value) : QString());
        }
        if (push.count < 1 || list.contains(push.value, Qt::CaseInsensitive))
            return false;
        list.prepend(push.value);
        for (int i = 1; i <= push.count; ++i)
            Put(push.section, push.prefix + QString::number(i), Encode(list[i - 1]), kind);
        return true;
    }
    // Puts value under prefix<n> of section, n counted from the section's number of keys + 1 up
    // to the first that is free, unless a key of the list holds it already: one look at the
    // section's lines.
    bool Add(const TListPush& push, TPut kind)
    {
        const TIniSection* s = Find(push.section);
        int n = 1;
        QSet<int> used;
        if (s) {
            Work(qint64(s->lines.size()));
            for (const TIniLine& line : s->lines) {
                if (!line.isKey)
                    continue;
                ++n;
                if (const int number = ListNumber(line.key, push.prefix)) {
                    if (Unquote(line.value) == push.value)
                        return false;
                    used.insert(number);
                }
            }
        }
        while (used.contains(n))
            ++n;
        return Put(push.section, push.prefix + QString::number(n), Encode(push.value), kind);
    }
    // A push of this object's own, which its write makes again on the file's list.
    void PushOwn(const TListPush& push)
    {
        PullSection(push.section);
        if (!Push(push, TPut::List))
            return;
        listPushes.push_back(push);
        modified = true;
    }
    // Puts this object's changes into the file's bytes as they are now and gives the bytes to
    // write, as each write of a Windows INI file lands on the file as it is at that moment: a
    // key taken away goes only while it holds the value this object had read (another writer's
    // newer one stays), an erased section only when none of its keys is left, and a list gets
    // this object's names at its head in front of what the file's list holds now. Bytes that
    // could not be read (not mergeable) give way to this object's whole text.
    QByteArray ApplyTo(const QByteArray& current, bool mergeable)
    {
        // An object made behind waiting writes holds of them only what it read.
        if (mergeable && (waiting || !IsBase(current))) {
            Data disk;
            disk.Parse(FromCp1252(current));
            disk.Apply(Changes());
            sections = std::move(disk.sections);
            touched = std::move(disk.touched);
            touchedNames = std::move(disk.touchedNames);
        }
        return Bytes();
    }
    // What this object changed: the lines it put a value into that it marked (Touch) in the
    // file's order, not found by looking at every line.
    TIniChanges Changes()
    {
        TIniChanges changes;
        Work(qint64(takenKeys.size() + listPushes.size()));
        for (const TTakenKey& t : takenKeys)
            changes.Take(t.section, t.key, t.fileValue);
        changes.erased = erasedSections;
        std::vector<std::pair<size_t, size_t>> changed; // section's place, line's place
        EachTouched([&](const TIniSection& s, size_t at) {
            if (s.lines[at].changed)
                changed.emplace_back(size_t(&s - sections.list.data()), at);
        });
        std::sort(changed.begin(), changed.end());
        for (const auto& [section, at] : changed) {
            const TIniSection& s = sections.list[section];
            changes.Put(s.name, s.lines[at].key, s.lines[at].value);
        }
        for (const TListPush& push : listPushes)
            changes.Push(push);
        return changes;
    }
    // Puts changes into what this object holds, as a write puts them into the file.
    void Apply(const TIniChanges& changes)
    {
        // What was taken away is looked up by section and key, as SameName tells names apart:
        // only the sections it concerns are looked at.
        QHash<TName, QHash<TName, const TIniChanges::TKey*>> taken;
        for (const TIniChanges::TKey& k : changes.keys) {
            if (k.Goes())
                taken[TName{k.section}].insert(TName{k.key}, &k);
        }
        for (auto keys = taken.cbegin(); keys != taken.cend(); ++keys) {
            sections.EachOfName(keys.key(), [&](TIniSection& s) {
                s.EraseKeys([&](const TIniLine& line) {
                    const TIniChanges::TKey* k = keys->value(TName{line.key});
                    return k && k->Goes(line.value);
                });
            });
        }
        for (const TName& section : changes.erased)
            sections.EraseIfEmpty(section.text);
        Work(qint64(changes.keys.size()));
        for (const TIniChanges::TKey& k : changes.keys) {
            if (k.put)
                Put(k.section, k.key, k.value);
        }
        for (const TListPush& push : changes.pushes)
            Push(push, TPut::List);
    }
    // written: what the object holds is what the file holds now.
    void ForgetChanges(bool written)
    {
        erasedSections.clear();
        takenKeys.clear();
        listPushes.clear();
        // Only a line Put touched may differ from the file or be marked.
        EachTouched([written](TIniSection& s, size_t at) {
            TIniLine& line = s.lines[at];
            line.changed = false;
            if (written) {
                line.inFile = line.isKey;
                line.fileValue = line.value;
            }
        });
        touched.clear();
        touchedNames.clear();
    }

    void PullKey(const QString& section, const QString& key)
    {
        if (!waiting || pulledAll)
            return;
        const TSectionKey name{TName{section}, TName{key}};
        if (pulledSections.contains(name.section) || pulledKeys.contains(name))
            return;
        const QMutexLocker locker(&g_waitingLock);
        Work();
        // An erased section and a list go into it whole, as a write puts them into the file.
        if (waiting->erased.contains(name.section) || waiting->pushedSections.contains(name.section))
            return PullSectionHeld(section);
        pulledKeys.insert(name);
        if (const auto it = waiting->keyAt.constFind(name); it != waiting->keyAt.cend()) {
            PullChange(waiting->keys[*it], true);
            PullChange(waiting->keys[*it], false);
        }
    }
    void PullSection(const QString& section)
    {
        if (!waiting || pulledAll || pulledSections.contains(TName{section}))
            return;
        const QMutexLocker locker(&g_waitingLock);
        PullSectionHeld(section);
    }
    // Every waiting change, for a listing of all sections: the sections in the order the
    // writes first put them.
    void PullAll()
    {
        if (!waiting || pulledAll)
            return;
        const QMutexLocker locker(&g_waitingLock);
        const auto pull = [this](const QString& section) {
            if (!pulledSections.contains(TName{section}))
                PullSectionHeld(section);
        };
        for (const TIniChanges::TKey& k : waiting->keys)
            pull(k.section);
        for (const TName& section : waiting->erased)
            pull(section.text);
        // The lists' sections in the order of their pushes, as the write makes them in the file.
        for (const TListPush& push : waiting->pushes)
            pull(push.section);
        pulledAll = true;
    }
    // The waiting changes of section not taken yet, put into what this object holds as a write
    // puts them into the file: what goes, the section when erased and left empty, what is put,
    // the lists (g_waitingLock held).
    void PullSectionHeld(const QString& section)
    {
        const TName name{section};
        pulledSections.insert(name);
        const auto keys = waiting->sectionKeys.constFind(name);
        for (const bool taking : {true, false}) {
            if (!taking && waiting->erased.contains(name))
                sections.EraseIfEmpty(section);
            if (keys == waiting->sectionKeys.cend())
                continue;
            for (const size_t at : *keys) {
                const TIniChanges::TKey& k = waiting->keys[at];
                if (!pulledKeys.contains(TSectionKey{TName{k.section}, TName{k.key}}))
                    PullChange(k, taking);
            }
        }
        if (!waiting->pushedSections.contains(name))
            return;
        for (const TListPush& push : waiting->pushes) {
            Work();
            if (SameName(push.section, section))
                Push(push, TPut::AsRead);
        }
    }
    // One key's waiting change: what goes (taking), else what is put.
    void PullChange(const TIniChanges::TKey& k, bool taking)
    {
        Work();
        if (taking && k.Goes()) {
            sections.EachOfName(TName{k.section}, [&](TIniSection& s) {
                s.EraseKeys([&](const TIniLine& line) {
                    return SameName(line.key, k.key) && k.Goes(line.value);
                });
            });
        } else if (!taking && k.put) {
            Put(k.section, k.key, k.value, TPut::AsRead);
        }
    }

    void Parse(const QString& text)
    {
        sections = TIniSections();
        touched.clear();
        touchedNames.clear();
        TIniSection* last = &sections.list.back();
        // Lines end with LF or CR LF; the final line break ends the last line.
        for (qsizetype start = 0, next = 0; start < text.size(); start = next) {
            qsizetype end = text.indexOf(u'\n', start);
            if (end < 0)
                end = text.size();
            next = end + 1;
            if (end > start && text.at(end - 1) == u'\r')
                --end;
            const QString raw = text.sliced(start, end - start);
            QString name;
            if (ParseHeader(raw, &name))
                last = &sections.Add(name, raw);
            else
                last->lines.push_back(ParseLine(raw));
            Work();
        }
    }

    // The file's bytes: each line in Windows-1252, ended with CR LF, put in place in one pass.
    QByteArray Bytes() const
    {
        qsizetype size = 0;
        for (const TIniSection& s : sections.list) {
            size += s.hasHeader && !s.erased ? s.header.size() + 2 : 0;
            for (const TIniLine& line : s.lines)
                size += line.raw.size() + 2;
        }
        QByteArray bytes(size, Qt::Uninitialized);
        char* out = bytes.data();
        const auto put = [&out](const QString& line) {
            out = PutCp1252(line, out);
            *out++ = '\r';
            *out++ = '\n';
        };
        for (const TIniSection& s : sections.list) {
            if (s.erased)
                continue;
            if (s.hasHeader)
                put(s.header);
            for (const TIniLine& line : s.lines)
                put(line.raw);
        }
        bytes.truncate(out - bytes.constData());
        return bytes;
    }
};

namespace {

// The parsed content of the files read last, so that the many objects made from one file
// (the settings file at start-up) parse it once. An entry counts only while the file holds
// the very bytes it was parsed from.
struct TParsedFile {
    QByteArray bytes;
    TIniSections sections;
};

QMutex g_parsedLock;
std::map<QString, TParsedFile>& ParsedFiles()
{
    static std::map<QString, TParsedFile> files;
    return files;
}

void RememberParsed(const QString& fileName, const QByteArray& bytes,
                    const TIniSections& sections)
{
    const QMutexLocker lock(&g_parsedLock);
    auto& files = ParsedFiles();
    if (files.size() >= 16)
        files.clear();
    files[fileName] = TParsedFile{bytes, sections};
}

// How long the end's wait goes on trying once no holder is seen to run: a holder that ends has
// let go of every lock well within it.
constexpr int kLetGoMs = 200;

// TIniFile::WriteFile in the folder found, which is found first where none is (the walk, missing
// folders made).
TIniFile::TSave WriteIn(std::unique_ptr<TInFolder>& found, const QString& fileName, TLinkPolicy links,
                        int waitMs, QString* reason, const TIniFile::TMerge& merge)
{
    if (!found) {
        found = std::make_unique<TInFolder>();
        if (!OpenInFolder(fileName, links, found.get(), reason, true)) {
            found.reset();
            return TIniFile::TSave::Failed;
        }
    }
    const TInFolder& file = *found;
    const TWriteTurn turn(file, waitMs);
    if (!turn.Held()) {
        *reason = turn.FailureText();
        return turn.Busy() ? TIniFile::TSave::Waiting : TIniFile::TSave::Failed;
    }
    QByteArray current;
    TReadFile readFile;
    const bool read = ReadWholeFile(file, TIniFile::kMaxIniFileSize, &current, reason, &readFile);
    // Nothing goes into a file a write left in parts while its whole content cannot be read.
    if (!readFile.keptUnread.isEmpty())
        return (*reason = readFile.keptUnread), TIniFile::TSave::Waiting;
    const std::optional<QByteArray> bytes = merge(current, read || (!file.Look(&readFile.status) && errno == ENOENT));
    if (!bytes)
        return TIniFile::TSave::Failed;
    // The file written keeps the owner, mode and list of the one read and merged; one a save ended
    // midway may have left in parts is written whole.
    if (!(read && !readFile.unended && current == *bytes)
        && !WriteKeepingOwner(file, *bytes, reason, read ? &readFile : nullptr))
        return TIniFile::TSave::Failed;
    return TIniFile::TSave::Written;
}

} // namespace

// The writes of this process whose turn another writer of the file held, by file, their changes
// folded into one (TIniChanges) and put into the file as it is when the turn comes. Reads of
// such a file here see them (Hold); each later write of the file goes behind them and is tried
// with them; the event loop tries those whose turn was held every kRetryMs and tells once of
// one that then fails; the program's end tries what is left (WriteAll).
struct TWaitingWrites {
    using TOutcome = TIniFile::TSave;

    static TWaitingWrites& Get()
    {
        static TWaitingWrites waiting;
        return waiting;
    }

    // Writes d's changes in the file's turn, or leaves them waiting; reason: why not written.
    TOutcome Write(TIniFile::Data& d, QString* reason)
    {
        {
            const QMutexLocker writing(&g_writingLock);
            if (const auto it = m_files.find(d.fileName); it != m_files.end()) {
                // Behind the writes that wait: written after them in the turn, else folded into
                // them, so that such a write costs what it adds, not what waits.
                TFile& file = it->second;
                const TIniChanges added = d.Changes();
                file.Tighten(d.links);
                const TOutcome outcome = WriteChanges(it->first, file, {file.changes.get(), &added}, reason);
                const QMutexLocker lists(&g_waitingLock);
                if (outcome == TOutcome::Written) {
                    m_files.erase(it);
                    d.ForgetChanges(true);
                    return outcome;
                }
                file.reason = *reason;
                file.busy = outcome == TOutcome::Waiting;
                if (file.busy) {
                    file.changes->Fold(added);
                    PlanRetry();
                } else {
                    // The turn came, and the file cannot be written: told by the caller, whose
                    // object keeps its changes.
                    file.told = true;
                }
                return outcome;
            }
        }
        QByteArray written;
        const auto merge = [&](const QByteArray& current, bool mergeable) -> std::optional<QByteArray> {
            // Only the keys this object changed are written: when another writer changed the
            // file since it was read (the history written at each open, another program), the
            // changes go into the file as it is now. A file gone since reads as empty; one that
            // cannot be read now gets this object's whole text, as before.
            written = d.ApplyTo(current, mergeable);
            return written;
        };
        // A write left waiting is tried again in the folder found now, whatever stands under
        // its name then.
        std::unique_ptr<TInFolder> found;
        const TOutcome outcome = WriteIn(found, d.fileName, d.links, TIniFile::kTurnWaitMs, reason, merge);
        if (outcome == TOutcome::Written) {
            d.ForgetChanges(true);
            RememberParsed(d.fileName, written, d.sections);
            d.SetBase(written);
            // What it holds now is the file, waiting writes of it made before as well.
            d.waiting.reset();
            d.pulledKeys.clear();
            d.pulledSections.clear();
            d.pulledAll = false;
        } else if (outcome == TOutcome::Waiting) {
            const QMutexLocker writing(&g_writingLock);
            const QMutexLocker lists(&g_waitingLock);
            const auto [it, added] = m_files.try_emplace(d.fileName);
            it->second.changes->Fold(d.Changes());
            it->second.Tighten(d.links);
            if (added)
                it->second.found = std::move(found);
            it->second.reason = *reason;
            it->second.busy = true;
            PlanRetry();
        }
        return outcome;
    }

    // Gives d, just read, the waiting writes of its file, which it takes as it reads (PullKey).
    void Hold(TIniFile::Data& d)
    {
        const QMutexLocker locker(&g_waitingLock);
        if (const auto it = m_files.find(d.fileName); it != m_files.end())
            d.waiting = it->second.changes;
    }

    std::vector<TIniFile::TWaitingWrite> List()
    {
        const QMutexLocker locker(&g_waitingLock);
        std::vector<TIniFile::TWaitingWrite> list;
        for (const auto& [name, file] : m_files)
            list.push_back({name, file.reason});
        return list;
    }

    // Tries every waiting file until it is written or fails for another reason than the turn,
    // as long as some file's turn passed from writer to writer within stallMs, and for at most
    // kEndCapMs in all.
    bool WriteAll(int stallMs)
    {
        const QDeadlineTimer overall(TIniFile::kEndCapMs);
        // Each file's holder as last seen, and when its turn last passed.
        std::map<QString, std::pair<QByteArray, QDeadlineTimer>> watched;
        std::set<QString> failed;
        std::optional<QDeadlineTimer> letGo; // set while no holder is seen to run
        for (int pauseMs = 1;; pauseMs = std::min(pauseMs * 2, 10)) {
            std::vector<std::pair<QString, TLinkPolicy>> held;
            {
                const QMutexLocker writing(&g_writingLock);
                for (auto it = m_files.begin(); it != m_files.end();) {
                    const auto next = std::next(it);
                    if (!failed.count(it->first)) {
                        const QString name = it->first;
                        const TLinkPolicy links = it->second.links;
                        const TOutcome outcome = Try(it);
                        if (outcome == TOutcome::Waiting)
                            held.emplace_back(name, links);
                        if (outcome == TOutcome::Failed)
                            failed.insert(name);
                    }
                    it = next;
                }
            }
            bool waitMore = false;
            for (const auto& [name, links] : held) {
                const QByteArray mark = TWriteTurn::HolderMark(name, links);
                const auto [it, added] = watched.try_emplace(name, mark, QDeadlineTimer(stallMs));
                if (!added && it->second.first != mark)
                    it->second = {mark, QDeadlineTimer(stallMs)};
                // A holder that runs is slow, not stopped: his turn still moves.
                waitMore = waitMore || !it->second.second.hasExpired()
                           || TWriteTurn::HolderMoving(name, links);
            }
            if (held.empty() || overall.hasExpired())
                break;
            // A holder that ends lets go of the lock that names him before the turn itself: seen
            // between the two, he neither runs nor is known, and the turn is free a moment
            // later. The tries go on for that moment before the end gives up.
            if (waitMore)
                letGo.reset();
            else if (!letGo)
                letGo = QDeadlineTimer(kLetGoMs);
            else if (letGo->hasExpired())
                break;
            QThread::msleep(static_cast<unsigned long>(
                std::clamp<qint64>(overall.remainingTime(), 0, pauseMs)));
        }
        const QMutexLocker locker(&g_waitingLock);
        return m_files.empty();
    }

    void Drop(const QString& fileName)
    {
        const QMutexLocker writing(&g_writingLock);
        const QMutexLocker lists(&g_waitingLock);
        if (fileName.isEmpty())
            m_files.clear();
        else
            m_files.erase(fileName);
    }

private:
    struct TFile {
        // Shared with the objects made from the file meanwhile, which read from it.
        std::shared_ptr<TIniChanges> changes = std::make_shared<TIniChanges>();
        // A file written anywhere without following a link is written so by all.
        TLinkPolicy links = TLinkPolicy::Follow;
        // Where it was found, by links: every try goes there.
        std::unique_ptr<TInFolder> found;
        // Writes of it follow links no further than other allows from now on. The folder kept
        // stays (both rules walk the folders alike): what the stricter rule judges is only a
        // link under the file's own name, which the first walk followed (WriteChanges).
        void Tighten(TLinkPolicy other)
        {
            if (other == TLinkPolicy::Refuse)
                links = other;
        }
        QString reason;
        bool busy = true;  // the turn was held; else the write failed for reason
        bool told = false; // that failure was told
    };
    using TFiles = std::map<QString, TFile>;

    // Writes changes (each set after the ones before) into the file as it is then, without
    // waiting for its turn; one that cannot be read is not written over with the changes alone.
    static TOutcome WriteChanges(const QString& fileName, TFile& file,
                                 std::initializer_list<const TIniChanges*> changes,
                                 QString* reason)
    {
        // A folder removed since (a project moved or deleted) keeps nothing to go into: the file
        // is found anew, as a first write finds it.
        struct stat folder {};
        if (file.found && ::fstat(file.found->folder, &folder) == 0 && folder.st_nlink == 0)
            file.found.reset();
        if (file.found && file.found->linked && file.links == TLinkPolicy::Refuse) {
            *reason = SymbolicLinkText();
            return TOutcome::Failed;
        }
        return WriteIn(file.found, fileName, file.links, 0, reason,
                       [&](const QByteArray& current, bool mergeable) {
                           std::optional<QByteArray> bytes;
                           if (!mergeable)
                               return bytes;
                           TIniFile::Data disk;
                           disk.Parse(FromCp1252(current));
                           for (const TIniChanges* set : changes)
                               disk.Apply(*set);
                           disk.ForgetChanges(true); // as the file then holds it
                           bytes = disk.Bytes();
                           RememberParsed(fileName, *bytes, disk.sections);
                           return bytes;
                       });
    }

    // One try of a file's waiting writes, without waiting for the turn (g_writingLock held); a
    // file written is no longer waiting.
    TOutcome Try(TFiles::iterator it)
    {
        TFile& file = it->second;
        QString reason;
        const TOutcome outcome = WriteChanges(it->first, file, {file.changes.get()}, &reason);
        const QMutexLocker lists(&g_waitingLock);
        if (outcome == TOutcome::Written) {
            m_files.erase(it);
            return outcome;
        }
        if (outcome == TOutcome::Waiting)
            file.told = false;
        file.reason = reason;
        file.busy = outcome == TOutcome::Waiting;
        return outcome;
    }

    // The event loop tries the files whose turn was held again after kRetryMs (g_waitingLock held).
    void PlanRetry()
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (m_retryPlanned || !app)
            return;
        m_retryPlanned = true;
        const auto plan = [] {
            QTimer::singleShot(TIniFile::kRetryMs, QCoreApplication::instance(),
                               [] { Get().Retry(); });
        };
        if (QThread::currentThread() == app->thread())
            plan();
        else
            QMetaObject::invokeMethod(app, plan, Qt::QueuedConnection);
    }
    // A write that fails once its turn came is told, once, as a failed write is.
    void Retry()
    {
        QStringList failures;
        {
            const QMutexLocker writing(&g_writingLock);
            {
                const QMutexLocker lists(&g_waitingLock);
                m_retryPlanned = false;
            }
            bool held = false;
            for (auto it = m_files.begin(); it != m_files.end();) {
                const auto next = std::next(it);
                if (it->second.busy) {
                    const QString name = it->first;
                    const TOutcome outcome = Try(it);
                    held = held || outcome == TOutcome::Waiting;
                    const QMutexLocker lists(&g_waitingLock);
                    if (outcome == TOutcome::Failed && !m_files[name].told) {
                        m_files[name].told = true;
                        failures << CannotWriteText(name, m_files[name].reason);
                    }
                }
                it = next;
            }
            const QMutexLocker lists(&g_waitingLock);
            if (held)
                PlanRetry();
        }
        for (const QString& failure : failures)
            MessageDlg(failure, mtError, mbOK);
    }

    TFiles m_files;
    bool m_retryPlanned = false;
};

TIniFile::TSave TIniFile::WriteFile(const QString& fileName, TLinkPolicy links, int waitMs,
                                    QString* reason, const TMerge& merge)
{
    // The file is found once, and its turn, its read and its write go through its open folder; a
    // link put under its name meanwhile is refused, never followed.
    std::unique_ptr<TInFolder> found;
    return WriteIn(found, fileName, links, waitMs, reason, merge);
}

TIniFile::TIniFile(const QString& fileName, TLinkPolicy links)
    : d(std::make_unique<Data>())
{
    d->links = links;
    d->fileName = fileName.isEmpty() ? QString() : ResolvePath(fileName);
    if (d->fileName.isEmpty())
        return;
    TInFolder file;
    QString why;
    struct stat seen {};
    // A refused link is not read either: its target's keys would go into the file written. A file
    // whose folder cannot be seen reads as empty, as a missing one.
    if (!OpenInFolder(d->fileName, links, &file, &why) && file.error != ENOENT && file.error != ENOTDIR
        && file.error != EACCES) {
        d->unreadable = why;
        d->lastError = why;
        return;
    }
    QByteArray bytes; // a missing file reads as empty
    if (file.folder >= 0 && file.Look(&seen)) {
        if (!ReadWholeFile(file, kMaxIniFileSize, &bytes, &d->lastError)) {
            d->unreadable = S_ISLNK(seen.st_mode) ? SymbolicLinkText() : QString(d->lastError).replace(u'\n', u' ');
            return;
        }
        d->SetBase(bytes);
        bool parsed = false;
        {
            const QMutexLocker lock(&g_parsedLock);
            const auto& files = ParsedFiles();
            if (auto it = files.find(d->fileName); it != files.end() && it->second.bytes == bytes) {
                d->sections = it->second.sections;
                parsed = true;
            }
        }
        if (!parsed) {
            d->Parse(FromCp1252(bytes));
            RememberParsed(d->fileName, bytes, d->sections);
        }
    }
    TWaitingWrites::Get().Hold(*d);
}

TIniFile::TIniFile() : d(std::make_unique<Data>())
{
    d->inMemory = true;
}

TIniFile TIniFile::InMemory()
{
    return TIniFile();
}

TIniFile::~TIniFile()
{
    if (d->modified && UpdateFile() == TSave::Failed)
        MessageDlg(d->lastError, mtError, mbOK);
}

QString TIniFile::FileName() const
{
    return d->fileName;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    return d->Value(section, key).value_or(def);
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    d->PullKey(section, key.trimmed());
    if (d->Put(section, key, Encode(value)))
        d->modified = true;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const std::optional<QString> text = d->Value(section, key);
    int value = 0;
    return text && ParseInteger(*text, &value) ? value : def;
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TIniFile::ReadFloat(const QString& section, const QString& key, double def) const
{
    const QString text = d->Value(section, key).value_or(QString()).trimmed().replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : def;
}

void TIniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    WriteString(section, key, FormatFloat(value, LocaleDecimalSeparator()));
}

bool TIniFile::SectionExists(const QString& section) const
{
    d->PullSection(section);
    return d->Find(section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return d->Value(section, key).has_value();
}

QStringList TIniFile::ReadSections() const
{
    d->PullAll();
    QStringList names;
    TFirstOfEachName seen;
    for (const TIniSection& s : d->sections.list) {
        if (s.hasHeader && !s.erased && seen.IsFirst(s.name))
            names.append(s.name);
    }
    return names;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    return d->EachKey(section, [](const TIniLine& line) { return line.key; });
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    return d->EachKey(section, [](const TIniLine& line) { return line.key + u'=' + Unquote(line.value); });
}

void TIniFile::EraseSection(const QString& section)
{
    d->PullSection(section);
    if (!d->Erase(section))
        return;
    d->erasedSections.insert(TName{section});
    d->modified = true;
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    d->PullKey(section, key);
    if (d->Delete(section, key))
        d->modified = true;
}

void TIniFile::PushToList(const QString& section, const QString& keyPrefix, int count,
                          const QString& value)
{
    d->PushOwn({TListPush::TKind::Head, section, keyPrefix, count, value});
}

void TIniFile::AddToList(const QString& section, const QString& keyPrefix, const QString& value)
{
    d->PushOwn({TListPush::TKind::Added, section, keyPrefix, 0, value});
}

TIniFile::TSave TIniFile::UpdateFile()
{
    if (!d->modified || d->inMemory) {
        d->modified = false;
        return TSave::Written;
    }
    auto fail = [&](const QString& reason) {
        d->lastError = CannotWriteText(d->fileName, reason);
        return TSave::Failed;
    };
    if (d->fileName.isEmpty())
        return fail(QString());
    if (d->unreadable)
        return fail(*d->unreadable);
    QString reason;
    const TSave outcome = TWaitingWrites::Get().Write(*d, &reason);
    if (outcome == TSave::Failed)
        return fail(reason);
    d->lastError.clear();
    // A write that waits: this object holds what the file will hold once it is made.
    if (outcome == TSave::Waiting) {
        d->ForgetChanges(true);
        d->lastError = CannotWriteText(d->fileName, reason);
    }
    d->modified = false;
    return outcome;
}

void TIniFile::DiscardChanges()
{
    d->ForgetChanges(false);
    d->modified = false;
}

bool TIniFile::Modified() const
{
    return d->modified;
}

QString TIniFile::LastError() const
{
    return d->lastError;
}

std::vector<TIniFile::TWaitingWrite> TIniFile::WaitingWrites()
{
    return TWaitingWrites::Get().List();
}

bool TIniFile::WriteWaiting(int stallMs)
{
    return TWaitingWrites::Get().WriteAll(stallMs);
}

void TIniFile::DropWaiting(const QString& fileName)
{
    TWaitingWrites::Get().Drop(fileName);
}

qint64 TIniFile::WorkDone()
{
    return t_work;
}
