/*
 * Puts a list of strings on top of Qt's list widget but does the drawing itself: Qt keeps the
 * rows, the selection and the scrolling, while the delegate sends each paint and size request back
 * to the box. Painting runs from PaintItem to DrawItem, and the text comes from GetItemText, which
 * reads either the stored item or, in virtual mode, the OnData handler. Changes to the items also
 * maintain m_maxTextWidth, which feeds the size hints and so the horizontal scroll range; an item
 * must therefore be measured before it is changed or removed. The input handlers raise m_userInput
 * around Qt's own handling, so that OnSelect reports the user's selection changes and not those
 * made by code. Property setters store the value and then choose the cheapest sufficient refresh:
 * a repaint of the border, a repaint of the items, or a new layout.
 */
#include "widgets/ListBox.h"

#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "widgets/Application.h"
#include "widgets/EffectText.h"
#include "widgets/PlainText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace {

// Only switches styles on, so what the base font already has is kept. The bits are 1 bold, 2
// italic, 4 underline and 8 strike-out: style 5 adds bold and underline.
QFont WithStyle(QFont font, uint8_t style)
{
    if (style & 1)
        font.setBold(true);
    if (style & 2)
        font.setItalic(true);
    if (style & 4)
        font.setUnderline(true);
    if (style & 8)
        font.setStrikeOut(true);
    return font;
}

} // namespace

// ---- delegate ------------------------------------------------------------------------------

TWLXListBoxDelegate::TWLXListBoxDelegate(TWLXCustomListBox* box)
    : QStyledItemDelegate(box)
    , m_box(box)
{
}

void TWLXListBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // PaintItem changes the pen, the brush and a render hint; without the save and restore these
    // would carry over into the next item Qt paints with the same painter.
    painter->save();
    m_box->PaintItem(*painter, option, index.row());
    painter->restore();
}

// The height starts as the fixed item height and is handed to MeasureItem only in the variable
// style. The width stays 0 unless the list scrolls sideways, since Qt's list mode stretches items
// to the viewport anyway. With a widest text of 200 and a margin of 1 the width is 202, and this
// is what gives the horizontal scroll bar its range.
QSize TWLXListBoxDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    int height = m_box->m_itemHeight;
    if (m_box->m_style == TWLXListBoxStyle::lbOwnerDrawVariable)
        m_box->MeasureItem(index.row(), height);
    int width = 0;
    if (m_box->m_largeText == TWLXListBoxLargeTextOptions::lbltHorzScrollBar && !m_box->m_multiLine)
        width = m_box->m_maxTextWidth + 2 * m_box->m_margin;
    return QSize(width, height);
}

// ---- list box ------------------------------------------------------------------------------

TWLXCustomListBox::TWLXCustomListBox(QWidget* parent)
    : QListWidget(parent)
    , m_color(clWindow)
    , m_disabledColor(clWindow)
    , m_selectedColor(clHighlight)
    , m_selectedFontColor(clHighlightText)
{
    setItemDelegate(new TWLXListBoxDelegate(this));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(2);
    setMouseTracking(true);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The callback holds a plain pointer to this box, so the destructor has to clear it. It calls
    // the virtual Font3DChanged, which lets a derived box react in its own way.
    m_font3D.OnChange = [this](void*) { Font3DChanged(); };
    UpdateSelectionMode();
    UpdateStyle();
    UpdateViewportBackground();
    // Qt emits this signal for changes made by code as well. The counter lets through only those
    // that happen while an input handler is running.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_userInput > 0)
            DoSelect();
    });
}

TWLXCustomListBox::~TWLXCustomListBox()
{
    // The base class destructors run after this class's members are gone, and clearing the list
    // there may still emit signals. Cutting the connections first keeps the selection lambda from
    // reading a dead m_userInput.
    disconnect(this, nullptr, this, nullptr);
    m_font3D.OnChange = nullptr;
    // Losing the focus or getting a key while the widgets are torn down would otherwise call back
    // into a box that is partly destroyed.
    if (m_editor) {
        m_editor->OnExit = nullptr;
        m_editor->OnKeyDown = nullptr;
    }
}

// ---- items ---------------------------------------------------------------------------------

