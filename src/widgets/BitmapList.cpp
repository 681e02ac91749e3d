/*
 * Keeps a list of single pictures that can be fetched on demand, and draws, measures, streams and
 * copies them. The list's queries and drawing calls go through Picture, which asks the item for
 * its bitmap; an item that is still empty then loads it as the list's Source, FilePrefix and
 * FileName say. A single file may arrive later through a callback, which stores the picture and
 * reports a change so that it is drawn then. The drawing itself is left to the bitmap functions,
 * with the whole picture as source.
 */
#include "widgets/BitmapList.h"

#include "platform/Filer.h"
#include "platform/NotShownNotice.h"
#include "platform/Picture.h"
#include "platform/PictureStore.h"
#include "widgets/Bitmaps.h"
#include "widgets/BmpFile.h"
#include "widgets/ComponentStream.h"
#include "widgets/Compression.h"
#include "widgets/WLXBase.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A static inside the function is built on first use, so a loader can be installed even while
// other statics are still being initialised.
std::function<QImage(int)>& ResourceLoader()
{
    static std::function<QImage(int)> loader;
    return loader;
}

// Indexed by the numeric value of TWLXPathPrefix when writing and cast back from the index when
// reading, so the order must follow the enum.
const char* const kPrefixNames[] = {"ppWindows", "ppSystem", "ppProgram", "ppFixed"};

// The single picture file of an item: the folder, the first three characters of the list's
// file name, the identifier and ".bmp".
QString NumberedFile(const QString& folder, const QString& fileName, int ident)
{
    // With folder "pics", file name "images.dat" and identifier 12 the result is "pics/ima12.bmp".
    // An empty folder gets no slash, which would otherwise point to the root.
    const QString base = folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder
                                                                                : folder + QLatin1Char('/');
    return base + QFileInfo(fileName).fileName().left(3) + QString::number(ident) +
           QStringLiteral(".bmp");
}

} // namespace

void SetBitmapResourceLoader(std::function<QImage(int ident)> loader)
{
    ResourceLoader() = std::move(loader);
}

// ---- item -----------------------------------------------------------------------------------

void TWLXBitmapListItem::SetBitmap(const QImage& bitmap)
{
    m_bitmap = bitmap;
    Change();
}

const QImage& TWLXBitmapListItem::GetBitmap()
{
    // A load that brings nothing leaves the item empty, so the next call tries again.
    if (m_bitmap.isNull())
        LoadFromSource();
    return m_bitmap;
}

void TWLXBitmapListItem::LoadFromSource()
{
    // Without an owner there is no Source to load by, Source 0 means nothing is fetched on demand,
    // and while the list is loading its settings may not have been read yet.
    TWLXCustomContainer* list = Owner();
    if (!list || list->Loading || list->Source == 0)
        return;
    // Loading on demand is no change the clients need to hear of.
    BeginUpdate();
    // For ppFixed the folder is the one in FileName itself, not one given by PrefixFolder.
    const QString fixedFolder = QFileInfo(list->FileName).path() + QLatin1Char('/');
    const bool fixed = list->FilePrefix == TWLXPathPrefix::ppFixed;
    try {
        switch (list->Source) {
        case 1: {
            // The stored item is read into a temporary one and only its picture is taken over, so
            // this item keeps its own identifier and PixelFormat.
            TWLXBitmapListItem stored;
            LoadItemFromFile(PrefixFolder(list->FilePrefix, true) + list->FileName, ctBitmapList,
                             nullptr, stored, Ident);
            m_bitmap = stored.m_bitmap;
            break;
        }
        case 2:
            if (ResourceLoader())
                m_bitmap = ResourceLoader()(Ident);
            break;
        case 3:
            if (fixed || list->FilePrefix == TWLXPathPrefix::ppProgram)
                ProbeLibrary(NumberedFile(fixed ? fixedFolder : PrefixFolder(list->FilePrefix, false),
                                          list->FileName, Ident));
            else
                ProbeLibrary(list->FileName);
            break;
        case 4: {
            const QString file =
                NumberedFile(fixed ? fixedFolder : PrefixFolder(list->FilePrefix, false), list->FileName, Ident);
            TakeFilePicture(file);
            break;
        }
        default:
            break;
        }
    } catch (const std::exception&) {
        // A picture that cannot be found stays empty.
    }
    // Exceptions derived from std::exception end in the catch above, so this still closes the
    // BeginUpdate after a failed load.
    EndUpdate(false);
}

