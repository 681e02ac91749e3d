// Bitmap, string and wave lists, the wave object and the global container.

#include "StreamData.h"
#include "platform/Context.h"
#include "platform/DynamicLibrary.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "platform/Picture.h"
#include "platform/PictureStore.h"
#include "widgets/BmpFile.h"
#include "widgets/ComponentStream.h"
#include "widgets/Compression.h"
#include "widgets/GlobalContainer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// A wave file image: RIFF header, "fmt " chunk of 16 bytes (PCM, mono, 8000 Hz), 4 samples.
QByteArray WaveFile(const char* firstChunk = "fmt ")
{
    QByteArray out("RIFF");
    // The RIFF size counts what follows it, low byte first: 0x28 = 40 = 4 for "WAVE", 24 for the
    // format chunk and 12 for the data chunk. The explicit length is needed because a plain
    // literal would end at its first zero byte.
    out += QByteArray("\x28\0\0\0", 4);
    out += "WAVE";
    out += firstChunk;
    // The chunk size 16, then format 1 (PCM), 1 channel, 0x1f40 = 8000 samples per second, 8000
    // bytes per second, 1 byte per block and 8 bits per sample.
    out += QByteArray("\x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0", 20);
    out += "data";
    out += QByteArray("\x04\0\0\0\x80\x90\xa0\xb0", 8);
    return out;
}

// Pins the stored form of the list items to the byte. Expected is a header byte, then a 32-bit
// length and the data if there are any. An empty item writes no length at all.
TEST(ListsTest, ItemDataIsByteExact)
{
    TWLXStringListItem lines;
    lines.Items = {QStringLiteral("a"), QStringLiteral("bb"), QStringLiteral("ccc")};
    // Each line ends with CR LF, the last one too, so the data take 3 + 4 + 5 = 12 bytes, the 0c
    // in the length.
    EXPECT_EQ(BytesOf([&](TWriter& w) { lines.SaveData(w); }).toHex(' '),
              QByteArray("08 0c 00 00 00 61 0d 0a 62 62 0d 0a 63 63 63 0d 0a"));

    TWLXBitmapListItem emptyBitmap;
    emptyBitmap.PixelFormat = TWLXSavePixelFormat::spf4bit;
    // The chosen pixel format is kept in the header byte even when there is no picture.
    EXPECT_EQ(BytesOf([&](TWriter& w) { emptyBitmap.SaveData(w); }).toHex(' '), QByteArray("20"));
    TWLXWaveListItem emptyWave;
    emptyWave.Ident = 3;
    // An identifier other than zero follows the header as 32 bits, low byte first.
    EXPECT_EQ(BytesOf([&](TWriter& w) { emptyWave.SaveData(w); }).toHex(' '),
              QByteArray("04 03 00 00 00"));

    TWLXBitmapListItem bitmap;
    bitmap.SetBitmap(SolidImage(2, 1, qRgb(0x10, 0x20, 0x30)));
    bitmap.PixelFormat = TWLXSavePixelFormat::spfMono;
    const QByteArray bytes = BytesOf([&](TWriter& w) { bitmap.SaveData(w); });
    // The header bit 0x08 stands for data that follow, as in the string item above; the 0x10 comes
    // from the mono format.
    EXPECT_EQ(uint8_t(bytes[0]), 0x18);
    // Skips the header byte and the 4 length bytes. What is left must be a complete bitmap file
    // image.
    EXPECT_EQ(bytes.mid(5), BitmapFileImage(bitmap.Bitmap(), 2));
}