QListWidgetItem* TWLXCustomListBox::NewItem(const QString& text) const
{
    // The item is created without a parent list, so the caller must insert it at a row, at which
    // point the list takes ownership. The flags leave out ItemIsEditable, which keeps Qt's own
    // item editor out of the way of the box's editor.
    auto* item = new QListWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QString TWLXCustomListBox::Item(int index) const
{
    // Qt gives a null item for a row out of range, and the result is then a null string. SetSorted
    // relies on this when there is no current row.
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

void TWLXCustomListBox::SetItem(int index, const QString& text)
{
    QListWidgetItem* it = item(index);
    if (!it)
        return;
    // As a delete and an insert, so that the widest text is kept up to date.
    const bool widest = RemovesWidest(index);
    it->setText(text);
    if (widest)
        RecalcMaxTextWidth();
    else
        ItemAdded(index);
}

// A sorted list is scanned from the top for the first text greater than the new one, so the list
// must already be in order. Adding "b" to "a", "B", "c" passes "a" and "B", which counts as equal,
// and inserts at 2.
int TWLXCustomListBox::AddItem(const QString& text)
{
    int at = count();
    if (m_sorted) {
        at = 0;
        while (at < count() && QString::compare(item(at)->text(), text, Qt::CaseInsensitive) <= 0)
            ++at;
    }
    insertItem(at, NewItem(text));
    ItemAdded(at);
    return at;
}

void TWLXCustomListBox::InsertItem(int index, const QString& text)
{
    // An index out of range goes to the nearer end: -1 becomes 0, and 9 in a list of three becomes
    // 3. The given position is used even when the list is sorted.
    const int at = std::clamp(index, 0, count());
    insertItem(at, NewItem(text));
    ItemAdded(at);
}

void TWLXCustomListBox::DeleteItem(int index)
{
    if (index < 0 || index >= count())
        return;
    // Asked while the item still exists, because the answer depends on its text. The new measuring
    // comes after the removal, so that the deleted item no longer counts.
    const bool widest = RemovesWidest(index);
    // takeItem passes the ownership of the item to the caller, so it must be deleted here.
    delete takeItem(index);
    if (widest)
        RecalcMaxTextWidth();
}

void TWLXCustomListBox::Clear()
{
    clear();
    m_maxTextWidth = 0;
    Relayout();
    horizontalScrollBar()->setValue(0);
}

QStringList TWLXCustomListBox::Items() const
{
    QStringList list;
    for (int i = 0; i < count(); ++i)
        list.append(item(i)->text());
    return list;
}

void TWLXCustomListBox::SetItems(const QStringList& items)
{
    // Repainting is held back until the whole list is in place. The items go through AddItem,
    // which puts them in order when the list is sorted and grows the widest width again from the 0
    // that Clear leaves.
    setUpdatesEnabled(false);
    Clear();
    for (const QString& text : items)
        AddItem(text);
    setUpdatesEnabled(true);
}

// The rows are empty placeholders that give Qt something to select and scroll; GetItemText takes
// their texts from OnData in virtual mode. Rows are added and removed at the end, so the lower
// ones keep their state. A negative count empties the list.
void TWLXCustomListBox::SetVirtualCount(int value)
{
    setUpdatesEnabled(false);
    while (count() > std::max(0, value))
        delete takeItem(count() - 1);
    while (count() < value)
        addItem(NewItem(QString()));
    setUpdatesEnabled(true);
}

void TWLXCustomListBox::SetSorted(bool value)
{
    if (value == m_sorted)
        return;
    m_sorted = value;
    // Switching the sorting off leaves the items in the order they have.
    if (!value)
        return;
    const QString current = Item(currentRow());
    QStringList items = Items();
    // The same comparison as in AddItem, and stable, so equal texts keep their relative order just
    // as they do when added one by one.
    std::stable_sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // The texts move, not the items, and the set of texts stays the same, so the widest width
    // remains valid without measuring.
    for (int i = 0; i < items.size(); ++i)
        item(i)->setText(items[i]);
    // The current row follows its text: with "c" current in "c", "a", "b", the index goes from 0
    // to 2. Among identical texts the first one becomes current.
    if (!current.isNull())
        SetItemIndex(int(items.indexOf(current)));
}

void TWLXCustomListBox::ItemAdded(int index)
{
    if (m_largeText != TWLXListBoxLargeTextOptions::lbltHorzScrollBar)
        return;
    // One new item can only raise the maximum, so only that item is measured. A layout is needed
    // just when the maximum grows, because sizeHint builds the item width from it.
    const int width = GetItemTextWidth(index);
    if (width > m_maxTextWidth) {
        m_maxTextWidth = width;
        Relayout();
    }
}

// Call this before the item changes or goes. A text as wide as the maximum counts as the widest
// even if another item ties with it: with a maximum of 120, an item of 120 gives true and one of
// 119 false. On true the list is also scrolled back to the left, as its range may be about to
// shrink.
bool TWLXCustomListBox::RemovesWidest(int index)
{
    // Only the widest item's going away needs a full measuring (once it is gone).
    if (m_largeText != TWLXListBoxLargeTextOptions::lbltHorzScrollBar || GetItemTextWidth(index) < m_maxTextWidth)
        return false;
    horizontalScrollBar()->setValue(0);
    return true;
}

// Measures every item, which is why single changes avoid it where they can. In the other long-text
// modes the width is set to 0 without measuring, but the layout is still renewed.
void TWLXCustomListBox::RecalcMaxTextWidth()
{
    int widest = 0;
    if (m_largeText == TWLXListBoxLargeTextOptions::lbltHorzScrollBar)
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, GetItemTextWidth(i));
    m_maxTextWidth = widest;
    Relayout();
}

void TWLXCustomListBox::Relayout()
{
    // Qt delays this layout until control returns to the event loop, so a run of changes costs one
    // layout and not one for each.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void TWLXCustomListBox::SetItemIndex(int value)
{
    // An index out of range means no item: the selection is cleared as well as the current row.
    if (value < 0 || value >= count()) {
        clearSelection();
        setCurrentRow(-1);
        return;
    }
    // In a multi-select list the current row moves without touching the selection; in a
    // single-select list the new row replaces the selected one.
    if (m_multiSelect)
        setCurrentRow(value, QItemSelectionModel::NoUpdate);
    else
        setCurrentRow(value, QItemSelectionModel::ClearAndSelect);
}

bool TWLXCustomListBox::Selected(int index) const
{
    const QListWidgetItem* it = item(index);
    return it && it->isSelected();
}

void TWLXCustomListBox::SetSelected(int index, bool value)
{
    if (QListWidgetItem* it = item(index))
        it->setSelected(value);
}

int TWLXCustomListBox::SelCount() const
{
    return int(selectedItems().size());
}

int TWLXCustomListBox::TopIndex() const
{
    // Hit-tests just inside the top left corner of the viewport, so an item partly scrolled out at
    // the top is still the top one.
    return count() ? indexAt(QPoint(1, 1)).row() : -1;
}

void TWLXCustomListBox::SetTopIndex(int value)
{
    if (QListWidgetItem* it = item(value))
        scrollToItem(it, PositionAtTop);
}

void TWLXCustomListBox::SetMultiSelect(bool value)
{
    if (value == m_multiSelect)
        return;
    m_multiSelect = value;
    // Keeps the rule that SetHideSelection applies, whichever of the two properties is set first.
    // Going back to single selection does not bring the hiding back.
    if (value)
        m_hideSelection = false;
    UpdateSelectionMode();
}

void TWLXCustomListBox::SetExtendedSelect(bool value)
{
    if (value == m_extendedSelect)
        return;
    m_extendedSelect = value;
    UpdateSelectionMode();
}

// The extended setting counts only with multi-select on: extended selection works with Shift and
// Ctrl, while the plain multiple mode toggles an item at each click.
void TWLXCustomListBox::UpdateSelectionMode()
{
    if (!m_multiSelect)
        setSelectionMode(SingleSelection);
    else
        setSelectionMode(m_extendedSelect ? ExtendedSelection : MultiSelection);
}

void TWLXCustomListBox::SetItemHeight(int value)
{
    // Heights below 1 are ignored, so m_itemHeight stays positive.
    if (value < 1 || value == m_itemHeight)
        return;
    m_itemHeight = value;
    Relayout();
}

TWLXRect TWLXCustomListBox::ItemRect(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? TWLXRect::From(visualItemRect(it)) : TWLXRect{};
}

int TWLXCustomListBox::ItemAtPos(QPoint point) const
{
    return indexAt(point).row();
}

// Tests only the top left corner: an item cut off at the bottom counts as visible, one whose top
// edge is scrolled out does not.
bool TWLXCustomListBox::IsItemVisible(int index) const
{
    const TWLXRect r = ItemRect(index);
    return !r.IsEmpty() && viewport()->rect().contains(r.Left, r.Top);
}

void TWLXCustomListBox::DeleteSelected()
{
    if (m_multiSelect) {
        setUpdatesEnabled(false);
        // Runs from the end, because deleting a row shifts the ones after it; the rows still to be
        // visited keep their numbers.
        for (int i = count() - 1; i >= 0; --i)
            if (item(i)->isSelected())
                DeleteItem(i);
        setUpdatesEnabled(true);
        return;
    }
    const int i = currentRow();
    if (i < 0)
        return;
    DeleteItem(i);
    // After the deletion the same row holds the next item. Of five items, deleting row 1 leaves
    // row 1 current, while deleting row 4 leaves four items and makes row 3 current.
    if (count() > 0)
        SetItemIndex(i < count() ? i : i - 1);
    else
        SetItemIndex(-1);
}

QString TWLXCustomListBox::GetItemText(int index) const
{
    // In virtual mode the stored texts are not consulted, and without a handler every text is
    // empty. The cast is needed because the handler takes its sender as non-const.
    if (m_virtualMode)
        return OnData ? OnData(const_cast<TWLXCustomListBox*>(this), index) : QString();
    return Item(index);
}

int TWLXCustomListBox::GetItemTextWidth(int index) const
{
    // MeasureText reports the size through the rectangle. The 4 added pixels count as part of the
    // text width wherever it is compared, in the scroll range and in the hint test alike.
    TWLXRect r{0, 0, 0, 0};
    MeasureText(GetItemText(index), const_cast<TWLX3DCaption*>(&m_font3D), r, DT_EXPANDTABS, -1, false,
                false, font());
    return r.Width() + 4;
}

// ---- properties ----------------------------------------------------------------------------

void TWLXCustomListBox::UpdateStyle()
{
    // Virtual mode takes precedence over both height options, so its rows all have the fixed
    // height and OnMeasureItem is not asked for them.
    if (m_virtualMode)
        m_style = TWLXListBoxStyle::lbVirtualOwnerDraw;
    else if (m_itemAutoHeight || m_measureItemEvent)
        m_style = TWLXListBoxStyle::lbOwnerDrawVariable;
    else
        m_style = TWLXListBoxStyle::lbOwnerDrawFixed;
    // With uniform sizes Qt takes one item's size for all, which keeps long lists quick to lay
    // out. It has to be off when the items are measured one by one.
    setUniformItemSizes(m_style != TWLXListBoxStyle::lbOwnerDrawVariable);
    if (!Loading)
        Relayout();
}

void TWLXCustomListBox::UpdateScrollBars()
{
    setVerticalScrollBarPolicy(m_verticalScrollBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The same condition under which sizeHint gives a width, so the bar is allowed only where the
    // items can be wider than the viewport.
    setHorizontalScrollBarPolicy(m_largeText == TWLXListBoxLargeTextOptions::lbltHorzScrollBar && !m_multiLine
                                     ? Qt::ScrollBarAsNeeded
                                     : Qt::ScrollBarAlwaysOff);
    // An item scrolled out to the right comes back with the bar gone.
    setHorizontalScrollMode(ScrollPerPixel);
}

void TWLXCustomListBox::UpdateViewportBackground()
{
    // Transparent: Qt shows the parent's painting under the list.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(!m_transparent);
    QPalette pal = viewport()->palette();
    // The colour depends on the enabled state, which is why changeEvent comes back here when that
    // state changes.
    pal.setColor(QPalette::Base, TColorToQColor(isEnabled() ? m_color : m_disabledColor));
    viewport()->setPalette(pal);
    update();
}

void TWLXCustomListBox::SetMultiLine(bool value)
{
    if (value == m_multiLine)
        return;
    m_multiLine = value;
    // Word wrap and the long-text modes exclude each other; the one set last wins and switches the
    // other off.
    if (value)
        m_largeText = TWLXListBoxLargeTextOptions::lbltNone;
    UpdateScrollBars();
    Relayout();
}

void TWLXCustomListBox::SetLargeTextOptions(TWLXListBoxLargeTextOptions value)
{
    if (value == m_largeText)
        return;
    m_largeText = value;
    if (value != TWLXListBoxLargeTextOptions::lbltNone)
        m_multiLine = false;
    if (value != TWLXListBoxLargeTextOptions::lbltShowHint)
        HideItemHint();
    // The old width belongs to the previous mode. RecalcMaxTextWidth then measures the items for
    // the scroll bar mode and leaves 0 for the others.
    m_maxTextWidth = 0;
    UpdateScrollBars();
    RecalcMaxTextWidth();
}

void TWLXCustomListBox::SetTransparent(bool value)
{
    if (value == m_transparent)
        return;
    m_transparent = value;
    UpdateViewportBackground();
}

void TWLXCustomListBox::SetVerticalScrollBar(bool value)
{
    if (value == m_verticalScrollBar)
        return;
    m_verticalScrollBar = value;
    UpdateScrollBars();
}

void TWLXCustomListBox::SetFlat(bool value)
{
    if (value == m_flat)
        return;
    m_flat = value;
    // The border is painted on the box itself, not on its viewport, so Invalidate would be the
    // wrong call here.
    update();
}

void TWLXCustomListBox::SetHideFocus(bool value)
{
    if (value != m_hideFocus) {
        m_hideFocus = value;
        Invalidate();
    }
}

void TWLXCustomListBox::SetHorzGridLine(bool value)
{
    if (value != m_horzGridLine) {
        m_horzGridLine = value;
        Invalidate();
    }
}

void TWLXCustomListBox::SetColor(int32_t value)
{
    if (value != m_color) {
        m_color = value;
        UpdateViewportBackground();
    }
}

void TWLXCustomListBox::SetDisabledColor(int32_t value)
{
    if (value != m_disabledColor) {
        m_disabledColor = value;
        UpdateViewportBackground();
    }
}

void TWLXCustomListBox::SetSelectedColor(int32_t value)
{
    if (value != m_selectedColor) {
        m_selectedColor = value;
        if (!DesignMode)
            Invalidate();
    }
}

void TWLXCustomListBox::SetSelectedFontColor(int32_t value)
{
    if (value != m_selectedFontColor) {
        m_selectedFontColor = value;
        if (!DesignMode)
            Invalidate();
    }
}

void TWLXCustomListBox::SetSelectedFontStyle(uint8_t value)
{
    if (value != m_selectedFontStyle) {
        m_selectedFontStyle = value;
        if (!DesignMode)
            Invalidate();
    }
}

void TWLXCustomListBox::SetHorzGridColor(int32_t value)
{
    if (value != m_horzGridColor) {
        m_horzGridColor = value;
        Invalidate();
    }
}

void TWLXCustomListBox::SetHorzGridStyle(Qt::PenStyle value)
{
    if (value != m_horzGridStyle) {
        m_horzGridStyle = value;
        Invalidate();
    }
}

void TWLXCustomListBox::SetHideSelection(bool value)
{
    // A multi-select list always shows its selection.
    const bool effective = value && !m_multiSelect;
    if (effective == m_hideSelection)
        return;
    m_hideSelection = effective;
    Invalidate();
}

void TWLXCustomListBox::SetCtlXP(bool value)
{
    if (value == m_ctlXP)
        return;
    m_ctlXP = value;
    // The width must match what PaintFrame draws: one line with themes, two nested edges without.
    // UseThemes reads m_ctlXP, so the field is set first.
    setLineWidth(UseThemes() ? 1 : 2);
    update();
}

bool TWLXCustomListBox::UseThemes() const
{
    return Application().UseThemes() && m_ctlXP;
}

void TWLXCustomListBox::SetMargin(int value)
{
    // Clamped before the comparison, so that setting 300 twice, which gives 255 both times, causes
    // one layout only.
    value = std::clamp(value, 0, 255);
    if (value == m_margin)
        return;
    m_margin = value;
    Relayout();
}

void TWLXCustomListBox::SetVirtualMode(bool value)
{
    if (value == m_virtualMode)
        return;
    m_virtualMode = value;
    // An open editor is closed because virtual rows have no stored text to edit, and CanShowEditor
    // refuses one in this mode.
    if (value)
        HideEditor();
    UpdateStyle();
}

void TWLXCustomListBox::SetItemAutoHeight(bool value)
{
    if (value == m_itemAutoHeight)
        return;
    m_itemAutoHeight = value;
    UpdateStyle();
}

void TWLXCustomListBox::SetMeasureItemEvent(bool value)
{
    if (value == m_measureItemEvent)
        return;
    m_measureItemEvent = value;
    UpdateStyle();
}

void TWLXCustomListBox::SetBeveledFocus(bool value)
{
    if (value == m_beveledFocus)
        return;
    m_beveledFocus = value;
    if (!Loading && hasFocus())
        Invalidate();
}

void TWLXCustomListBox::SetBevelFocusColor(int index, int32_t value)
{
    // The range is tested first; the comparison at the end reads the array and must not be reached
    // with a bad index.
    if (index < 0 || index > 1 || value == m_bevelFocusColors[index])
        return;
    m_bevelFocusColors[index] = value;
    if (m_beveledFocus && hasFocus())
        Invalidate();
}

void TWLXCustomListBox::SetEditOptions(uint8_t value)
{
    if (value == m_editOptions)
        return;
    m_editOptions = value;
    if (DesignMode)
        HideEditor();
}

// ---- painting ------------------------------------------------------------------------------

unsigned TWLXCustomListBox::BiDiFlags(unsigned flags) const
{
    return layoutDirection() == Qt::RightToLeft ? flags | DT_RIGHT : flags;
}

TWLXRect TWLXCustomListBox::TextRect(const TWLXRect& rect) const
{
    // An item from 0 to 100 across and 0 to 16 down gives, with a margin of 1, a text rectangle
    // from 1 to 99 and 0 to 15. The bottom row of pixels is left to the grid line.
    return {rect.Left + m_margin, rect.Top, rect.Right - m_margin, rect.Bottom - 1};
}

// Works in layers: background, item text, grid line and focus mark, each over the one before. The
// colours are settled first, since the fill, the text and the focus mark all depend on them.
void TWLXCustomListBox::PaintItem(QPainter& painter, const QStyleOptionViewItem& option, int index)
{
    TCanvas canvas(&painter);
    canvas.Font = font();
    canvas.FontColor = QColorToTColor(palette().color(QPalette::Text));
    const bool enabled = isEnabled();
    bool hideFocus = m_hideFocus;
    int32_t selColor = m_selectedColor;
    int32_t brush = m_color;
    if (enabled) {
        // clNone stands for a selection that is not to be shown; the item is then painted like an
        // unselected one.
        if (m_hideSelection && !hasFocus())
            selColor = clNone;
    } else {
        brush = m_disabledColor;
        hideFocus = true;
        selColor = clNone;
    }
    // The state handed to DrawItem describes the item and not its look: odSelected stays set even
    // where the selection is hidden. A selected item with the focus gives 1 + 16 = 17.
    unsigned state = 0;
    if (option.state & QStyle::State_Selected)
        state |= odSelected;
    if (option.state & QStyle::State_HasFocus)
        state |= odFocused;
    if (!enabled)
        state |= odDisabled;
    if (count() == 0)
        index = -1;

    TWLXRect rect = TWLXRect::From(option.rect);
    const bool selected = (state & odSelected) && selColor != clNone;
    if (selected) {
        brush = m_selectedColor;
        canvas.FontColor = m_selectedFontColor;
        canvas.Font = WithStyle(canvas.Font, m_selectedFontStyle);
    }
    // A transparent list shows the parent under its unselected items.
    if (selected || !m_transparent)
        FillSolid(canvas, rect, brush);
    // Set even when nothing was filled, so that drawing code can read the item's nominal
    // background colour from the canvas.
    canvas.Brush.Color = brush;

    if (index >= 0) {
        // A copy is widened so that long texts are not cut at the viewport's edge: with a widest
        // text of 300 and a margin of 1 the right side is at least 302. The grid line and the
        // focus mark keep to the original rectangle.
        TWLXRect itemRect = rect;
        if (width() < m_maxTextWidth)
            itemRect.Right = std::max(itemRect.Right, m_maxTextWidth + 2 * m_margin);
        DrawItem(canvas, index, itemRect, state);
    }
    if (m_horzGridLine) {
        painter.setPen(QPen(TColorToQColor(m_horzGridColor), 1, m_horzGridStyle));
        painter.drawLine(rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom - 1);
    }
    if ((state & odFocused) && !hideFocus) {
        // Smoothing would blur the one-pixel lines of the focus mark.
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (m_beveledFocus) {
            // The shadow colour goes on the left and top and the light one on the right and
            // bottom, which makes the item look sunken.
            painter.setPen(QPen(TColorToQColor(m_bevelFocusColors[1]), 1));
            painter.drawLine(rect.Left, rect.Bottom - 1, rect.Left, rect.Top);
            painter.drawLine(rect.Left, rect.Top, rect.Right - 1, rect.Top);
            painter.setPen(QPen(TColorToQColor(m_bevelFocusColors[0]), 1));
            painter.drawLine(rect.Right - 1, rect.Top, rect.Right - 1, rect.Bottom - 1);
            painter.drawLine(rect.Right - 1, rect.Bottom - 1, rect.Left, rect.Bottom - 1);
        } else {
            // The dotted focus rectangle, drawn so that it shows on any background.
            QPen pen(TColorToQColor(brush == clNone ? clWindow : brush).rgb() ^ 0xFFFFFF);
            // The pen has the inverse of the background colour, so a white background gets black
            // dots.
            pen.setStyle(Qt::DotLine);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // Qt draws an outline one pixel larger than the given size, hence the -1: an item 100
            // wide is outlined from pixel 0 to pixel 99.
            painter.drawRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1);
        }
    }
}

void TWLXCustomListBox::DrawItem(TCanvas& canvas, int index, const TWLXRect& rect, unsigned state)
{
    const TWLXRect textRect = TextRect(rect);
    // A handler replaces the default text entirely. It gets the rectangle with the margins already
    // taken off, on a canvas that has the item's font and colours set.
    if (OnDrawItem) {
        OnDrawItem(this, canvas, index, textRect, state);
        return;
    }
    // DT_NOPREFIX shows an ampersand as it is instead of underlining the next character. The
    // ellipsis flags below join only the single-line layout, because the setters keep word wrap
    // and the long-text modes apart.
    unsigned flags = BiDiFlags(DT_NOPREFIX | DT_VCENTER);
    flags |= m_multiLine ? DT_WORDBREAK : DT_SINGLELINE;
    if (m_largeText == TWLXListBoxLargeTextOptions::lbltEndEllipsis)
        flags |= DT_END_ELLIPSIS;
    else if (m_largeText == TWLXListBoxLargeTextOptions::lbltPathEllipsis)
        flags |= DT_PATH_ELLIPSIS;
    DrawEffectText(canvas, GetItemText(index), &m_font3D, nullptr, isEnabled() ? kTextEnabled : 0, flags,
                   textRect);
}

void TWLXCustomListBox::MeasureItem(int index, int& height)
{
    // The handler goes first and may set any height; the automatic height after it can only raise
    // that value.
    if (OnMeasureItem)
        OnMeasureItem(this, index, height);
    if (index == -1 || !m_itemAutoHeight)
        return;
    TWLXRect r{0, 0, viewport()->width(), 0};
    // Wrapped texts are measured one by one against the viewport's width, so a resize calls for a
    // new layout. Single-line items share the height of a sample text, and their own texts are not
    // read.
    if (m_multiLine)
        MeasureText(GetItemText(index), &m_font3D, r, DT_WORDBREAK | DT_EXPANDTABS, -1, true, false, font());
    else
        MeasureText(QStringLiteral("Wq"), &m_font3D, r, DT_EXPANDTABS, -1, false, false, font());
    // The extra pixel makes up for the one TextRect takes off the bottom. A measured 20 raises a
    // height of 16 to 21, while a measured 16 leaves it alone.
    if (height < r.Bottom)
        height = r.Bottom + 1;
}

void TWLXCustomListBox::PaintFrame(QPainter& painter)
{
    TCanvas canvas(&painter);
    const TWLXRect whole{0, 0, width(), height()};
    const int w = frameWidth();
    if (w <= 0)
        return;
    if (UseThemes()) {
        FrameRect(canvas, whole, hasFocus() ? clHighlight : m_mouseAbove ? clBtnShadow : clGray);
        return;
    }
    if (!m_flat || hasFocus() || m_mouseAbove) {
        TWLXRect r = whole;
        // BF_ADJUST shrinks the rectangle by the edge just drawn, so the second edge lands inside
        // the first.
        DrawEdge(canvas, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        DrawEdge(canvas, r, BDR_SUNKENINNER, BF_RECT | BF_ADJUST);
        return;
    }
    // Flat and inactive: the border disappears in the list's colour (or the parent's painting).
    if (m_transparent)
        return;
    // Four strips are filled, not the whole rectangle, so that only the border area is touched.
    const int32_t color = isEnabled() ? m_color : m_disabledColor;
    FillSolid(canvas, {0, 0, width(), w}, color);
    FillSolid(canvas, {0, height() - w, width(), height()}, color);
    FillSolid(canvas, {0, 0, w, height()}, color);
    FillSolid(canvas, {width() - w, 0, width(), height()}, color);
}

// ---- events --------------------------------------------------------------------------------

bool TWLXCustomListBox::event(QEvent* event)
{
    // Handled here without passing the event on, as the base class would draw its own frame over
    // this one. The items are not affected: the viewport gets its paint events through
    // viewportEvent.
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        PaintFrame(painter);
        return true;
    }
    if (event->type() == ThemeChangedEvent()) {
        setLineWidth(UseThemes() ? 1 : 2);
        update();
        return true;
    }
    return QListWidget::event(event);
}

bool TWLXCustomListBox::viewportEvent(QEvent* event)
{
    // The pointer can move from the items onto a scroll bar without leaving the box, and
    // leaveEvent would not notice that.
    if (event->type() == QEvent::Leave)
        HideItemHint();
    return QListWidget::viewportEvent(event);
}

void TWLXCustomListBox::keyPressEvent(QKeyEvent* event)
{
    HideItemHint();
    const int key = event->key();
    if (key == Qt::Key_Insert && (m_editOptions & lboAllowInsert)) {
        // With row 2 current, Insert opens the new item at 2, before the current one, and
        // Ctrl+Insert at 3, after it.
        ShowEditor(true, currentRow() + ((event->modifiers() & Qt::ControlModifier) ? 1 : 0));
        return;
    }
    if (key == Qt::Key_Delete && (m_editOptions & lboAllowDelete)) {
        // The deletion comes from the user, so the selection change it causes should reach
        // OnSelect.
        ++m_userInput;
        DeleteSelected();
        --m_userInput;
        return;
    }
    if (key == Qt::Key_F2 && (m_editOptions & lboAllowEdit)) {
        ShowEditor(false, -1);
        return;
    }
    // A counter and not a flag, so that input handled within another input event does not end the
    // outer one's marking too early.
    ++m_userInput;
    QListWidget::keyPressEvent(event);
    --m_userInput;
}

void TWLXCustomListBox::mousePressEvent(QMouseEvent* event)
{
    ++m_userInput;
    QListWidget::mousePressEvent(event);
    --m_userInput;
    HideItemHint();
}

void TWLXCustomListBox::mouseMoveEvent(QMouseEvent* event)
{
    ++m_userInput;
    QListWidget::mouseMoveEvent(event);
    --m_userInput;
    // Comes after Qt's handling, which may have changed the selection by dragging, because the
    // hint is refused for current and selected items. Mouse tracking, set in the constructor,
    // brings these events without a button held down.
    UpdateItemHint(event->position().toPoint());
}

void TWLXCustomListBox::mouseReleaseEvent(QMouseEvent* event)
{
    ++m_userInput;
    QListWidget::mouseReleaseEvent(event);
    --m_userInput;
}

void TWLXCustomListBox::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    // The editor lies over an item's old rectangle, so it is closed. Only wrapped automatic
    // heights depend on the width and need a new layout; shortened texts just have to be drawn
    // again.
    HideEditor();
    if (m_itemAutoHeight && m_multiLine)
        Relayout();
    else if (m_largeText == TWLXListBoxLargeTextOptions::lbltEndEllipsis ||
             m_largeText == TWLXListBoxLargeTextOptions::lbltPathEllipsis)
        Invalidate();
}

void TWLXCustomListBox::changeEvent(QEvent* event)
{
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        HideItemHint();
        UpdateViewportBackground();
    } else if (event->type() == QEvent::FontChange) {
        // Called in every long-text mode, since it also renews the layout and so measures the
        // automatic heights with the new font.
        RecalcMaxTextWidth();
    }
}

