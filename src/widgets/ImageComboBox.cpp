/*
 * Draws a combo box whose rows show an image, a text or both, with m_images supplying the image
 * and text for an index. PaintItem draws a row for the open list, through DrawItem, and for the
 * closed box, from paintEvent, so the two look alike. Changes of the font effect and the layout
 * arrive in ImageListChange, which takes any other sender for a change of the images. With
 * ImagesOnly the items are blank placeholders, and GetItemText keeps their text out of measuring
 * and drawing.
 */
#include "widgets/ImageComboBox.h"

#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "widgets/EffectText.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

TWLXCustomImageComboBox::TWLXCustomImageComboBox(QWidget* parent)
    : TWLXCustomComboBox(parent)
{
    m_font3D.OnChange = [this](void*) { ImageListChange(&m_font3D); };
    m_layout.OnChange = [this](void*) { ImageListChange(&m_layout); };
    SetStyle(TWLXComboStyle::csOwnerDrawFixed);
    setMaxVisibleItems(8);
}

// The handlers capture this, so they are detached first; a change reported during destruction
// would otherwise call into a widget that is being taken apart.
TWLXCustomImageComboBox::~TWLXCustomImageComboBox()
{
    m_font3D.OnChange = nullptr;
    m_layout.OnChange = nullptr;
}

void TWLXCustomImageComboBox::SetOptions(uint8_t value)
{
    if (value == m_images.Options)
        return;
    m_images.Options = value;
    // Only the variable style makes MeasuredHeight ask MeasureItem; in the fixed style each row
    // has ItemHeight().
    SetStyle((value & lboCalcHeight) ? TWLXComboStyle::csOwnerDrawVariable : TWLXComboStyle::csOwnerDrawFixed);
    if (!Loading)
        SetItemHeight(ItemHeight());
    update();
}

void TWLXCustomImageComboBox::SetMultiLine(bool value)
{
    if (value == m_multiLine)
        return;
    m_multiLine = value;
    update();
}

void TWLXCustomImageComboBox::SetImagesOnly(bool value)
{
    m_images.SetImagesOnly(value, [this] { FillImageItems(); }, [this] { clear(); });
}

// Loading must be false by now, as FillImageItems returns at once while it is set. That is also
// why the items are made here and not when ImagesOnly is read.
void TWLXCustomImageComboBox::Loaded()
{
    if (m_images.ImagesOnly())
        FillImageItems();
}

void TWLXCustomImageComboBox::FillImageItems()
{
    if (Loading || !m_images.ImagesOnly())
        return;
    // Clearing and refilling moves the current index, and without the blocker listeners would take
    // that for a new selection.
    const QSignalBlocker block(this);
    clear();
    // A single blank each: an empty item would be taken for no item.
    addItems(QStringList(m_images.ImageCount(), QStringLiteral(" ")));
}

void TWLXCustomImageComboBox::ImageListChange(void* sender)
{
    // The font effect and the layout change neither the number of images nor the item list, so
    // they need only the repaint.
    if (sender != &m_font3D && sender != &m_layout) {
        if (Options() & lboCalcHeight)
            SetItemHeight(ItemHeight());
        if (m_images.ImagesOnly())
            FillImageItems();
    }
    update();
    // The open list is a widget of its own, which update() on the box does not reach.
    if (view())
        view()->viewport()->update();
}

int TWLXCustomImageComboBox::ImageNumberOf(int index) const
{
    return m_images.ImageNumberOf(index, count(), itemText(index));
}

QString TWLXCustomImageComboBox::GetItemText(int index) const
{
    return m_images.ImagesOnly() ? QString() : m_images.DisplayText(itemText(index));
}

// height comes in as the minimum and can only grow. An image 16 x 16 with a spacing of 4 gives h =
// 18 and w = 22, which leaves a text in a box 200 wide 200 - 22 - 14 = 164 to wrap in; the taller
// of image and text counts. An item without image or multi-line text keeps h = -1 and changes
// nothing.
void TWLXCustomImageComboBox::MeasureItem(int index, int& height) const
{
    if (index < 0)
        return;
    int h = -1, w = -1;
    const int n = ImageNumberOf(index);
    if (!m_images.NoImages() && n >= 0) {
        if (m_images.ImageExists(n)) {
            h = m_images.ImageHeight(n) + 2;
            w = m_images.ImageWidth(n) + m_layout.Spacing() + 2;
        } else {
            w = 0;
        }
    }
    const QString text = GetItemText(index);
    if (m_multiLine && !text.isEmpty()) {
        TWLXRect r{0, 0, width() - w - 14, 0};
        MeasureText(text, const_cast<TWLX3DCaption*>(&m_font3D), r, DT_WORDBREAK | DT_EXPANDTABS, -1, true,
                    false, font());
        h = std::max(h, r.Bottom);
    }
    height = std::max(height, h);
}