// Writes each kind of item and reads it into a new one. The texts hold non-ASCII letters and an
// empty line in the middle, which must survive the joining with line ends. Two of the items are
// stored compressed.
TEST(ListsTest, ItemsRoundTrip)
{
    TWLXStringListItem lines;
    lines.Items = {QStringLiteral("Grüße"), QString(), QStringLiteral("end")};
    lines.Compressed = true;
    TWLXWaveListItem wave;
    wave.Wave.SetData(WaveFile());
    wave.Description = QStringLiteral("beep");
    TWLXBitmapListItem bitmap;
    bitmap.SetBitmap(SolidImage(3, 2, qRgb(1, 2, 3)));
    bitmap.PixelFormat = TWLXSavePixelFormat::spf8bit;
    bitmap.Compressed = true;

    TWLXStringListItem lines2;
    ReadBytes(BytesOf([&](TWriter& w) { lines.SaveData(w); }), [&](TReader& r) { lines2.LoadData(r); });
    EXPECT_EQ(lines2.Items, lines.Items);
    TWLXWaveListItem wave2;
    ReadBytes(BytesOf([&](TWriter& w) { wave.SaveData(w); }), [&](TReader& r) { wave2.LoadData(r); });
    EXPECT_EQ(wave2.Wave.Data(), WaveFile());
    EXPECT_EQ(wave2.Description, QStringLiteral("beep"));
    TWLXBitmapListItem bitmap2;
    ReadBytes(BytesOf([&](TWriter& w) { bitmap.SaveData(w); }), [&](TReader& r) { bitmap2.LoadData(r); });
    EXPECT_EQ(bitmap2.PixelFormat, TWLXSavePixelFormat::spf8bit);
    // The last pixel of the 3 x 2 picture, so the whole picture has to arrive.
    EXPECT_EQ(bitmap2.Bitmap().pixel(2, 1), qRgb(1, 2, 3));

    // A header without data empties what the item held.
    ReadBytes(QByteArray(1, '\0'), [&](TReader& r) { lines2.LoadData(r); });
    ReadBytes(QByteArray(1, '\0'), [&](TReader& r) { wave2.LoadData(r); });
    ReadBytes(QByteArray(1, '\0'), [&](TReader& r) { bitmap2.LoadData(r); });
    EXPECT_TRUE(lines2.IsEmpty());
    EXPECT_TRUE(wave2.IsEmpty());
    EXPECT_TRUE(bitmap2.IsEmpty());
}

// Each list item acts as one image list. Item 0 has a picture, item 1 has none and item 2 does not
// exist. The last two count 0 images, and queries beyond the list return 0 or white instead of
// failing.
TEST(ListsTest, BitmapListAsImageList)
{
    TWLXBitmapList list;
    list.AddItem();
    static_cast<TWLXBitmapListItem*>(list.Items(0))->SetBitmap(SolidImage(5, 4, qRgb(0, 0, 255)));
    list.AddItem();
    EXPECT_EQ(list.ImageCount(0), 1);
    EXPECT_EQ(list.ImageCount(1), 0);
    EXPECT_EQ(list.ImageCount(2), 0);
    // The second index is not held against the image count: 17 is accepted though the item has one
    // image. What counts is that the item has a picture.
    EXPECT_TRUE(list.IsValidIndex(0, 17));
    EXPECT_FALSE(list.IsValidIndex(1, 0));
    // The last argument picks the direction: 0 for the width, 1 for the height.
    EXPECT_EQ(list.GetImageSize(0, 0), 5);
    EXPECT_EQ(list.GetImageSize(0, 1), 4);
    EXPECT_EQ(list.GetImageSize(5, 1), 0);
    EXPECT_EQ(list.GetImageRect(0, 9), (TWLXRect{0, 0, 5, 4}));
    // Colours come back with blue in the high byte, so pure blue reads 0xFF0000.
    EXPECT_EQ(list.GetTransparentColor(0, 0), 0xFF0000);
    EXPECT_EQ(list.GetTransparentColor(4, 0), 0xFFFFFF);
    // x = 6 lies outside the 5 pixel wide picture, and white is returned for it.
    EXPECT_EQ(list.GetPixel({6, 0}, 0, 0), 0xFFFFFF);
    EXPECT_FALSE(list.IsMasked(0));
}

