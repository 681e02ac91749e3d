/*
 * Shows delimiter-separated items as columns under a resizable header. The inner list calls back
 * into DrawListItem for each row, which splits the text and takes the cell widths and alignments
 * from the header's sections. A resized section or box leads through UpdateVirtualWidth,
 * AlignControls and RefreshList, in that order. While Loading is set, rows are not drawn and the
 * controls are not laid out; Loaded ends that phase, reads the saved column widths and does the
 * first full layout. The destructor saves the widths again, and Publish ties the properties to the
 * form stream.
 */
#include "widgets/ColumnListBox.h"

#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/FontStyle.h"
#include "widgets/Application.h"
#include "widgets/EffectText.h"
#include "widgets/PlainText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <iterator>

// ---- header --------------------------------------------------------------------------------

TWLXHeaderControl::TWLXHeaderControl(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_model(new QStandardItemModel(0, 0, this))
{
    // The sections of a QHeaderView come from its model's columns, so this empty model exists only
    // to carry section texts and alignments.
    setModel(m_model);
    setSectionsClickable(true);
    // A stretched last section would take a width of its own, and the widths that are summed and
    // saved would no longer be the ones set.
    setStretchLastSection(false);
    setSectionResizeMode(QHeaderView::Interactive);
    // Lets a section shrink to nothing; otherwise the style's minimum would hold small widths up.
    setMinimumSectionSize(0);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TWLXHeaderControl::AddSection(const QString& text, int width, Qt::Alignment alignment)
{
    // The old count is the index of the new section. The column has to exist before its header
    // data and width can be set.
    const int k = m_model->columnCount();
    m_model->setColumnCount(k + 1);
    m_model->setHeaderData(k, Qt::Horizontal, text);
    m_model->setHeaderData(k, Qt::Horizontal, QVariant::fromValue(int(alignment | Qt::AlignVCenter)),
                           Qt::TextAlignmentRole);
    resizeSection(k, width);
}

void TWLXHeaderControl::ClearSections()
{
    m_model->setColumnCount(0);
}

QString TWLXHeaderControl::SectionText(int index) const
{
    return m_model->headerData(index, Qt::Horizontal).toString();
}

void TWLXHeaderControl::SetSectionText(int index, const QString& text)
{
    if (index >= 0 && index < count())
        m_model->setHeaderData(index, Qt::Horizontal, text);
}

Qt::Alignment TWLXHeaderControl::SectionAlignment(int index) const
{
    const QVariant v = m_model->headerData(index, Qt::Horizontal, Qt::TextAlignmentRole);
    // A section without a stored alignment counts as left. The vertical part that the setters add
    // is masked off, so the result can be compared with the plain horizontal values.
    return Qt::Alignment(v.isValid() ? v.toInt() : int(Qt::AlignLeft)) & Qt::AlignHorizontal_Mask;
}

void TWLXHeaderControl::SetSectionAlignment(int index, Qt::Alignment alignment)
{
    if (index >= 0 && index < count())
        m_model->setHeaderData(index, Qt::Horizontal,
                               QVariant::fromValue(int((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter)),
                               Qt::TextAlignmentRole);
}

int TWLXHeaderControl::TotalSectionWidth() const
{
    int total = 0;
    for (int k = 0; k < count(); ++k)
        total += sectionSize(k);
    return total;
}

// ---- list ----------------------------------------------------------------------------------

void TWLXMyListBox::mouseMoveEvent(QMouseEvent* event)
{
    TWLXExtListBox::mouseMoveEvent(event);
    // The list sits in the box's content widget, not directly in the box, so the parents are
    // climbed to the nearest TWLXListBox. It gets the position in the list's own coordinates.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* box = dynamic_cast<TWLXListBox*>(w)) {
            const QPoint p = event->position().toPoint();
            box->ListMouseMove(event->modifiers(), p.x(), p.y());
            break;
        }
}

// ---- box -----------------------------------------------------------------------------------

TWLXListBox::TWLXListBox(QWidget* parent)
    : TWLXCustomScrollBox(parent)
    , m_header(new TWLXHeaderControl(Content()))
    , m_list(new TWLXMyListBox(Content()))
    , m_colors{0, clHighlight, clSilver, clSilver, clHighlightText, clSilver, clWindowText}
{
    m_header->setFixedHeight(17);
    // One unnamed section to start with, so that a row's first field has a cell; streamed sections
    // replace it.
    m_header->AddSection(QString(), 50);
    m_header->setFocusPolicy(Qt::NoFocus);
    // Connected only after the first section was added, so that SectionResized does not run while
    // the box is still being built.
    connect(m_header, &QHeaderView::sectionResized, this,
            [this](int section, int, int width) { SectionResized(section, width); });
    m_list->setFrameStyle(QFrame::NoFrame);
    m_list->SetColor(clWindow);
    m_list->SetMargin(0);
    m_list->OnDrawItem = [this](TWLXCustomListBox*, TCanvas& canvas, int index, const TWLXRect& rect,
                                unsigned state) { DrawListItem(canvas, index, rect, state); };
    // The box itself takes no focus; TabStop in the boolean properties works on the inner list
    // instead.
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is watched for size changes, the two viewports for tooltip requests; eventFilter
    // tells them apart.
    Content()->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    m_header->viewport()->installEventFilter(this);
    resize(100, 100);
    AlignControls();
}

TWLXListBox::~TWLXListBox()
{
    // Has to come before the link is dropped, since IniControl may need it, and while the header
    // still holds its sections. A form designer leaves the saved widths alone.
    if (!DesignMode)
        WriteIniData();
    // Also removes the free notification, whose callback would otherwise write to this object
    // after its end.
    SetIniLink(nullptr);
    // Header and list are child widgets and are destroyed only after this destructor has run, so
    // every way back into this class is cut here.
    Content()->removeEventFilter(this);
    m_list->viewport()->removeEventFilter(this);
    m_header->viewport()->removeEventFilter(this);
    m_list->OnDrawItem = nullptr;
    disconnect(m_header, nullptr, this, nullptr);
}

QStringList TWLXListBox::SplitFields(const QString& item, QChar delimiter)
{
    QStringList fields = item.split(delimiter);
    // One trailing delimiter ends the last field and does not open another: "a;b;" gives a and b,
    // while "a;;" gives a and an empty field. An empty item gives no fields.
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

// ---- indexed properties --------------------------------------------------------------------

bool TWLXListBox::GetBooleanProp(int index) const
{
    // The numbers are those of kBooleanProps, with 0 for Enabled. 10 and 11 are not assigned and
    // read as false.
    switch (index) {
    case 0: return isEnabled();
    case 1: return m_list->ExtendedSelect();
    // Asks for isHidden, not isVisible, because the latter is also false as long as the box itself
    // is not on screen.
    case 2: return !m_header->isHidden();
    case 3: return m_list->MultiSelect();
    case 4: return m_list->Sorted();
    case 5: return m_header->isEnabled();
    case 6: return m_showHint;
    case 7: return m_parentShowHint;
    case 8: return m_list->focusPolicy() != Qt::NoFocus;
    case 9: return m_list->ItemAutoHeight();
    case 12: return m_header->highlightSections();
    case 13: return m_headerFlat;
    case 14: return m_alternateColors;
    case 15: return m_list->BeveledFocus();
    case 16: return m_virtualAutoWidth;
    default: return false;
    }
}

void TWLXListBox::SetBooleanProp(int index, bool value)
{
    // Setting the present value again does nothing, so the layout and repaint work below is
    // spared.
    if (GetBooleanProp(index) == value)
        return;
    switch (index) {
    case 0:
        setEnabled(value);
        break;
    case 1: m_list->SetExtendedSelect(value); break;
    case 2:
        m_header->setVisible(value);
        // The list has to move up into the header's place, or down to make room for it.
        AlignControls();
        break;
    case 3: m_list->SetMultiSelect(value); break;
    case 4: m_list->SetSorted(value); break;
    case 5: m_header->setEnabled(value); break;
    case 6: m_showHint = value; break;
    case 7: m_parentShowHint = value; break;
    case 8: m_list->setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus); break;
    case 9: m_list->SetItemAutoHeight(value); break;
    case 12: m_header->setHighlightSections(value); break;
    case 13:
        m_headerFlat = value;
        m_header->setStyleSheet(value ? QStringLiteral("QHeaderView::section { border: 0px; padding-left: 2px; }")
                                      : QString());
        break;
    case 14:
        m_alternateColors = value;
        if (!Loading && isVisible())
            RefreshList();
        break;
    case 15: m_list->SetBeveledFocus(value); break;
    case 16:
        // The flag must be set before UpdateVirtualWidth, which returns at once while it is off.
        // In the other branch it is already off, so the width of 0 is not recalculated.
        m_virtualAutoWidth = value;
        if (value) {
            UpdateVirtualWidth();
            AlignControls();
            RefreshList();
        } else {
            SetVirtualWidth(0);
        }
        break;
    default:
        break;
    }
}

int32_t TWLXListBox::GetColorProp(int index) const
{
    // Colours 0, 7 and 8 are kept by the list, 1 to 6 in m_colors.
    if (index == 0)
        return m_list->Color();
    if (index >= 1 && index <= 6)
        return m_colors[index];
    if (index == 7)
        return m_list->BevelFocusShadowColor();
    if (index == 8)
        return m_list->BevelFocusLightColor();
    return 0;
}

void TWLXListBox::SetColorProp(int index, int32_t value)
{
    if (GetColorProp(index) == value)
        return;
    if (index == 0) {
        m_list->SetColor(value);
    } else if (index >= 1 && index <= 6) {
        m_colors[index] = value;
        // The selection colour is held twice: PrepareItemCanvas reads it from m_colors, and the
        // list gets its own copy here.
        if (index == 1)
            m_list->SetSelectedColor(value);
        RefreshList();
    } else if (index == 7) {
        // The list numbers its bevel colours the other way round: shadow is 1 and light is 0.
        m_list->SetBevelFocusColor(1, value);
    } else if (index == 8) {
        m_list->SetBevelFocusColor(0, value);
    }
}

int TWLXListBox::GetIntegerProp(int index) const
{
    switch (index) {
    case 0: return m_header->height();
    case 1: return m_list->ItemIndex();
    case 2: return m_list->TopIndex();
    case 3: return m_list->SelCount();
    case 4: return m_list->ItemHeight();
    case 5: return m_header->SectionCount();
    default: return 0;
    }
}

void TWLXListBox::SetIntegerProp(int index, int value)
{
    if (GetIntegerProp(index) == value)
        return;
    // 3 (selected count) and 5 (section count) can only be read; setting them ends in the default
    // branch.
    switch (index) {
    case 0:
        // A negative height becomes 0. The list does not follow the header by itself, hence the
        // new layout.
        m_header->setFixedHeight(std::max(0, value));
        AlignControls();
        break;
    case 1: m_list->SetItemIndex(value); break;
    case 2: m_list->SetTopIndex(value); break;
    case 4: m_list->SetItemHeight(value); break;
    default: break;
    }
}

QFont TWLXListBox::GetFontProp(int index) const
{
    // Reading treats any number but 0 as the list's font, while SetFontProp ignores numbers other
    // than 0 and 1.
    return index == 0 ? m_header->font() : m_list->font();
}

void TWLXListBox::SetFontProp(int index, const QFont& value)
{
    if (index == 0)
        m_header->setFont(value);
    else if (index == 1)
        m_list->setFont(value);
}

// The class library's cursor numbers 0 (default) .. -22 as Qt shapes.
static Qt::CursorShape CursorShape(int cursor)
{
    // Indexed by the negated cursor number: -21 gives the pointing hand. A positive number or one
    // below -22 falls back to the arrow.
    static const Qt::CursorShape shapes[] = {
        Qt::ArrowCursor,     Qt::BlankCursor,    Qt::ArrowCursor,     Qt::CrossCursor,
        Qt::IBeamCursor,     Qt::SizeAllCursor,  Qt::SizeBDiagCursor, Qt::SizeVerCursor,
        Qt::SizeFDiagCursor, Qt::SizeHorCursor,  Qt::UpArrowCursor,   Qt::WaitCursor,
        Qt::DragMoveCursor,  Qt::ForbiddenCursor, Qt::SplitHCursor,   Qt::SplitVCursor,
        Qt::DragCopyCursor,  Qt::WaitCursor,     Qt::ForbiddenCursor, Qt::BusyCursor,
        Qt::WhatsThisCursor, Qt::PointingHandCursor, Qt::SizeAllCursor};
    const int i = -cursor;
    return i >= 0 && i < int(std::size(shapes)) ? shapes[i] : Qt::ArrowCursor;
}

int TWLXListBox::GetCursorProp(int index) const
{
    return index == 0 || index == 1 ? m_cursors[index] : 0;
}

void TWLXListBox::SetCursorProp(int index, int value)
{
    if ((index != 0 && index != 1) || m_cursors[index] == value)
        return;
    m_cursors[index] = value;
    // Only cursor 0 is applied to the list; cursor 1, the drag cursor, is just stored.
    if (index == 0)
        m_list->viewport()->setCursor(CursorShape(value));
}

void TWLXListBox::SetPenStyleProp(int index, Qt::PenStyle value)
{
    if (index < 0 || index > 1 || m_gridStyles[index] == value)
        return;
    m_gridStyles[index] = value;
    RefreshList();
}

void TWLXListBox::SetDelimiter(QChar value)
{
    if (value == m_delimiter)
        return;
    m_delimiter = value;
    RefreshList();
}

void TWLXListBox::SetGridLines(TWLXLBGridLines value)
{
    if (value == m_gridLines)
        return;
    m_gridLines = value;
    RefreshList();
}

void TWLXListBox::SetColumnOptions(uint8_t value)
{
    if (value == m_columnOptions)
        return;
    m_columnOptions = value;
    RefreshList();
}

void TWLXListBox::SetSelectedFontStyle(uint8_t value)
{
    if (value == m_selectedFontStyle)
        return;
    m_selectedFontStyle = value;
    if (!DesignMode)
        RefreshList();
}

void TWLXListBox::SetStyle(TWLXListBoxStyle value)
{
    m_style = value;
    // The two settings overlap: lbOwnerDrawVariable needs only the measure event, lbVirtual only
    // the virtual mode, lbVirtualOwnerDraw both, and lbOwnerDrawFixed neither. Both are set each
    // time, so a change of style also turns off what the former one had on.
    m_list->SetMeasureItemEvent(value == TWLXListBoxStyle::lbOwnerDrawVariable ||
                                value == TWLXListBoxStyle::lbVirtualOwnerDraw);
    m_list->SetVirtualMode(value == TWLXListBoxStyle::lbVirtual || value == TWLXListBoxStyle::lbVirtualOwnerDraw);
}

void TWLXListBox::RefreshList()
{
    // Only schedules a repaint; several calls in a row, as the resize path makes them, cost one
    // painting.
    m_list->viewport()->update();
}

// ---- rows ----------------------------------------------------------------------------------

void TWLXListBox::PrepareItemCanvas(TCanvas& canvas, const TWLXRect& rect, unsigned state, int index)
{
    int32_t background;
    // A copy, so the style bits of a selected row and the changes below do not reach the list's
    // own font.
    QFont font = m_list->font();
    if (state & odSelected) {
        background = m_colors[1];
        canvas.FontColor = m_colors[4];
        SetFontStyleBits(font, m_selectedFontStyle);
    } else if (m_alternateColors && (index % 2) == 1) {
        background = m_colors[5];
        canvas.FontColor = m_colors[6];
    } else {
        background = m_list->Color();
        canvas.FontColor = QColorToTColor(m_list->palette().color(QPalette::Text));
    }
    // Comes after the choice above, so a disabled row has this text colour even when it is
    // selected.
    if (state & odDisabled)
        canvas.FontColor = clInactiveCaption;
    // Has to run before the font is assigned and the background filled, since both are taken from
    // the variables passed here.
    if (OnGetLineSettings)
        OnGetLineSettings(this, index, state, background, font);
    canvas.Font = font;
    if (!Transparent())
        FillSolid(canvas, rect, background);
    // Keeps later drawing on this canvas from filling over the background just painted.
    canvas.Brush.Style = Qt::NoBrush;
}

void TWLXListBox::DrawListItem(TCanvas& canvas, int index, const TWLXRect& textRect, unsigned state)
{
    if (Loading)
        return;
    // An owner-drawn style hands the row over completely, grid lines included. Without a handler
    // it is drawn in columns like a standard one.
    if (m_style != TWLXListBoxStyle::lbStandard && OnDrawItem) {
        OnDrawItem(m_list, canvas, index, textRect, state);
        return;
    }
    // The whole row, the line under it included.
    const TWLXRect rect{textRect.Left, textRect.Top, textRect.Right, textRect.Bottom + 1};
    PrepareItemCanvas(canvas, rect, state, index);
    if (OnPrepareDrawItem)
        OnPrepareDrawItem(m_list, canvas, index, rect, state);
    unsigned flags = DT_NOPREFIX | DT_SINGLELINE;
    if (m_columnOptions & loPathEllipsis)
        flags |= DT_PATH_ELLIPSIS;
    if (m_columnOptions & loEndEllipsis)
        flags |= DT_END_ELLIPSIS;
    if (m_columnOptions & loEditControl)
        flags |= DT_EDITCONTROL;
    if (layoutDirection() == Qt::RightToLeft)
        flags |= DT_RIGHT;
    const QString text = m_list->GetItemText(index);
    QPainter* painter = canvas.Painter();
    const int clientWidth = m_list->viewport()->width();
    const int sections = m_header->SectionCount();
    // A blank item skips only the text; its grid lines are still drawn below.
    if (!text.trimmed().isEmpty()) {
        if (sections > 0) {
            const QStringList fields = SplitFields(text, m_delimiter);
            int left = rect.Left;
            // Fields beyond the last section are not shown, and sections beyond the last field
            // stay empty.
            for (int k = 0; k < fields.size() && k < sections; ++k) {
                // Right is the last pixel of the cell. With widths 50 and 80 from 0, in a wide
                // enough viewport, the cells end at 49 and 129 and the next ones start at 50 and
                // 130. The cut at clientWidth - 1 lets the text be fitted to the part that can be
                // seen.
                TWLXRect cell{left, rect.Top, std::min(left + m_header->SectionWidth(k) - 1, clientWidth - 1),
                              rect.Bottom};
                cell.Left += 1;
                const Qt::Alignment a = m_header->SectionAlignment(k);
                const unsigned align = (a & Qt::AlignRight) ? DT_RIGHT : (a & Qt::AlignHCenter) ? DT_CENTER : DT_LEFT;
                // Fails for a section of width 0 and for one that starts beyond the right edge, so
                // neither draws text.
                if (cell.Right > cell.Left)
                    DrawTextEx(canvas, fields[k], cell, flags | align);
                left = cell.Right + 1;
            }
        } else {
            // Without sections the item is drawn as one text, delimiters included.
            TWLXRect cell{rect.Left + 2, rect.Top, rect.Right, rect.Bottom};
            DrawTextEx(canvas, text, cell, flags);
        }
    }
    if (painter && (m_gridLines == TWLXLBGridLines::glVertical || m_gridLines == TWLXLBGridLines::glBoth) &&
        sections > 0) {
        painter->setPen(QPen(TColorToQColor(m_colors[3]), 1, m_gridStyles[1]));
        int x = rect.Left;
        for (int k = 0; k < sections; ++k) {
            x += m_header->SectionWidth(k);
            // x is the start of the next section, so the line covers the last pixel of this one:
            // at 49 and 129 for widths 50 and 80. A line at or beyond the right edge is left out.
            if (clientWidth - x > 1)
                painter->drawLine(x - 1, 0, x - 1, m_list->viewport()->height());
        }
    }
    if (painter && (m_gridLines == TWLXLBGridLines::glHorizontal || m_gridLines == TWLXLBGridLines::glBoth)) {
        painter->setPen(QPen(TColorToQColor(m_colors[2]), 1, m_gridStyles[0]));
        // Lies on the extra pixel row that was added to textRect, below the text area. Being drawn
        // last, it covers the vertical lines where they cross.
        painter->drawLine(rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom - 1);
    }
}

// ---- widths and layout ---------------------------------------------------------------------

void TWLXListBox::SectionResized(int section, int width)
{
    // The scroll range is settled before the layout, which takes its sizes from the content
    // widget. The events come last, so that a handler finds the new layout in place.
    UpdateVirtualWidth();
    AlignControls();
    RefreshList();
    if (OnHeaderSized)
        OnHeaderSized(m_header, section, width);
    if (OnHeaderSectionResize)
        OnHeaderSectionResize(m_header, section);
}

void TWLXListBox::UpdateVirtualWidth()
{
    if (!m_virtualAutoWidth)
        return;
    const int total = m_header->TotalSectionWidth();
    // Sections of 300 in a client width of 200 give a range of 300; in a client width of 400 the
    // range goes back to 0 and nothing scrolls.
    if (ClientRect().width() < total) {
        // Set directly, because SetVirtualWidth would call this method again.
        m_virtualWidth = total;
        SetHorzRange(total);
    } else {
        // SetVirtualWidth comes back here once if the width was not 0 yet; the second call with 0
        // then finds it unchanged and returns, which ends the recursion.
        SetVirtualWidth(0);
    }
}

void TWLXListBox::SetVirtualWidth(int value)
{
    if (value < 0 || value == m_virtualWidth)
        return;
    m_virtualWidth = value;
    // With the automatic width on, the value just stored is replaced by the one that follows from
    // the sections.
    if (m_virtualAutoWidth)
        UpdateVirtualWidth();
    // Uses the field, not the parameter, since UpdateVirtualWidth may have changed it.
    SetHorzRange(m_virtualWidth);
    AlignControls();
    RefreshList();
}

void TWLXListBox::AlignControls()
{
    if (Loading)
        return;
    const QSize area = Content()->size();
    int top = 0;
    // A hidden header leaves top at 0, so the list gets the whole area.
    if (!m_header->isHidden()) {
        m_header->setGeometry(0, 0, area.width(), m_header->height());
        top = m_header->height();
    }
    // Clamped, because a header taller than the content would give the list a negative height.
    m_list->setGeometry(0, top, area.width(), std::max(0, area.height() - top));
}

void TWLXListBox::resizeEvent(QResizeEvent* event)
{
    TWLXCustomScrollBox::resizeEvent(event);
    if (Loading)
        return;
    UpdateVirtualWidth();
    AlignControls();
    RefreshList();
}

bool TWLXListBox::eventFilter(QObject* watched, QEvent* event)
{
    // The content can change its size without the box being resized, so resizeEvent alone is not
    // enough to keep header and list fitted.
    if (watched == Content() && event->type() == QEvent::Resize)
        AlignControls();
    // Hints of list and header only with ShowHint or the parent's.
    if (event->type() == QEvent::ToolTip && !m_showHint && !m_parentShowHint &&
        (watched == m_list->viewport() || watched == m_header->viewport()))
        return true;
    return TWLXCustomScrollBox::eventFilter(watched, event);
}

void TWLXListBox::ListMouseMove(Qt::KeyboardModifiers, int, int) {}

// ---- column widths in the INI file ---------------------------------------------------------

QString TWLXListBox::ColumnWidthsText() const
{
    QStringList widths;
    // Sections of 50 and 80 give "50,80", the form that ApplyColumnWidths reads; without sections
    // the text is empty.
    for (int k = 0; k < m_header->SectionCount(); ++k)
        widths.append(QString::number(m_header->SectionWidth(k)));
    return widths.join(u',');
}

void TWLXListBox::ApplyColumnWidths(const QString& text)
{
    // With two sections, "60,x,90" sets the first to 60, leaves the second, and adds a third named
    // "S. 3" before setting it to 90. Sections without a field keep their width.
    const QStringList fields = text.split(u',');
    for (int k = 0; k < fields.size(); ++k) {
        bool ok = false;
        const int width = fields[k].trimmed().toInt(&ok);
        // A damaged field keeps that column as it is.
        if (!ok || width < 0)
            continue;
        while (m_header->SectionCount() < k + 1)
            m_header->AddSection(QStringLiteral("S. %1").arg(m_header->SectionCount() + 1), 50);
        m_header->SetSectionWidth(k, width);
    }
}

void TWLXListBox::SetIniLink(TWLXIniCtrl* value)
{
    if (value == m_iniLink)
        return;
    // The old control must forget this box first; its later end would otherwise clear the new
    // link.
    if (m_iniLink)
        m_iniLink->RemoveFreeNotify(this);
    m_iniLink = value;
    // Clears the link when the control goes first, so that no dangling pointer is left for
    // IniControl.
    if (value)
        value->AddFreeNotify(this, [this] { m_iniLink = nullptr; });
}

TWLXIniCtrl* TWLXListBox::IniControl() const
{
    if (IniUse == TWLXIniUse::ioUseLink)
        return m_iniLink;
    if (IniUse == TWLXIniUse::ioUseGlobal)
        return &Application().SharedIni();
    return nullptr;
}

void TWLXListBox::ReadIniData()
{
    // ini is null without a store. The event is raised even then, so a handler has to allow for
    // null and can supply the widths from elsewhere.
    TWLXIniCtrl* ini = IniControl();
    if (ini) {
        const QString text = ini->ReadString(Section, IniKey, QString());
        // An empty text stands for nothing saved, and the present widths stay.
        if (!text.isEmpty())
            ApplyColumnWidths(text);
    }
    if (OnIniReadData)
        OnIniReadData(this, ini, Section);
}

void TWLXListBox::WriteIniData()
{
    TWLXIniCtrl* ini = IniControl();
    if (ini) {
        const QString text = ColumnWidthsText();
        // Without sections the key is removed, so that the next reading does not bring back the
        // widths of an earlier run.
        if (text.isEmpty())
            ini->DeleteKey(Section, IniKey);
        else
            ini->WriteString(Section, IniKey, text);
    }
    if (OnIniWriteData)
        OnIniWriteData(this, ini, Section);
}

void TWLXListBox::Loaded()
{
    // Must be cleared first, as AlignControls returns while it is set.
    Loading = false;
    // Runs after the form stream was read, so the saved widths replace the streamed ones. The
    // virtual width below is then worked out from the final widths.
    if (!DesignMode)
        ReadIniData();
    UpdateVirtualWidth();
    AlignControls();
}

// ---- published properties ------------------------------------------------------------------

namespace {

// Publish passes the enum's number along with its table, so the names here and in the two tables
// below must keep the order of their enums.
constexpr const char* kGridLineNames[] = {"glNone", "glHorizontal", "glVertical", "glBoth"};
constexpr const char* kStyleNames[] = {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable",
                                       "lbVirtual", "lbVirtualOwnerDraw"};
constexpr const char* kIniUseNames[] = {"ioUseLink", "ioUseGlobal", "ioNone"};
constexpr const char* kLabelOptionNames[] = {"loPathEllipsis", "loEndEllipsis", "loEditControl"};
constexpr TWLXNamedValue kSectionAlignments[] = {
    {"taLeftJustify", Qt::AlignLeft}, {"taRightJustify", Qt::AlignRight}, {"taCenter", Qt::AlignHCenter}};

// A property of the indexed accessors with its stream default.
struct TIndexedProp {
    const char* Name;
    // The number that the indexed getters and setters of this kind of property take.
    int Index;
    // Holds a colour or, for the boolean properties, 0 or 1; Publish turns the latter back into a
    // bool.
    int32_t Default;
};
// Enabled, number 0, is not listed because Publish handles it by itself.
constexpr TIndexedProp kBooleanProps[] = {
    {"ExtendedSelect", 1, true}, {"HeaderVisible", 2, true}, {"MultiSelect", 3, false},
    {"Sorted", 4, false}, {"AllowResize", 5, true}, {"ShowHint", 6, false},
    {"ParentShowHint", 7, true}, {"TabStop", 8, true}, {"ItemAutoHeight", 9, false},
    {"HeaderHotTrack", 12, false}, {"HeaderFlat", 13, false}, {"AlternateColors", 14, false},
    {"BeveledFocus", 15, false}, {"VirtualAutoWidth", 16, false}};
constexpr TIndexedProp kColorProps[] = {
    {"Color", 0, clWhite}, {"SelectedColor", 1, clHighlight}, {"GridHorzColor", 2, clSilver},
    {"GridVertColor", 3, clSilver}, {"SelectedFontColor", 4, clHighlightText},
    {"AltLineColor", 5, clSilver}, {"AltFontColor", 6, clWindowText},
    {"BevelFocusShadowColor", 7, clGray}, {"BevelFocusLightColor", 8, clWhite}};

} // namespace

// Each entry couples a stream name with the present value, the default and the setter used on
// reading. The setters are the ordinary ones, so their side effects, such as repaints, happen
// during loading too.
void TWLXListBox::Publish(TWLXPublished& p)
{
    TWLXCustomScrollBox::Publish(p);
    p.Boolean("Enabled", isEnabled(), true, [this](bool v) { SetBooleanProp(0, v); });
    p.String("Hint", toolTip(), QString(), [this](const QString& v) {
        // Header and list cover the box and have tooltips of their own, so all three need the
        // text.
        for (QWidget* w : std::initializer_list<QWidget*>{this, m_list, m_header})
            SetToolTipText(w, v);
    });
    p.Bevel("Bevel", Bevel());
    p.Boolean("CtlXP", CtlXP(), true, [this](bool v) { SetCtlXP(v); });
    p.Boolean("Transparent", Transparent(), false, [this](bool v) { SetTransparent(v); });
    // The index is copied into each setter, because the loop variable is gone by the time a
    // property is read.
    for (const TIndexedProp& b : kBooleanProps)
        p.Boolean(b.Name, GetBooleanProp(b.Index), b.Default != 0, [this, i = b.Index](bool v) { SetBooleanProp(i, v); });
    for (const TIndexedProp& c : kColorProps)
        p.Color(c.Name, GetColorProp(c.Index), c.Default, [this, i = c.Index](int32_t v) { SetColorProp(i, v); });
    p.Named("Cursor", m_cursors[0], 0, kCursorNames, [this](int32_t v) { SetCursorProp(0, v); });
    p.Named("DragCursor", m_cursors[1], -12, kCursorNames, [this](int32_t v) { SetCursorProp(1, v); });
    p.Font("HeaderFont", m_header);
    p.Font("Font", m_list);
    // 17 is also the height the constructor gives the header; the two have to change together.
    p.Integer("HeaderHeight", m_header->height(), 17, [this](int v) { SetIntegerProp(0, v); });
    // Stored whatever its value, as the list's own.
    p.Integer("ItemHeight", m_list->ItemHeight(), -1, [this](int v) { SetIntegerProp(4, v); });
    p.Named("GridHorzStyle", m_gridStyles[0], Qt::SolidLine, kPenStyleNames,
            [this](int32_t v) { SetPenStyleProp(0, Qt::PenStyle(v)); }, false);
    p.Named("GridVertStyle", m_gridStyles[1], Qt::SolidLine, kPenStyleNames,
            [this](int32_t v) { SetPenStyleProp(1, Qt::PenStyle(v)); }, false);
    p.Char("Delimiter", m_delimiter, u';', [this](QChar v) { SetDelimiter(v); });
    p.Enum("GridLines", int(m_gridLines), 0, kGridLineNames, [this](int v) { SetGridLines(TWLXLBGridLines(v)); });
    p.Enum("Style", int(m_style), 0, kStyleNames, [this](int v) { SetStyle(TWLXListBoxStyle(v)); });
    p.Custom(
        "HeaderSections",
        [this](TWLXComponentWriter& w, const QString& name) {
            // The setters are null because this local set of properties serves only for writing
            // one section.
            w.WriteCollection(name, m_header->SectionCount(), [&](int k) {
                TWLXPublished section;
                section.Named("Alignment", int32_t(m_header->SectionAlignment(k)), Qt::AlignLeft, kSectionAlignments,
                              nullptr, false);
                section.String("Text", m_header->SectionText(k), QString(), nullptr);
                section.Integer("Width", m_header->SectionWidth(k), 50, nullptr);
                section.Write(w);
            });
        },
        [this](TWLXComponentReader& r) {
            // The streamed sections take the place of the default one.
            m_header->ClearSections();
            r.ReadCollection([&](int k, const QString& property) {
                // Called for each property, so the section is made when its first one arrives and
                // is found again for the rest. It starts with width 50, the same value the writer
                // names as default, so the two must agree.
                while (m_header->SectionCount() <= k)
                    m_header->AddSection(QString(), 50);
                TWLXPublished section;
                // On reading only the setters matter here; the values and defaults passed along
                // are placeholders.
                section.Named("Alignment", 0, 0, kSectionAlignments, [&](int32_t v) {
                    m_header->SetSectionAlignment(k, Qt::Alignment(v));
                }, false);
                section.String("Text", QString(), QString(), [&](const QString& v) { m_header->SetSectionText(k, v); });
                section.Integer("Width", 0, 0, [&](int v) { m_header->SetSectionWidth(k, v); });
                return section.Read(property, r);
            });
        });
    p.Strings("Items", m_list->Items(), m_style != TWLXListBoxStyle::lbVirtual && m_style != TWLXListBoxStyle::lbVirtualOwnerDraw,
              [this](const QStringList& v) { m_list->SetItems(v); });
    p.Integer("VirtualWidth", m_virtualWidth, 0, [this](int v) { SetVirtualWidth(v); });
    p.Enum("IniUse", int(IniUse), int(TWLXIniUse::ioNone), kIniUseNames, [this](int v) { IniUse = TWLXIniUse(v); });
    p.String("Section", Section, QStringLiteral("Common"), [this](const QString& v) { Section = v; });
    p.String("IniKey", IniKey, QStringLiteral("ListBoxData"), [this](const QString& v) { IniKey = v; });
    p.Set("ColumnOptions", m_columnOptions, 0, kLabelOptionNames, [this](unsigned v) { SetColumnOptions(uint8_t(v)); });
    p.Set("SelectedFontStyle", m_selectedFontStyle, 0, kFontStyleNames,
          [this](unsigned v) { SetSelectedFontStyle(uint8_t(v)); });
}
