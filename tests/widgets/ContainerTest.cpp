// Containers, their item headers, the container file and the component stream, shown with the
// image list, the simplest concrete container.

#include "StreamData.h"
#include "platform/Filer.h"
#include "widgets/ComponentStream.h"
#include "widgets/Compression.h"
#include "widgets/ImageList.h"
#include "widgets/WLXErrors.h"

#include <QBuffer>
#include <QtEndian>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An image list of two items: one image of red, then two of blue and green in 8 x 4.
void Fill(TWLXImageList& list)
{
    // AddItem without an argument makes a 16 x 16 item, the size of the red image.
    list.AddItem();
    auto* first = list.Item(0);
    const QImage red = SolidImage(16, 16, qRgb(255, 0, 0));
    first->Add(&red, nullptr);
    first->Description = QStringLiteral("first");
    auto second = std::make_unique<TWLXImageListItem>(8, 4);
    const QImage blue = SolidImage(8, 4, qRgb(0, 0, 255)), green = SolidImage(8, 4, qRgb(0, 255, 0));
    second->Add(&blue, nullptr);
    second->Add(&green, nullptr);
    // The two items differ in their header parts: the first has a description, this one an
    // identifier and the compressed flag.
    second->Ident = 7;
    second->Compressed = true;
    // The list takes ownership, so the item has to be filled before this call.
    list.AddItem(std::move(second));
}

TEST(ContainerTest, ItemHeaders)
{
    TWLXImageListItem item;
    item.Description = QStringLiteral("x");
    item.Ident = 7;
    const QByteArray header = BytesOf([&](TWriter& w) { item.WriteHeader(w); });
    // Flag byte 06 announces a description (2) and an identifier (4). The text follows with a
    // length byte, then the identifier as four bytes, low byte first.
    EXPECT_EQ(header.toHex(' '), QByteArray("06 01 78 07 00 00 00"));

    item.Description = QString(300, QLatin1Char('d'));
    item.Ident = 0;
    item.Compressed = true;
    const QByteArray longHeader = BytesOf([&](TWriter& w) { item.WriteHeader(w); });
    // 03 is compressed (1) plus description (2); the identifier 0 is left out. The length byte can
    // hold no more than 255, so the 300 characters are cut.
    EXPECT_EQ(longHeader.left(2).toHex(' '), QByteArray("03 ff"));
    EXPECT_EQ(longHeader.size(), 2 + 255);

    // Reading clears what the flags leave out.
    TWLXImageListItem read;
    read.Description = QStringLiteral("old");
    read.Ident = 9;
    // A flag byte of 0 is a complete header; the old description and identifier must not survive
    // it.
    ReadBytes(QByteArray(1, '\0'), [&](TReader& r) { EXPECT_EQ(read.ReadHeader(r), 0); });
    EXPECT_TRUE(read.Description.isEmpty());
    EXPECT_EQ(read.Ident, 0);
}

TEST(ContainerTest, StreamsWithAndWithoutIndex)
{
    TWLXImageList empty;
    // With no items the index is empty as well, which leaves just the count.
    EXPECT_EQ(BytesOf([&](TWriter& w) { empty.SaveToStream(w, true); }).toHex(' '),
              QByteArray("00 00 00 00"));

    TWLXImageList list;
    Fill(list);
    const QByteArray plain = BytesOf([&](TWriter& w) { list.SaveToStream(w, false); });
    const QByteArray indexed = BytesOf([&](TWriter& w) { list.SaveToStream(w, true); });
    // One 4-byte offset for each of the two items.
    EXPECT_EQ(indexed.size(), plain.size() + 8);
    // The offsets point at the items' flag bytes.
    const int32_t second = qFromLittleEndian<int32_t>(indexed.constData() + 8);
    // The first item follows the count and the index: 4 + 2 * 4 = 12, counted from the start of
    // the stream.
    EXPECT_EQ(qFromLittleEndian<int32_t>(indexed.constData() + 4), 12);
    EXPECT_EQ(uint8_t(indexed[second]), 0x05);  // compressed, identifier

    for (bool withIndex : {false, true}) {
        TWLXImageList copy;
        // The stream does not say whether it has an index; the reader must pass the same choice as
        // the writer.
        ReadBytes(withIndex ? indexed : plain, [&](TReader& r) { copy.LoadFromStream(r, withIndex); });
        ASSERT_EQ(copy.Count(), 2);
        EXPECT_EQ(copy.Item(0)->Description, QStringLiteral("first"));
        EXPECT_EQ(copy.ImageCount(1), 2);
        EXPECT_EQ(copy.Item(1)->Ident, 7);
        // The item number comes before the image number, so this is the green image of the second
        // item.
        EXPECT_EQ(copy.GetPixel({1, 1}, 1, 1), 0x00FF00);
    }
}

