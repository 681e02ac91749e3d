/*
 * Implements the list items and containers, together with the files and component streams that
 * hold them. Saving runs from the container through each item's SaveData into a writer, and
 * loading creates items with NewItem and hands each one the reader in LoadData. Changes travel the
 * other way: an item's Change reaches its owner's ItemChanged, which calls the event and then the
 * links unless an update or a load is in progress. The free functions read a container file's
 * index or a single item without building a container. Stored counts and offsets are checked
 * against the bytes present before they are used, and a mismatch raises EDamagedData.
 */
#include "widgets/Container.h"

#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/Filer.h"
#include "widgets/ComponentStream.h"
#include "widgets/Compression.h"
#include "widgets/WLXErrors.h"

#include <QBuffer>
#include <QFileInfo>

namespace {

// Both tables are indexed by TWLXContainerType, so their order must follow the enumeration and a
// new type needs an entry in each.
const char* const kSignatures[] = {"WLXIML30", "WLXBML30", "WLXWVL30", "WLXSLL30", "WLXGLL50",
                                   "WLXRTL50"};
const char* const kExtensions[] = {"iml", "bmp", "wav", "txt", "*", "rtf"};
// One length byte and eight characters; the count of a container file starts at this position.
constexpr int kSignatureSize = 9;

// Sets a component's loading flag for a scope.
class TLoadingScope {
public:
    // Keeps the earlier value instead of assuming false, so nested scopes work and an exception
    // also restores the flag.
    explicit TLoadingScope(TWLXCustomComponent& c) : m_c(c), m_was(c.Loading) { c.Loading = true; }
    ~TLoadingScope() { m_c.Loading = m_was; }

private:
    TWLXCustomComponent& m_c;
    bool m_was;
};

// Reads the whole file, with kMaxContainerFile as the limit, and turns the error text of
// ReadWholeFile into an EWLXError.
QByteArray ReadFileOrThrow(const QString& fileName)
{
    QByteArray bytes;
    QString error;
    if (!ReadWholeFile(fileName, kMaxContainerFile, &bytes, &error))
        throw EWLXError(error);
    return bytes;
}

// The type, count and offsets of a container file's bytes.
TWLXContainerType ReadIndex(const QByteArray& bytes, int* count, std::vector<int32_t>* offsets)
{
    *count = -1;
    // A file shorter than nine bytes gives a shorter array that matches no signature, so it ends
    // as ctUnknown with a count of -1.
    const QByteArray signature = bytes.left(kSignatureSize);
    int type = ctUnknown;
    for (int t = 0; t < int(ctUnknown); ++t)
        if (signature == ContainerSignature(t))
            type = t;
    if (type == ctUnknown)
        return ctUnknown;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(kSignatureSize);
    TReader reader(buffer);
    const int32_t n = reader.ReadRawInt32();
    // Every item takes at least its flag byte after the table.
    if (n < 0 || int64_t(n) * 5 > reader.BytesLeft())
        throw EDamagedData();
    *count = n;
    if (offsets) {
        offsets->clear();
        // The first byte after the offset table. With two items it is 9 + 4 + 8 = 21, so an offset
        // of 20 would point into the table and is refused, as is one at or past the end of the
        // bytes.
        const int64_t dataStart = kSignatureSize + 4 + int64_t(n) * 4;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t at = reader.ReadRawInt32();
            if (at < dataStart || at >= bytes.size())
                throw EDamagedData();
            offsets->push_back(at);
        }
    }
    return TWLXContainerType(type);
}

} // namespace

// ---- item -----------------------------------------------------------------------------------

uint8_t TWLXListItem::GetHeaderFlags() const
{
    // An empty description and an identifier of 0 count as absent and take no space beyond the
    // flag byte.
    uint8_t flags = 0;
    if (Compressed)
        flags |= kItemCompressed;
    if (!Description.isEmpty())
        flags |= kItemHasDescription;
    if (Ident != 0)
        flags |= kItemHasIdent;
    return flags;
}

void TWLXListItem::Assign(const TWLXListItem& source)
{
    Description = source.Description;
    Ident = source.Ident;
    Compressed = source.Compressed;
}

// The order is flags, description, identifier. ReadHeader depends on it, because the flag byte
// alone tells which fields follow.
void TWLXListItem::WriteHeader(TWriter& writer) const
{
    const uint8_t flags = GetHeaderFlags();
    writer.WriteRawByte(flags);
    if (flags & kItemHasDescription)
        TWLXComponentWriter::WriteShortName(writer, Description);
    if (flags & kItemHasIdent)
        writer.WriteRawInt32(Ident);
}

uint8_t TWLXListItem::ReadHeader(TReader& reader)
{
    const uint8_t flags = reader.ReadRawByte();
    // Fields whose bit is clear are reset, so an item that is loaded a second time keeps no
    // description or identifier from before.
    Compressed = flags & kItemCompressed;
    Description = (flags & kItemHasDescription) ? TWLXComponentReader::ReadShortName(reader)
                                                : QString();
    // Stored as Int32 but kept in 16 bits: a stored 65537 becomes 1.
    Ident = (flags & kItemHasIdent) ? uint16_t(reader.ReadRawInt32()) : 0;
    return flags;
}