bool TWLXBitmapListItem::TakeFilePicture(const QString& file)
{
    // Decoded away from the window: until it comes the item is empty, and when it comes the
    // item changes, so that the controls showing it repaint.
    const TFilePicture found = PictureStore().Find(file, &m_asking, [this, file] {
        // Runs when the store has news of the file. A picture set in the meantime wins; otherwise
        // the second call finds the decoded picture and takes it. Change is called only here,
        // because a picture found at once goes straight back to whoever asked.
        if (m_bitmap.isNull() && TakeFilePicture(file))
            Change();
    });
    if (found.State == TPictureState::Shown) {
        // At 32 bits, as the list's pictures are made and saved.
        m_bitmap = found.Picture.convertToFormat(found.Picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                                  : QImage::Format_RGB32);
        return true;
    }
    // A picture file that is not shown says which and why, once.
    if (found.State == TPictureState::NotShown) {
        const QString text = PictureNotShownText(QDir::toNativeSeparators(file), found.Why);
        TellNotShownOnce(text, text);
    }
    return false;
}

uint8_t TWLXBitmapListItem::GetHeaderFlags() const
{
    uint8_t flags = TWLXListItem::GetHeaderFlags();
    if (!IsEmpty())
        flags |= kItemHasData;
    return flags | PixelFormatFlag(PixelFormat);
}

void TWLXBitmapListItem::SaveData(TWriter& writer) const
{
    // The header's data bit and the data below both depend on IsEmpty, so they agree and LoadData
    // knows whether to read on. Saving does not trigger a load: an item not fetched yet is written
    // as a header alone.
    WriteHeader(writer);
    if (!IsEmpty())
        WriteItemData(writer, BitmapFileImage(m_bitmap, SaveColorCount(PixelFormat)), Compressed);
}

void TWLXBitmapListItem::LoadData(TReader& reader)
{
    // The header must be read first, since its flags give the save format and tell whether picture
    // data follows. Without data an earlier picture is dropped.
    const uint8_t flags = ReadHeader(reader);
    PixelFormat = PixelFormatOfFlags(flags);
    m_bitmap = (flags & kItemHasData)
                   ? ReadBitmapFileImage(ReadItemData(reader, Compressed, kMaxItemData))
                   : QImage();
}

void TWLXBitmapListItem::Assign(const TWLXListItem& source)
{
    TWLXListItem::Assign(source);
    if (auto* other = dynamic_cast<const TWLXBitmapListItem*>(&source)) {
        // GetBitmap rather than Bitmap, so that a source item not loaded yet fetches its picture
        // first; that may alter the source, hence the const_cast.
        m_bitmap = const_cast<TWLXBitmapListItem*>(other)->GetBitmap();
        PixelFormat = other->PixelFormat;
    }
    Change();
}

// ---- list -----------------------------------------------------------------------------------

std::unique_ptr<TWLXListItem> TWLXBitmapList::NewItem() const
{
    return std::make_unique<TWLXBitmapListItem>();
}

TWLXBitmapListItem* TWLXBitmapList::Item(int listIndex) const
{
    // The unchecked cast relies on NewItem making only TWLXBitmapListItem objects.
    return listIndex >= 0 && listIndex < Count() ? static_cast<TWLXBitmapListItem*>(Items(listIndex))
                                                 : nullptr;
}

const QImage* TWLXBitmapList::Picture(int listIndex) const
{
    // A null pointer means there is no such item, while a null image means the item has no picture
    // yet; callers that need pixels check both. The pointer refers to the item's own image and
    // must not outlive the item.
    TWLXBitmapListItem* item = Item(listIndex);
    return item ? &item->GetBitmap() : nullptr;
}

const QImage* TWLXBitmapList::GetStripBitmap(int listIndex) const
{
    return Picture(listIndex);
}

TWLXRect TWLXBitmapList::GetImageRect(int listIndex, int) const
{
    const QImage* picture = Picture(listIndex);
    return picture ? TWLXRect{0, 0, picture->width(), picture->height()} : TWLXRect{};
}

int TWLXBitmapList::GetImageSize(int listIndex, int kind) const
{
    const QImage* picture = Picture(listIndex);
    if (!picture)
        return 0;
    return kind == 0 ? picture->width() : kind == 1 ? picture->height() : 0;
}