void TWLXCustomListBox::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    // Renews the border, whose look depends on the focus.
    update();
}

void TWLXCustomListBox::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    update();
    // The selected items have to be drawn again without their highlight.
    if (m_hideSelection)
        Invalidate();
}

void TWLXCustomListBox::enterEvent(QEnterEvent* event)
{
    QListWidget::enterEvent(event);
    m_mouseAbove = true;
    if (m_flat)
        update();
}

void TWLXCustomListBox::leaveEvent(QEvent* event)
{
    QListWidget::leaveEvent(event);
    m_mouseAbove = false;
    HideItemHint();
    if (m_flat)
        update();
}

// ---- long-item hint ------------------------------------------------------------------------

void TWLXCustomListBox::UpdateItemHint(QPoint point)
{
    if (m_largeText != TWLXListBoxLargeTextOptions::lbltShowHint || DesignMode || m_editor)
        return;
    const int index = viewport()->rect().contains(point) ? ItemAtPos(point) : -1;
    // The current or a selected item never gets a hint, nor one that fits.
    if (index < 0 || index == currentRow() || (m_multiSelect && Selected(index))) {
        HideItemHint();
        return;
    }
    const TWLXRect r = ItemRect(index);
    // The text width includes its 4 spare pixels, and an exact fit still gets a hint. In an item
    // 100 wide, a text of 95 counts as 99 and needs none, while one of 97 counts as 101.
    if (GetItemTextWidth(index) < r.Width()) {
        HideItemHint();
        return;
    }
    const QString text = GetItemText(index);
    const QPoint at = viewport()->mapToGlobal(QPoint(r.Left, r.Top));
    // Moving within one item finds the hint already at the right height and leaves it alone, so it
    // is not rebuilt at every mouse move.
    if (!ItemHintShowing() || m_hint->y() != at.y()) {
        if (!m_hint) {
            // The window flags make the label a window of its own that may reach beyond the box,
            // while the box as its parent still deletes it.
            m_hint = new TPlainLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
            m_hint->setPalette(QToolTip::palette());
            m_hint->setAutoFillBackground(true);
            m_hint->setFrameStyle(QFrame::Box | QFrame::Plain);
            m_hint->setMargin(1);
        }
        m_hint->setFont(font());
        m_hint->setText(text);
        m_hint->setWordWrap(false);
        m_hint->adjustSize();
        // A hint wider than the box's parent is wrapped at that width. The width must be fixed
        // before the second adjustSize, which then finds the height for it.
        if (parentWidget() && m_hint->width() > parentWidget()->width()) {
            m_hint->setWordWrap(true);
            m_hint->setFixedWidth(parentWidget()->width());
            m_hint->adjustSize();
        }
        m_hint->move(at);
        m_hint->show();
        m_hintItem = index;
    } else if (m_hint->text() != text) {
        // Another text at the same height, as after scrolling or new virtual data: the hint is
        // hidden, and a later mouse move builds it anew.
        HideItemHint();
    }
}