TEST(ListsTest, BitmapListLoadsPicturesByItsSource)
{
    QTemporaryDir dir;
    // Source 1: item number Ident of a container file.
    TWLXBitmapList stored;
    // Item 0 is red and item 1 green. The case with identifier 1 expects green, so identifiers
    // count from zero.
    for (QRgb c : {qRgb(255, 0, 0), qRgb(0, 255, 0)}) {
        stored.AddItem();
        static_cast<TWLXBitmapListItem*>(stored.Items(stored.Count() - 1))->SetBitmap(SolidImage(2, 2, c));
    }
    ASSERT_TRUE(stored.SaveToFile(dir.filePath(QStringLiteral("pics.bmp"))));
    // Source 4: single files named by the list's file name and the identifier.
    ASSERT_TRUE(SolidImage(3, 3, qRgb(9, 8, 7)).save(dir.filePath(QStringLiteral("pic12.bmp")), "BMP"));
    // Source 3 names a library: it is there, and it is not loaded (its code would run).
    QFile library(dir.filePath(QStringLiteral("lib.so")));
    // The file must exist, so that a missing file cannot be the reason why nothing is loaded from
    // it.
    ASSERT_TRUE(library.open(QIODevice::WriteOnly));
    library.close();
    int loaded = 0;
    // Counts the attempts to load a library; the test expects none.
    SetLibraryLoader([&](const QString&, QString*) {
        ++loaded;
        return std::unique_ptr<TDynamicLibrary>();
    });
    int asked = 0;
    // Knows only identifier 5 and counts how often it is asked.
    SetBitmapResourceLoader([&](int ident) {
        ++asked;
        return ident == 5 ? SolidImage(1, 1, qRgb(1, 1, 1)) : QImage();
    });
    // One way to find a picture. A size of 0 x 0 means that no picture is expected. For source 4
    // the name picture.x with identifier 12 leads to pic12.bmp in the same directory.
    struct Case {
        uint8_t source;
        QString fileName;
        uint16_t ident;
        QSize size;
        QRgb pixel;
    } cases[] = {
        {1, dir.filePath(QStringLiteral("pics.bmp")), 1, {2, 2}, qRgb(0, 255, 0)},
        {2, QString(), 5, {1, 1}, qRgb(1, 1, 1)},
        {4, dir.filePath(QStringLiteral("picture.x")), 12, {3, 3}, qRgb(9, 8, 7)},
        {3, dir.filePath(QStringLiteral("lib.so")), 1, {0, 0}, 0},
        {0, QString(), 1, {0, 0}, 0},
    };
    for (const Case& c : cases) {
        TWLXBitmapList list;
        list.Source = c.source;
        list.FilePrefix = TWLXPathPrefix::ppFixed;
        list.FileName = c.fileName;
        list.AddItem();
        list.Items(0)->Ident = c.ident;
        int changes = 0;
        // Attached after the list is set up, so that only changes caused by fetching the picture
        // are counted.
        list.OnChange = [&](void*) { ++changes; };
        QImage picture;
        // For a single file this call only starts the decoding. The second call, after the wait,
        // gets the picture.
        list.GetBitmap(0, 0, &picture);
        // A single file is decoded away from the window: the list changes when it comes.
        PictureStore().WaitForDecodes();
        list.GetBitmap(0, 0, &picture);
        EXPECT_EQ(picture.size(), c.size) << int(c.source);
        // A null image has no pixels to read; for those cases the size check is enough.
        if (!picture.isNull()) {
            EXPECT_EQ(picture.pixel(0, 0), c.pixel) << int(c.source);
        }
        // Only source 4 decodes in the background, so only there does the list report a change
        // after the request.
        EXPECT_EQ(changes, c.source == 4 ? 1 : 0) << int(c.source);
    }
    // The case with source 2 asks for its picture twice, but the loader is called once: the list
    // keeps what it got.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(loaded, 0);
    // Both loaders are global and refer to local variables of this test, so they must not outlive
    // it.
    SetBitmapResourceLoader(nullptr);
    SetLibraryLoader({});
}