TEST(ContainerTest, AssignCopiesItemsAndRefusesOtherClasses)
{
    TWLXImageList source, target;
    Fill(source);
    source.DefaultCompressed = true;
    int changes = 0;
    target.OnChange = [&](void*) { ++changes; };
    target.AddItem();
    // Adding the item above may have reported changes too; from here on only Assign is counted.
    changes = 0;
    target.Assign(source);
    // The whole copy is reported once, not once per item.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(target.Count(), 2);
    EXPECT_TRUE(target.DefaultCompressed);
    // Colour numbers keep blue in the high byte, so pure blue reads as 0xFF0000.
    EXPECT_EQ(target.GetPixel({0, 0}, 1, 0), 0xFF0000);

    // Adds nothing but another class name, which is enough for Assign to refuse it.
    class TOtherList : public TWLXImageList {
    public:
        QString ClassName() const override { return QStringLiteral("TOtherList"); }
    } other;
    EXPECT_THROW(target.Assign(other), EInvalidOperation);
    // The refusal comes before the target is emptied, so its items are still there.
    EXPECT_EQ(target.Count(), 2);
}

TEST(ContainerTest, ItemChangesReachTheListsClients)
{
    TWLXImageList list;
    Fill(list);
    TWLXChangeLink link;
    int told = 0;
    link.OnChange = [&](void*) { ++told; };
    // Linked after Fill, so that the changes made while filling are not counted.
    list.AddLink(&link);
    const QImage white = SolidImage(16, 16, qRgb(255, 255, 255));
    // The item passes its change to the list, which tells its links; one replaced image gives one
    // call.
    list.Item(0)->Replace(0, &white, nullptr);
    EXPECT_EQ(told, 1);
}

TEST(ContainerTest, ContainerFiles)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("pictures.iml"));
    TWLXImageList list;
    Fill(list);
    ASSERT_TRUE(list.SaveToFile(name));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A length byte of 8, the characters WLXIML30, then the count of 2.
    EXPECT_EQ(bytes.left(13).toHex(' '), QByteArray("08 57 4c 58 49 4d 4c 33 30 02 00 00 00"));

    int count = 0;
    std::vector<int32_t> offsets;
    EXPECT_EQ(ReadContainerIndex(name, &count, &offsets), ctImageList);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(offsets.size(), 2u);
    // Offsets in a file count from its start: 9 bytes of signature, 4 of count and 8 of index put
    // the first item at 21.
    EXPECT_EQ(offsets[0], 9 + 4 + 8);

    TWLXImageListItem item;
    EXPECT_TRUE(LoadItemFromFile(name, ctImageList, nullptr, item, 1));
    EXPECT_EQ(item.Count(), 2);
    EXPECT_EQ(item.Width(), 8);
    try {
        // The file holds an image list, so asking for a bitmap list must fail. The exception is
        // caught by hand because its text is checked too.
        LoadItemFromFile(name, ctBitmapList, nullptr, item, 0);
        ADD_FAILURE();
    } catch (const EWLXError& e) {
        EXPECT_EQ(QString::fromStdString(e.what()),
                  QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(name));
    }

    // Unknown signatures and damaged indexes.
    auto write = [&](const QByteArray& data) {
        QFile f(name);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(data);
    };
    write(QByteArray("\x08WLXXXX30\x01\0\0\0\x0f\0\0\0", 17));
    offsets = {5};
    // An unknown signature is an answer and not an error: the type is ctUnknown and the count -1,
    // with no exception.
    EXPECT_EQ(ReadContainerIndex(name, &count, &offsets), ctUnknown);
    EXPECT_EQ(count, -1);
    // A count of 127 has no offsets behind it. With a count of 1 the index ends at 9 + 4 + 4 = 17,
    // so offset 2 points before the items and 255 beyond the 18 bytes of the file.
    const QByteArray damaged[] = {
        ContainerSignature(ctImageList) + QByteArray("\x7f\0\0\0", 4),           // count past the end
        ContainerSignature(ctImageList) + QByteArray("\x01\0\0\0\xff\0\0\0\x00", 9),  // offset past the end
        ContainerSignature(ctImageList) + QByteArray("\x01\0\0\0\x02\0\0\0\x00", 9),  // offset inside the index
    };
    for (const QByteArray& d : damaged) {
        write(d);
        EXPECT_THROW(ReadContainerIndex(name, &count, &offsets), EDamagedData);
    }
    EXPECT_THROW(ReadContainerIndex(dir.filePath(QStringLiteral("missing.iml")), &count, &offsets),
                 EWLXError);
}