bool TWLXCustomListBox::ItemHintShowing() const
{
    return m_hint && m_hint->isVisible();
}

QString TWLXCustomListBox::ItemHintText() const
{
    return ItemHintShowing() ? m_hint->text() : QString();
}

void TWLXCustomListBox::HideItemHint()
{
    if (m_hint) {
        m_hint->hide();
        // Undoes the fixed width of a wrapped hint; otherwise the next hint would keep that width
        // whatever its text.
        m_hint->setMinimumWidth(0);
        m_hint->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_hintItem = -1;
}

// ---- published properties ------------------------------------------------------------------

void TWLXCustomListBox::keyboardSearch(const QString& search)
{
    if (AutoComplete)
        QListWidget::keyboardSearch(search);
}

// Each property is given with its name, its current value, a default and a way to set it. Going
// through the setters keeps their clamping, exclusions and refreshes in force for published values
// too.
void TWLXCustomListBox::Publish(TWLXPublished& p)
{
    p.String("About", About, QString(), [this](const QString& v) { About = v; });
    p.Control(this);
    p.TabStop(this);
    p.Color("Color", m_color, clWindow, [this](int32_t v) { SetColor(v); });
    p.Font("Font", this);
    p.Boolean("MultiSelect", m_multiSelect, false, [this](bool v) { SetMultiSelect(v); });
    p.Boolean("ExtendedSelect", m_extendedSelect, true, [this](bool v) { SetExtendedSelect(v); });
    p.Boolean("Sorted", m_sorted, false, [this](bool v) { SetSorted(v); });
    // Stored whatever its value: every item is drawn by the box.
    p.Integer("ItemHeight", m_itemHeight, -1, [this](int v) { SetItemHeight(v); });
    p.Boolean("BeveledFocus", m_beveledFocus, false, [this](bool v) { SetBeveledFocus(v); });
    // Index 1 is the shadow and index 0 the light colour, as PaintItem uses them.
    p.Color("BevelFocusShadowColor", m_bevelFocusColors[1], clGray, [this](int32_t v) { SetBevelFocusColor(1, v); });
    p.Color("BevelFocusLightColor", m_bevelFocusColors[0], clWhite, [this](int32_t v) { SetBevelFocusColor(0, v); });
    p.Boolean("MeasureItemEvent", m_measureItemEvent, false, [this](bool v) { SetMeasureItemEvent(v); });
    p.Caption3D("Font3D", m_font3D);
    p.Boolean("Transparent", m_transparent, false, [this](bool v) { SetTransparent(v); });
    p.Boolean("CtlXP", m_ctlXP, true, [this](bool v) { SetCtlXP(v); });
    p.Boolean("HideSelection", m_hideSelection, false, [this](bool v) { SetHideSelection(v); });
    p.Integer("Margin", m_margin, 1, [this](int v) { SetMargin(v); });
    p.Color("HorzGridColor", m_horzGridColor, clSilver, [this](int32_t v) { SetHorzGridColor(v); });
    p.Named("HorzGridStyle", m_horzGridStyle, Qt::SolidLine, kPenStyleNames,
            [this](int32_t v) { SetHorzGridStyle(Qt::PenStyle(v)); }, false);
    p.Boolean("HorzGridLine", m_horzGridLine, false, [this](bool v) { SetHorzGridLine(v); });
    p.Boolean("VerticalScrollBar", m_verticalScrollBar, true, [this](bool v) { SetVerticalScrollBar(v); });
    p.Boolean("Flat", m_flat, false, [this](bool v) { SetFlat(v); });
    p.Color("SelectedColor", m_selectedColor, clHighlight, [this](int32_t v) { SetSelectedColor(v); });
    p.Color("DisabledColor", m_disabledColor, clWindow, [this](int32_t v) { SetDisabledColor(v); });
    p.Color("SelectedFontColor", m_selectedFontColor, clHighlightText, [this](int32_t v) { SetSelectedFontColor(v); });
    p.Set("SelectedFontStyle", m_selectedFontStyle, 0, kFontStyleNames,
          [this](unsigned v) { SetSelectedFontStyle(uint8_t(v)); });
    p.Boolean("HideFocus", m_hideFocus, false, [this](bool v) { SetHideFocus(v); });
}

namespace {

// Bit names in order, the lowest bit first: lboAllowInsert at position 2 is the value 4. The order
// must follow TWLXListBoxEditOption.
constexpr const char* kEditOptionNames[] = {"lboAllowDelete", "lboAllowEdit", "lboAllowInsert",
                                            "lboNo3DFrame", "lboSelectText"};
// The position is the enumeration's value, so lbltHorzScrollBar stands at 3; the order must follow
// TWLXListBoxLargeTextOptions.
constexpr const char* kLargeTextNames[] = {"lbltNone", "lbltEndEllipsis", "lbltPathEllipsis",
                                           "lbltHorzScrollBar", "lbltShowHint"};

} // namespace

void TWLXCustomListBox::PublishEditing(TWLXPublished& p, bool itemsStored)
{
    p.Boolean("AutoComplete", AutoComplete, true, [this](bool v) { AutoComplete = v; });
    p.Boolean("VirtualMode", m_virtualMode, false, [this](bool v) { SetVirtualMode(v); });
    // Virtual rows hold only empty placeholders, so an empty list is given in their place.
    p.Strings("Items", m_virtualMode ? QStringList() : Items(), itemsStored,
              [this](const QStringList& v) { SetItems(v); });
    p.Set("EditOptions", m_editOptions, 0, kEditOptionNames, [this](unsigned v) { SetEditOptions(uint8_t(v)); });
    p.Enum("LargeTextOptions", int(m_largeText), 0, kLargeTextNames,
           [this](int v) { SetLargeTextOptions(TWLXListBoxLargeTextOptions(v)); });
    p.Boolean("MultiLine", m_multiLine, false, [this](bool v) { SetMultiLine(v); });
}

void TWLXExtListBox::Publish(TWLXPublished& p)
{
    TWLXCustomListBox::Publish(p);
    PublishEditing(p, true);
    p.Boolean("ItemAutoHeight", ItemAutoHeight(), false, [this](bool v) { SetItemAutoHeight(v); });
}