// A picture file of the list that is not shown says which and why, once however often the
// picture is asked for.
TEST(ListsTest, ABitmapListsPictureFileThatIsNotShownIsToldOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pic13.bmp"));
    // PNG data under a .bmp name: the file is found, but its content is not in one of the accepted
    // formats.
    ASSERT_TRUE(SolidImage(3, 3, qRgb(9, 8, 7)).save(file, "PNG"));
    // Selects the language of the message text compared below. The setting is shared, so it goes
    // back to 0 at the end.
    Ctx().CurrentLanguage = 1;
    // Collects the message requests, which the checks below read.
    TScopedMessageResponder boxes;
    TWLXBitmapList list;
    list.Source = 4;
    list.FilePrefix = TWLXPathPrefix::ppFixed;
    list.FileName = dir.filePath(QStringLiteral("picture.x"));
    list.AddItem();
    list.Items(0)->Ident = 13;
    QImage picture;
    // Waiting after each request lets the failure become known before the next one, so the later
    // requests meet a file that has already failed.
    for (int k = 0; k < 3; ++k) {
        list.GetBitmap(0, 0, &picture);
        PictureStore().WaitForDecodes();
    }
    // Runs events still pending before counting, so that a late second message would be noticed.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(picture.isNull());
    // Fatal, because front() must not be called on an empty list.
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests().front().text.toStdString(),
              PictureNotShownText(QDir::toNativeSeparators(file),
                                  QStringLiteral("PNG is not among the picture formats: BMP, GIF, JPEG"))
                  .toStdString());
    Ctx().CurrentLanguage = 0;
}

// Compares the stream of a whole list byte for byte and reads it back into a second list.
TEST(ListsTest, ListsInComponentStreams)
{
    TWLXStringList list;
    list.Name = QStringLiteral("Texts");
    list.AddItem();
    list.Item(0)->Items = {QStringLiteral("x")};
    const QByteArray stream = BytesOf([&](TWriter& w) {
        TWLXComponentWriter writer(w);
        list.WriteComponent(writer);
    });
    // Names carry a length byte: 0x0e = 14 for the class, 5 for "Texts", 0x12 = 18 for the item
    // class, whose own name is empty. The zero after "Texts" ends the list's properties. The
    // item's data are a binary property of 8 bytes: the header, the length 3 and "x" with CR LF.
    // The three zeros at the end close the item's properties, the item's children and the list's
    // children.
    EXPECT_EQ(stream.toHex(' '),
              (QByteArray("\x0eTWLXStringList\x05Texts") + QByteArray(1, '\0') +
               "\x12TWLXStringListItem" + QByteArray(1, '\0') + "\x08Internal\x0a" +
               QByteArray("\x08\0\0\0\x08\x03\0\0\0x\r\n", 12) + QByteArray(3, '\0'))
                  .toHex(' '));
    TWLXStringList copy;
    ReadBytes(stream, [&](TReader& r) {
        TWLXComponentReader reader(r);
        copy.ReadComponent(reader);
    });
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy.Item(0)->Items, QStringList{QStringLiteral("x")});
}