TEST(ContainerTest, FileExtensions)
{
    // The position in this array is the type number passed to the function.
    const char* expected[] = {".iml", ".bmp", ".wav", ".txt", ".*", ".rtf"};
    for (int type = 0; type < 6; ++type)
        EXPECT_EQ(ContainerFileExtension(type, true), QString::fromLatin1(expected[type]));
    EXPECT_EQ(ContainerFileExtension(2, false), QStringLiteral("wav"));
    // Numbers outside the table, above or below it, give an empty text.
    EXPECT_TRUE(ContainerFileExtension(9, true).isEmpty());
    EXPECT_TRUE(ContainerFileExtension(-1, false).isEmpty());
}

TEST(ContainerTest, ComponentStreams)
{
    TWLXImageList list;
    list.Name = QStringLiteral("Pics");
    list.DefaultPixelFormat = TWLXSavePixelFormat::spf8bit;
    list.AddItem();
    const QByteArray stream = BytesOf([&](TWriter& w) {
        TWLXComponentWriter writer(w);
        writer.WriteSignature();
        list.WriteComponent(writer);
    });
    // Names are stored behind a length byte. 07 introduces an identifier value and 0a a binary one
    // with a 4-byte size, here 0x12 = 18 bytes. A zero ends each list of properties. The last
    // three zeros end the item's properties, the item's children and the list's children. "\x12"
    // stands apart from the D after it, which would otherwise be read as a further hex digit.
    const QByteArray expected =
        QByteArray("TPF0") + "\x0dTWLXImageList" + "\x04Pics" +
        "\x12" "DefaultPixelFormat" + "\x07\x07spf8bit" + QByteArray(1, '\0') +
        "\x11TWLXImageListItem" + QByteArray(1, '\0') +
        "\x08Internal" + "\x0a" + QByteArray("\x12\0\0\0", 4) +
        // Header, Height, Width, AllocBy, Masked, no images.
        QByteArray("\x00\x10\0\0\0\x10\0\0\0\x04\0\0\0\x00\0\0\0\0", 18) +
        QByteArray(3, '\0');
    EXPECT_EQ(stream.toHex(' '), expected.toHex(' '));

    // Read back, with a property and a child of unknown kinds passed over.
    TWLXImageList copy;
    ReadBytes(stream, [&](TReader& r) {
        TWLXComponentReader reader(r);
        reader.ReadSignature();
        copy.ReadComponent(reader);
    });
    EXPECT_EQ(copy.Name, QStringLiteral("Pics"));
    EXPECT_EQ(copy.DefaultPixelFormat, TWLXSavePixelFormat::spf8bit);
    EXPECT_EQ(copy.Count(), 1);

    QByteArray extra = stream;
    // Finds the length byte of the child's class name; the byte before it is the zero that ends
    // the list's own properties.
    const int childAt = int(stream.indexOf("\x11TWLXImageListItem"));
    // Placed before that zero, Tag becomes one more property, with the small integer 5 as its
    // value.
    extra.insert(childAt - 1, QByteArray("\x03" "Tag" "\x02\x05", 6));
    // Goes before the final zero and so becomes a second child: a class name, then three zeros for
    // an empty name, no properties and no children.
    extra.insert(extra.size() - 1, QByteArray("\x06TOther\x00\x00\x00", 10));
    TWLXImageList tolerant;
    ReadBytes(extra, [&](TReader& r) {
        TWLXComponentReader reader(r);
        reader.ReadSignature();
        tolerant.ReadComponent(reader);
    });
    EXPECT_EQ(tolerant.Count(), 1);

    // Starts at 4 so that the signature is whole and the failure comes from ReadComponent. Steps
    // of 7 make the cuts fall inside names, values and binary data.
    for (int cut = 4; cut < stream.size(); cut += 7) {
        TWLXImageList cutShort;
        ReadBytes(stream.left(cut), [&](TReader& r) {
            TWLXComponentReader reader(r);
            reader.ReadSignature();
            EXPECT_THROW(cutShort.ReadComponent(reader), EFilerError) << cut;
        });
    }
}

} // namespace
