// The widget library's stored formats: the first byte chooses the reader, the rest is its
// input. 0 a compressed block stream; 1 a container file of any type; 2 a component stream of
// each list; 3 a bitmap file image; 4 the item data of each kind of item; 5 a buffer stream;
// 6 a scrambled setting value.

#include "FuzzSupport.h"

#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "widgets/BmpFile.h"
#include "widgets/ComponentStream.h"
#include "widgets/Compression.h"
#include "widgets/Buffer.h"
#include "widgets/GlobalContainer.h"
#include "widgets/TextCoding.h"

#include <QBuffer>

#include <exception>

namespace {

// Reached() is called on one of these only after a read has ended without an exception, or, for
// the scrambled value, with a result that tests true.
TFuzzReader compressed("compressed blocks");
TFuzzReader containers("items of container files");
TFuzzReader components("component streams");
TFuzzReader bitmaps("bitmap files");
TFuzzReader items("item data");
TFuzzReader buffers("buffer streams");
TFuzzReader scrambled("scrambled setting values");

// Runs read over a fresh buffer of the bytes, so several calls with the same input each start at
// its first byte. The result is true only when read returns normally; a std::exception gives
// false, and anything else thrown passes through to the caller.
template <class F>
bool Read(const QByteArray& bytes, F&& read)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer, true);
    try {
        read(reader);
    } catch (const std::exception&) {
        return false;  // refused with an error: what the input should get
    }
    return true;
}

// Reads the index first, which yields the type, the item count and the offsets, then loads the
// items one by one. A bad index ends the whole file, while a bad item is skipped and the next one
// is still tried.
void ReadContainerFile(const QString& name)
{
    int count = 0;
    std::vector<int32_t> offsets;
    TWLXContainerType type = ctUnknown;
    try {
        type = ReadContainerIndex(name, &count, &offsets);
    } catch (const std::exception&) {
        return;
    }
    TWLXImageList images;
    TWLXBitmapList bitmaps;
    TWLXStringList strings;
    TWLXWaveList waves;
    // The container type is the index into this array, so the order must follow the numeric values
    // of the enum: waves stand before strings here, unlike in the declarations above.
    TWLXCustomContainer* lists[] = {&images, &bitmaps, &waves, &strings};
    if (type > ctStringList)
        return;
    TWLXCustomContainer& list = *lists[type];
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<TWLXListItem> item = list.NewItem();
        try {
            LoadItemFromFile(name, type, &offsets, *item, i);
            containers.Reached();
        } catch (const std::exception&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TScopedMessageResponder& boxes = FuzzSetUp();
    // The choice below needs one byte, and size - 1 would wrap around for an empty input.
    if (size < 1)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // Every byte value picks a case through the remainder: 9 gives 2, the component streams.
    switch (data[0] % 7) {
    case 0:
        if (Read(input, [](TReader& r) { ReadCompressed(r, kMaxItemData); }))
            compressed.Reached();
        break;
    case 1:
        ReadContainerFile(WriteFuzzInput(data + 1, size - 1, ".iml"));
        break;
    case 2: {
        TWLXImageList images;
        TWLXBitmapList bitmaps;
        TWLXStringList strings;
        TWLXWaveList waves;
        // Each list reads the same input from its start, and a refusal by one does not keep the
        // others from trying.
        for (TWLXCustomContainer* list : std::initializer_list<TWLXCustomContainer*>{&images, &bitmaps, &strings, &waves})
            if (Read(input, [list](TReader& r) {
                    TWLXComponentReader reader(r);
                    list->ReadComponent(reader);
                }))
                components.Reached();
        break;
    }
    case 3:
        // The reader goes unused because the image is parsed from the whole byte array; Read
        // serves here to turn an exception into false.
        if (Read(input, [&](TReader&) { ReadBitmapFileImage(input); }))
            bitmaps.Reached();
        break;
    case 4: {
        TWLXImageListItem image;
        TWLXBitmapListItem bitmap;
        TWLXStringListItem strings;
        TWLXWaveListItem wave;
        for (TWLXListItem* item : std::initializer_list<TWLXListItem*>{&image, &bitmap, &strings, &wave})
            if (Read(input, [item](TReader& r) { item->LoadData(r); }))
                items.Reached();
        break;
    }
    case 5: {
        TWLXDynLIFOBuffer buffer;
        buffer.MaxCount = 4;
        if (Read(input, [&](TReader& r) { buffer.LoadFromStream(r); }))
            buffers.Reached();
        break;
    }
    case 6:
        if (TextDecode(input))
            scrambled.Reached();
        break;
    }
    // The responder is held by reference and outlasts this call, so it is emptied before the next
    // input.
    boxes.Clear();
    return 0;
}