// Global lists are recognised by their address, not by their type: another image list of the same
// class is not global and has no name. An unknown name gives a null pointer.
TEST(ListsTest, GlobalListNames)
{
    TWLXContainer& global = GlobalContainer();
    TWLXImageList mine;
    EXPECT_TRUE(IsGlobalList(&global.BitmapList));
    EXPECT_TRUE(IsGlobalList(&global.ImageList));
    EXPECT_FALSE(IsGlobalList(&mine));
    EXPECT_FALSE(IsGlobalList(nullptr));
    EXPECT_EQ(GlobalListName(&global.BitmapList), QStringLiteral("WLXBML30"));
    EXPECT_EQ(GlobalListName(&global.ImageList), QStringLiteral("WLXIML30"));
    EXPECT_TRUE(GlobalListName(&mine).isEmpty());
    EXPECT_EQ(GlobalListByName(QStringLiteral("WLXBML30")), &global.BitmapList);
    EXPECT_EQ(GlobalListByName(QStringLiteral("WLXIML30")), &global.ImageList);
    EXPECT_EQ(GlobalListByName(QStringLiteral("WLXSLL30")), nullptr);

    // While designing, another container's lists are copied into the global ones.
    TWLXContainer design;
    // Set before the item is added, because it is this mode that makes the change reach the global
    // container.
    design.DesignMode = true;
    design.StringList.AddItem();
    EXPECT_EQ(global.StringList.Count(), 1);
    // The global container lives on after the test, so the copied item is taken out again.
    global.StringList.Clear();
}

TEST(WaveTest, OnlyWaveDataIsTaken)
{
    TWLXWave wave;
    wave.SetData(WaveFile());
    const QByteArray listFirst = WaveFile("LIST");
    // 30 bytes end inside the format chunk: 12 for the RIFF header, 8 for the chunk header and
    // only 10 of its 16 bytes.
    const QByteArray shortHeader = WaveFile().left(30);
    for (const QByteArray& bad : {listFirst, shortHeader, QByteArray("RIFX")}) {
        EXPECT_THROW(ReadBytes(bad, [&](TReader& r) { wave.LoadFromStream(r); }), EInvalidWave);
        // A refused load must leave the wave as it was, so the old data are compared after every
        // failure.
        EXPECT_EQ(wave.Data(), WaveFile());
    }
    TWaveInfo info;
    ASSERT_TRUE(CheckWaveData(WaveFile(), &info));
    EXPECT_TRUE(info.Pcm);
    EXPECT_EQ(info.Channels, 1);
    EXPECT_EQ(info.SampleRate, 8000u);
    EXPECT_EQ(info.BlockAlign, 1);

    // An empty stream is no error, unlike a damaged one: it empties the wave.
    ReadBytes(QByteArray(), [&](TReader& r) { wave.LoadFromStream(r); });
    EXPECT_TRUE(wave.IsEmpty());
    // An empty wave is still written with its 32-bit length, which is then zero.
    EXPECT_EQ(BytesOf([&](TWriter& w) { wave.WriteData(w); }).toHex(' '), QByteArray("00 00 00 00"));

    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("x.wav"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(listFirst);
    file.close();
    // The message is checked too, which EXPECT_THROW does not allow; ADD_FAILURE reports a load
    // that does not throw. From a file, the error text names the path.
    try {
        wave.LoadFromFile(name);
        ADD_FAILURE();
    } catch (const EInvalidWave& e) {
        EXPECT_EQ(QString::fromStdString(e.what()),
                  QStringLiteral("TWLXWave: Datei %1 kann nicht geöffnet werden").arg(name));
    }
}

TEST(WaveTest, DataPropertyAndAssign)
{
    TWLXWave wave, copy;
    wave.SetData(WaveFile());
    const QByteArray data = BytesOf([&](TWriter& w) { wave.WriteData(w); });
    // The property form puts a 32-bit length, low byte first, in front of the data, here 48.
    EXPECT_EQ(qFromLittleEndian<int32_t>(data.constData()), WaveFile().size());
    ReadBytes(data, [&](TReader& r) { copy.ReadData(r); });
    EXPECT_EQ(copy.Data(), WaveFile());

    int changes = 0;
    // Attached after the data were read, so only Assign is counted. Assigning an empty wave must
    // clear the data and report exactly one change.
    copy.OnChange = [&](void*) { ++changes; };
    copy.Assign(TWLXWave());
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(changes, 1);
}

} // namespace
