/*
 * Turns item strings and positions into image numbers, and image numbers into pictures drawn
 * beside text. ImageNumberOf picks the number, Address maps it to a list item and an image in it,
 * and the size and drawing methods use that pair once ImageExists has accepted it. Changes of the
 * list, list index or glyph settings reach the control through m_changed, those of the delimiter
 * and default image through m_repaint. Publish connects the same setters to the control's stored
 * properties.
 */
#include "widgets/ImageItems.h"

#include "platform/Canvas.h"
#include "widgets/BitmapList.h"
#include "widgets/GlyphTextLayout.h"
#include "widgets/Published.h"

TWLXImageItems::TWLXImageItems(std::function<void()> changed, std::function<void()> repaint)
    : m_link([this] {
        // The link is built before m_changed, so its callback looks the member up when it runs and
        // does not use the constructor argument, which has been moved from by then.
        if (m_changed)
            m_changed();
    })
    , m_changed(std::move(changed))
    , m_repaint(std::move(repaint))
{
}

namespace {

constexpr const char* kImageBoxOptionNames[] = {"lboImageListOrder", "lboCheckImageNr", "lboCalcHeight",
                                                "lboTransparentImages"};

} // namespace

void TWLXImageItems::Publish(TWLXPublished& p, const std::function<void(uint8_t)>& setOptions, bool glyphs)
{
    // setOptions is copied into the setter, so the caller's function object need not outlive this
    // call.
    p.Set("Options", Options, lboImageListOrder | lboCheckImageNr, kImageBoxOptionNames,
          [setOptions](unsigned v) { setOptions(uint8_t(v)); });
    // The link writes its properties together; each is read by its own name.
    const auto read = [this](const char* name) {
        // ResolveImageList is looked up when a property is read, so it may be assigned after
        // Publish.
        return [this, name](TWLXComponentReader& r) { m_link.Read(QLatin1String(name), r, ResolveImageList); };
    };
    p.Custom("ImageList", [this](TWLXComponentWriter& w, const QString&) { m_link.Write(w); }, read("ImageList"));
    p.Custom("ListIndex", nullptr, read("ListIndex"));
    p.Custom("Internal", nullptr, read("Internal"));
    p.Char("Delimiter", m_delimiter, u'|', [this](QChar v) { SetDelimiter(v); });
    p.Integer("DefaultItem", m_defaultItem, -1, [this](int v) { SetDefaultItem(v); });
    if (glyphs) {
        p.Integer("GlyphNumber", m_glyphNumber, 1, [this](int v) { SetGlyphNumber(v); });
        p.Integer("GlyphColumn", m_glyphColumn, 0, [this](int v) { SetGlyphColumn(v); });
    }
}

void TWLXImageItems::SetDelimiter(QChar value)
{
    if (value == m_delimiter)
        return;
    m_delimiter = value;
    if (m_repaint)
        m_repaint();
}

void TWLXImageItems::SetDefaultItem(int value)
{
    if (value == m_defaultItem)
        return;
    m_defaultItem = value;
    if (m_repaint)
        m_repaint();
}

void TWLXImageItems::SetImageList(TWLXCustomImageList* list)
{
    // Setting the list already linked is ignored; the link itself would report it as a change.
    if (list != m_link.List())
        m_link.SetList(list);
}

void TWLXImageItems::SetGlyphNumber(int value)
{
    if (value <= 0 || value > 255 || value == m_glyphNumber)
        return;
    m_glyphNumber = value;
    // Keeps the column below the number: with column 3 of 4 glyphs, a new number of 2 gives column
    // 1.
    if (m_glyphColumn >= value)
        m_glyphColumn = value - 1;
    if (ImageList() && m_changed)
        m_changed();
}

void TWLXImageItems::SetGlyphColumn(int value)
{
    // The column is checked against the present GlyphNumber, so a larger number has to be set
    // before a column that needs it.
    if (value < 0 || value >= m_glyphNumber || value == m_glyphColumn)
        return;
    m_glyphColumn = value;
    if (ImageList() && m_changed)
        m_changed();
}

bool TWLXImageItems::NoImages() const
{
    return !ImageList() || ImageList()->Count() == 0;
}

int TWLXImageItems::ImageCount() const
{
    if (NoImages())
        return 0;
    if (dynamic_cast<const TWLXBitmapList*>(ImageList()))
        return ImageList()->Count();
    // An image list answers -1 here when ListIndex lies outside it, so the result can be negative.
    return ImageList()->ImageCount(ListIndex());
}