void TWLXListItem::Change()
{
    TWLXCustomComponent::Change();
    // An item that no container owns yet has nobody further to tell.
    if (m_owner && !InUpdate())
        m_owner->ItemChanged(this);
}

void TWLXListItem::WriteComponent(TWLXComponentWriter& writer) const
{
    writer.BeginComponent(ClassName(), QString());
    WriteProperties(writer);
    writer.EndProperties();
    writer.EndComponent();
}

void TWLXListItem::WriteProperties(TWLXComponentWriter& writer) const
{
    writer.WriteBinary(QStringLiteral("Internal"), [this](TWriter& w) { SaveData(w); });
}

bool TWLXListItem::ReadProperty(const QString& name, TWLXComponentReader& reader)
{
    if (name != QLatin1String("Internal"))
        return false;
    // The binary value gets a buffer and reader of its own, so LoadData cannot run past this
    // property into the rest of the component stream.
    QBuffer buffer;
    buffer.setData(reader.ReadBinary(kMaxContainerFile));
    buffer.open(QIODevice::ReadOnly);
    TReader data(buffer);
    LoadData(data);
    return true;
}

// ---- container ------------------------------------------------------------------------------

TWLXCustomContainer::~TWLXCustomContainer()
{
    // Clients hear nothing more from a container that goes away.
    OnChange = nullptr;
    // This update is left open on purpose: ItemChanged returns early while the items are
    // destroyed, and m_items is cleared while the container is still whole.
    BeginUpdate();
    m_items.clear();
}

void TWLXCustomContainer::ItemChanged(TWLXListItem* item)
{
    if (InUpdate() || Loading)
        return;
    if (OnChange)
        OnChange(item);
    // The loop runs over a copy, so a client that adds or removes a link during Change does not
    // invalidate the iteration.
    const std::vector<TWLXChangeLink*> links = Links();
    for (TWLXChangeLink* link : links)
        link->Change();
}

int TWLXCustomContainer::AddItem(std::unique_ptr<TWLXListItem> item)
{
    if (!item)
        item = NewItem();
    item->m_owner = this;
    m_items.push_back(std::move(item));
    Change();
    return Count() - 1;
}

void TWLXCustomContainer::Clear()
{
    m_items.clear();
    Change();
}

void TWLXCustomContainer::AddItemsFrom(const TWLXCustomContainer& other)
{
    TWLXUpdateScope update(*this);
    for (const auto& source : other.m_items) {
        std::unique_ptr<TWLXListItem> item = NewItem();
        item->m_owner = this;
        item->Assign(*source);
        m_items.push_back(std::move(item));
    }
}

void TWLXCustomContainer::Assign(const TWLXCustomContainer& source)
{
    // Clearing the items below would empty the source as well if both were the same container.
    if (&source == this)
        return;
    if (source.ClassName() != ClassName())
        throw EInvalidOperation(Lang3Q("%1 kann nicht zu %2 zugewiesen werden",
                                       "Cannot assign a %1 to a %2",
                                       "Impossible d'affecter %1 à %2")
                                    .arg(source.ClassName(), ClassName()));
    TWLXUpdateScope update(*this);
    m_items.clear();
    DefaultCompressed = source.DefaultCompressed;
    AddItemsFrom(source);
}

void TWLXCustomContainer::SaveToStream(TWriter& writer, bool indexed) const
{
    // The offsets are device positions, not distances from the count. ReadIndex takes them as
    // positions in the file, so for a container file the signature has to start at position 0 of
    // the device.
    QIODevice& device = writer.Device();
    writer.WriteRawInt32(Count());
    // An empty container writes just its count in either form, which matches LoadFromStream
    // skipping a table only when n is above 0.
    if (!indexed || m_items.empty()) {
        for (const auto& item : m_items)
            item->SaveData(writer);
        return;
    }
    const qint64 tableAt = device.pos();
    // Zeros reserve the table, since the positions are known only after the items are written. In
    // a file with two items the table lies at 13 and the first item at 21.
    for (int i = 0; i < Count(); ++i)
        writer.WriteRawInt32(0);
    std::vector<qint64> positions;
    for (const auto& item : m_items) {
        positions.push_back(device.pos());
        item->SaveData(writer);
    }
    const qint64 end = device.pos();
    device.seek(tableAt);
    for (qint64 at : positions)
        writer.WriteRawInt32(int32_t(at));
    // Returns to the end so that whatever the caller writes next follows the items instead of
    // overwriting them.
    device.seek(end);
}