int TWLXBitmapList::ImageCount(int listIndex) const
{
    const QImage* picture = Picture(listIndex);
    return picture && !picture->isNull() ? 1 : 0;
}

bool TWLXBitmapList::IsValidIndex(int listIndex, int) const
{
    return ImageCount(listIndex) == 1;
}

void TWLXBitmapList::GetBitmap(int listIndex, int, QImage* bitmap) const
{
    const QImage* picture = Picture(listIndex);
    // Without a picture the caller's image is left untouched.
    if (bitmap && picture && !picture->isNull())
        *bitmap = *picture;
}

int32_t TWLXBitmapList::GetTransparentColor(int listIndex, int) const
{
    const QImage* picture = Picture(listIndex);
    return picture && !picture->isNull() ? TransparentColorOf(*picture) : 0xFFFFFF;
}

int32_t TWLXBitmapList::GetPixel(QPoint point, int listIndex, int) const
{
    const QImage* picture = Picture(listIndex);
    // An empty picture has an empty rectangle that contains no point, so this check covers it too.
    if (!picture || !picture->rect().contains(point))
        return 0xFFFFFF;
    return QColorToTColor(picture->pixelColor(point));
}

void TWLXBitmapList::Draw(TCanvas& canvas, int x, int y, int listIndex, int) const
{
    const QImage* picture = Picture(listIndex);
    // Flags 0 make a plain copy at natural size, with the transparent colour painted like the
    // others.
    if (picture && !picture->isNull())
        DrawBitmap(canvas, {x, y, x + picture->width(), y + picture->height()}, *picture, 0, 0);
}

TWLXRect TWLXBitmapList::DrawInRect(TCanvas& canvas, const TWLXRect& rect, unsigned flags,
                                    int listIndex, int) const
{
    const QImage* picture = Picture(listIndex);
    if (!picture || picture->isNull())
        return {};
    return DrawBitmap(canvas, rect, *picture, TransparentColorOf(*picture), flags);
}

void TWLXBitmapList::DrawClipped(TCanvas& canvas, const TWLXRect& rect, unsigned flags,
                                 int clipOffset, int32_t color, int listIndex, int) const
{
    const QImage* picture = Picture(listIndex);
    if (picture && !picture->isNull())
        DrawBitmapRect(canvas, rect, *picture, color, clipOffset, flags);
}

void TWLXBitmapList::Assign(const TWLXCustomContainer& source)
{
    TWLXUpdateScope update(*this);
    TWLXCustomImageList::Assign(source);
    // The cast is unchecked, so source must be a TWLXBitmapList.
    const auto& other = static_cast<const TWLXBitmapList&>(source);
    FilePrefix = other.FilePrefix;
    Source = other.Source;
    FileName = other.FileName;
}

void TWLXBitmapList::WriteProperties(TWLXComponentWriter& writer) const
{
    TWLXCustomImageList::WriteProperties(writer);
    if (!FileName.isEmpty())
        writer.WriteString(QStringLiteral("FileName"), FileName);
    // Values equal to ppProgram, 0 or an empty name are left out, and reading leaves a missing
    // property as it is, so a list must hold these values before it is read.
    if (FilePrefix != TWLXPathPrefix::ppProgram)
        writer.WriteIdent(QStringLiteral("FilePrefix"), QString::fromLatin1(kPrefixNames[int(FilePrefix)]));
    if (Source != 0)
        writer.WriteInteger(QStringLiteral("Source"), Source);
}

bool TWLXBitmapList::ReadProperty(const QString& name, TWLXComponentReader& reader)
{
    if (name == QLatin1String("FileName")) {
        FileName = reader.ReadString();
    } else if (name == QLatin1String("FilePrefix")) {
        const QString ident = reader.ReadIdent();
        // An unknown name matches nothing and leaves FilePrefix unchanged, without an error.
        for (int i = 0; i < 4; ++i)
            if (ident.compare(QLatin1String(kPrefixNames[i]), Qt::CaseInsensitive) == 0)
                FilePrefix = TWLXPathPrefix(i);
    } else if (name == QLatin1String("Source")) {
        const int32_t value = reader.ReadInteger();
        // Checked before the cast to eight bits, which would turn 256 into a valid looking 0.
        if (value < 0 || value > 4)
            throw EFilerError::invalidPropertyValue();
        Source = uint8_t(value);
    } else {
        return TWLXCustomImageList::ReadProperty(name, reader);
    }
    return true;
}