QString TWLXImageItems::TextBefore(const QString& item, QChar delimiter)
{
    const qsizetype at = item.indexOf(delimiter);
    return at < 0 ? item : item.left(at);
}

QString TWLXImageItems::DisplayText(const QString& item) const
{
    return (Options & lboCheckImageNr) ? TextBefore(item, m_delimiter) : item;
}

int TWLXImageItems::ImageNumberOf(int index, int count, const QString& item) const
{
    if (NoImages())
        return -1;
    // Position wins over a number in the string when both options are set, as they are by default;
    // the string is then only cut for display.
    if (Options & lboImageListOrder)
        return index >= 0 && index < count && index < ImageCount() ? index : -1;
    const qsizetype at = item.indexOf(m_delimiter);
    if (at < 0)
        return m_defaultItem;
    bool ok = false;
    // "Motor|3" gives 3. "Motor|" and "Motor|3|4" do not parse and give -1, not the default image,
    // which is for strings without a delimiter.
    const int n = item.mid(at + 1, 255).toInt(&ok);
    return ok ? n : -1;
}

void TWLXImageItems::Address(int n, int* listIndex, int* imageIndex) const
{
    // In a bitmap list image 5 is (5, 0); in an image list with ListIndex 2 it is (2, 5).
    if (dynamic_cast<const TWLXBitmapList*>(ImageList())) {
        *listIndex = n;
        *imageIndex = 0;
    } else {
        *listIndex = ListIndex();
        *imageIndex = n;
    }
}

bool TWLXImageItems::ImageExists(int n) const
{
    if (n < 0 || NoImages())
        return false;
    int list = 0, image = 0;
    Address(n, &list, &image);
    return ImageList()->IsValidIndex(list, image);
}

int TWLXImageItems::ImageWidth(int n) const
{
    if (!ImageExists(n))
        return 0;
    int list = 0, image = 0;
    Address(n, &list, &image);
    const int w = ImageList()->GetImageSize(list, 0);
    // Whole pixels only: an image 50 wide with 3 glyphs gives columns of 16.
    return m_glyphNumber > 1 ? w / m_glyphNumber : w;
}

int TWLXImageItems::ImageHeight(int n) const
{
    if (!ImageExists(n))
        return 0;
    int list = 0, image = 0;
    Address(n, &list, &image);
    return ImageList()->GetImageSize(list, 1);
}

void TWLXImageItems::Draw(TCanvas& canvas, const QString& text, const TWLX3DCaption* caption,
                          const TWLXRect& dest, int n, const TWLXGlyphTextLayout& layout, unsigned format,
                          bool multiLine, unsigned state, const QFont& font) const
{
    // Without an image the text still goes through the same layout, with no strip and no mask.
    if (!ImageExists(n)) {
        DrawGlyphText(canvas, text, caption, dest, nullptr, {}, nullptr, 0, false, layout, format, false,
                      multiLine, state, nullptr, font);
        return;
    }
    int list = 0, image = 0;
    Address(n, &list, &image);
    const QImage* strip = ImageList()->GetStripBitmap(list);
    TWLXRect source = ImageList()->GetImageRect(list, image);
    if (m_glyphNumber > 1) {
        // One column of the glyphs side by side; the whole image when it would reach outside.
        const int w = source.Width() / m_glyphNumber;
        // In a 48 pixel image with 3 glyphs, column 1 starts 16 pixels in and ends at 32. The
        // width is 0 when there are more glyphs than pixels, and the whole image is kept.
        const int left = source.Left + w * m_glyphColumn;
        if (w > 0 && left + w <= source.Right)
            source = {left, source.Top, left + w, source.Bottom};
    }
    const QImage* mask = nullptr;
    // The mask strip has the same layout as the image strip, so one source rectangle serves both.
    // An image without its own mask is drawn without one even in a masked item.
    if (const auto* images = dynamic_cast<const TWLXImageList*>(ImageList()))
        if (ImageList()->IsMasked(list) && images->Item(list)->ImageHasMask(image))
            mask = &images->Item(list)->MaskStrip();
    const bool transparent = (Options & lboTransparentImages) || mask;
    DrawGlyphText(canvas, text, caption, dest, strip, source, mask, ImageList()->GetTransparentColor(list, image),
                  transparent, layout, format, false, multiLine, state, nullptr, font);
}