void TWLXCustomContainer::LoadFromStream(TReader& reader, bool indexed)
{
    TWLXUpdateScope update(*this);
    // The old items are gone before the count is read, so a damaged stream leaves the container
    // empty or partly filled, not as it was.
    m_items.clear();
    const int32_t n = reader.ReadRawInt32();
    // Every item takes at least its flag byte (and its offset when indexed).
    if (n < 0 || int64_t(n) * (indexed ? 5 : 1) > reader.BytesLeft())
        throw EDamagedData();
    // The offsets are read only to get past them, because the items follow one another in order.
    if (indexed && n > 0)
        reader.ReadBytes(int64_t(n) * 4);
    for (int32_t i = 0; i < n; ++i) {
        std::unique_ptr<TWLXListItem> item = NewItem();
        item->m_owner = this;
        // The reference stays valid after the move: the vector takes over the pointer while the
        // item itself stays where it is.
        TWLXListItem& added = *item;
        m_items.push_back(std::move(item));
        added.LoadData(reader);
    }
}

bool TWLXCustomContainer::SaveToFile(const QString& fileName, QString* error) const
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // The file is assembled in memory first, which gives the indexed save a device that can seek.
    TWriter writer(buffer, true);
    writer.WriteBuffer(ContainerSignature(m_type).constData(), kSignatureSize);
    SaveToStream(writer, true);
    return WriteWholeFile(fileName, buffer.data(), error);
}

void TWLXCustomContainer::WriteComponent(TWLXComponentWriter& writer) const
{
    writer.BeginComponent(ClassName(), Name);
    WriteProperties(writer);
    writer.EndProperties();
    for (const auto& item : m_items)
        item->WriteComponent(writer);
    writer.EndComponent();
}

void TWLXCustomContainer::ReadComponent(TWLXComponentReader& reader)
{
    QString className, name, property;
    reader.ReadComponentHeader(&className, &name);
    // The class is checked before anything is changed, so a foreign component leaves the
    // container's name and items alone.
    if (className != ClassName())
        throw EDamagedData();
    TWLXUpdateScope update(*this);
    // Declared after the update scope and therefore destroyed first: Loading is back to its
    // earlier value when the update ends.
    TLoadingScope loading(*this);
    Name = name;
    m_items.clear();
    reader.ReadProperties(*this);
    // A temporary item supplies the class name that the children are compared with.
    const QString itemClass = NewItem()->ClassName();
    while (!reader.AtListEnd()) {
        reader.ReadComponentHeader(&className, &name);
        std::unique_ptr<TWLXListItem> item = className == itemClass ? NewItem() : nullptr;
        if (item) {
            item->m_owner = this;
            reader.ReadProperties(*item);
        } else {
            // A foreign item's properties still have to be consumed, or the next header would be
            // read from the middle of them.
            while (reader.NextProperty(&property))
                reader.SkipValue();
        }
        while (!reader.AtListEnd())
            reader.SkipComponent();
        // Appended only when completely read, so an exception on the way discards the unfinished
        // item.
        if (item)
            m_items.push_back(std::move(item));
    }
}

void TWLXCustomContainer::WriteProperties(TWLXComponentWriter& writer) const
{
    if (DefaultCompressed)
        writer.WriteBoolean(QStringLiteral("DefaultCompressed"), true);
}

bool TWLXCustomContainer::ReadProperty(const QString& name, TWLXComponentReader& reader)
{
    if (name == QLatin1String("DefaultCompressed")) {
        DefaultCompressed = reader.ReadBoolean();
        return true;
    }
    return false;
}

// ---- container files ------------------------------------------------------------------------

QString ContainerFileExtension(int type, bool withDot)
{
    if (type < 0 || type >= int(ctUnknown))
        return QString();
    const QString ext = QString::fromLatin1(kExtensions[type]);
    return withDot ? QLatin1Char('.') + ext : ext;
}

QByteArray ContainerSignature(int type)
{
    if (type < 0 || type >= int(ctUnknown))
        return QByteArray();
    // The result has kSignatureSize bytes; SaveToFile writes exactly that many and ReadIndex
    // compares as many.
    return QByteArray(1, char(8)) + QByteArray(kSignatures[type]);
}

TWLXContainerType ReadContainerIndex(const QString& fileName, int* count,
                                     std::vector<int32_t>* offsets)
{
    return ReadIndex(ReadFileOrThrow(fileName), count, offsets);
}

bool LoadItemFromFile(const QString& fileName, TWLXContainerType expectedType,
                      const std::vector<int32_t>* offsets, TWLXListItem& item, int index)
{
    const QByteArray bytes = ReadFileOrThrow(fileName);
    // Declared outside the block because offsets may point to it until the item is found.
    std::vector<int32_t> own;
    if (!offsets) {
        int count = -1;
        if (ReadIndex(bytes, &count, &own) != expectedType)
            throw EWLXError(CannotOpenFileText(fileName));
        offsets = &own;
    }
    if (index < 0 || index >= int(offsets->size()))
        throw EDamagedData();
    // Offsets from the caller may belong to an earlier state of the file, so the position is
    // checked again against the bytes just read. The container type is not compared on this path.
    const int32_t at = (*offsets)[size_t(index)];
    if (at < 0 || at >= bytes.size())
        throw EDamagedData();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(at);
    TReader reader(buffer, true);
    item.LoadData(reader);
    return true;
}

bool ProbeLibrary(const QString& fileName)
{
    // Pictures kept in a library's resources are not read here, so the library is not loaded
    // either: loading runs its code, and the name came from a file.
    return QFileInfo(fileName).isFile();
}