int TWLXCustomImageComboBox::MeasuredHeight(int index) const
{
    int height = ItemHeight();
    if (Style() == TWLXComboStyle::csOwnerDrawVariable)
        MeasureItem(index, height);
    return height;
}

void TWLXCustomImageComboBox::PaintItem(QPainter& painter, const QRect& rect, int index, bool selected,
                                        bool focused) const
{
    TCanvas canvas(&painter);
    canvas.Font = font();
    canvas.FontColor = selected ? clHighlightText : QColorToTColor(palette().color(QPalette::Text));
    FillSolid(canvas, TWLXRect::From(rect), selected ? clHighlight : QColorToTColor(palette().color(QPalette::Base)));
    // With no current item the closed box passes -1 and gets only the background and the focus
    // frame.
    if (index >= 0 && index < count()) {
        const TWLXRect r = TWLXRect::From(rect);
        const TWLXRect target{r.Left + 1, r.Top, r.Right, r.Bottom - 1};
        const unsigned flags = layoutDirection() == Qt::RightToLeft ? DT_NOPREFIX | DT_RIGHT : DT_NOPREFIX;
        m_images.Draw(canvas, GetItemText(index), &m_font3D, target, ImageNumberOf(index), m_layout, flags,
                      m_multiLine, isEnabled() ? kTextEnabled : 0, font());
    }
    if (focused) {
        // Inverting the colour bits gives a frame that stands out from the background: white turns
        // to black. The alpha byte is not touched.
        QPen pen(TColorToQColor(selected ? clHighlight : clWindow).rgb() ^ 0xFFFFFF);
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom lines one pixel beyond the rectangle's size,
        // so it is shrunk by one to stay inside the row.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

void TWLXCustomImageComboBox::DrawItem(QPainter& painter, const QStyleOptionViewItem& option, int index) const
{
    PaintItem(painter, option.rect, index, option.state & QStyle::State_Selected,
              option.state & QStyle::State_HasFocus);
}

void TWLXCustomImageComboBox::paintEvent(QPaintEvent*)
{
    // The closed box shows the current item as the list draws it.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style gets neither text nor icon, since PaintItem draws the item itself.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    painter.save();
    // Keeps a wide image or a long text off the frame and the arrow button.
    painter.setClipRect(field);
    PaintItem(painter, field, currentIndex(), hasFocus(), hasFocus());
    painter.restore();
}

// Names each property with its current value, its default and the setter that takes a read value.
// The defaults must agree with the state after construction, such as the 8 rows of DropDownCount
// set in the constructor. ItemIndex stands behind Items, since an index can be selected only when
// its item is there.
void TWLXCustomImageComboBox::Publish(TWLXPublished& p)
{
    p.String("About", About, QString(), [this](const QString& v) { About = v; });
    p.Control(this);
    p.TabStop(this);
    p.Font("Font", this);
    m_images.Publish(p, [this](uint8_t v) { SetOptions(v); }, false);
    p.Caption3D("Font3D", m_font3D);
    p.Layout("Layout", m_layout);
    p.Boolean("ImagesOnly", ImagesOnly(), false, [this](bool v) { SetImagesOnly(v); });
    p.Boolean("MultiLine", m_multiLine, false, [this](bool v) { SetMultiLine(v); });
    p.Boolean("Flat", Flat(), false, [this](bool v) { SetFlat(v); });
    p.Integer("DropDownCount", maxVisibleItems(), 8, [this](int v) { setMaxVisibleItems(std::max(1, v)); });
    p.Integer("DropDownWidth", DropDownWidth(), 0, [this](int v) { SetDropDownWidth(v); });
    // Stored whatever its value: every item is drawn by the box.
    p.Integer("ItemHeight", ItemHeight(), -1, [this](int v) { SetItemHeight(v); });
    p.Boolean("Sorted", Sorted(), false, [this](bool v) { SetSorted(v); });
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items.append(itemText(i));
    // The items of ImagesOnly are made again after loading.
    p.Strings("Items", items, !ImagesOnly(), [this](const QStringList& v) {
        clear();
        for (const QString& item : v)
            AddItem(item);
    });
    p.Integer("ItemIndex", ItemIndex(), -1, [this](int v) { SetItemIndex(v); });
}
