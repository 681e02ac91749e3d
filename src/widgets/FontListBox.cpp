/*
 * Lists the installed faces in a list box, reports each newly chosen face through FontChangeHook
 * and shows a sample of the face under the mouse. FillFontList stores the names as items and their
 * type bits as item data, which DrawItem reads back for the mark. A selection arrives through
 * DoSelect or SetFontName, and both call the hook once the new item is set. Mouse moves run from
 * ShowExampleAt to ShowExampleFor, which share the last mouse position and one sample label,
 * created when first needed.
 */
#include "widgets/FontListBox.h"

#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "widgets/EffectText.h"
#include "widgets/PlainText.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

TWLXFontListBox::TWLXFontListBox(QWidget* parent)
    : TWLXCustomDerivedImageListBox(parent)
{
    FillFontList();
}

TWLXFontListBox::~TWLXFontListBox()
{
    FontChangeHook = nullptr;
}

void TWLXFontListBox::FillFontList()
{
    // Read before SetItems replaces the items the name comes from.
    const QString name = GetFontName();
    QStringList names;
    QList<int> types;
    if (m_options & foScreenFonts)
        for (const TWLXFontFace& face : ScreenFontFaces(m_options & foTrueTypeOnly)) {
            names.append(face.Name);
            types.append(face.Type);
        }
    const QSignalBlocker block(this);
    SetItems(names);
    // Types are matched to items by position, so this relies on the box keeping the order of
    // names, which ScreenFontFaces has already sorted.
    for (int i = 0; i < Count(); ++i)
        item(i)->setData(Qt::UserRole, types.value(i));
    SetItemIndex(-1);
    // The former face is selected again, ignoring case. If it is no longer listed, nothing is
    // selected; telling the hook is left to the caller.
    if (!name.isEmpty())
        for (int i = 0; i < Count(); ++i)
            if (QString::compare(Item(i), name, Qt::CaseInsensitive) == 0) {
                SetItemIndex(i);
                break;
            }
}

int TWLXFontListBox::FontTypeOf(int index) const
{
    const QListWidgetItem* it = item(index);
    // An index without an item gives 0, for which DrawFontMark paints nothing.
    return it ? it->data(Qt::UserRole).toInt() : 0;
}

QString TWLXFontListBox::GetFontName() const
{
    return ItemIndex() >= 0 ? Item(ItemIndex()) : QString();
}

void TWLXFontListBox::SetFontName(const QString& name)
{
    if (GetFontName() == name)
        return;
    // A name that is not found leaves -1, which clears the selection. The hook runs in that case
    // too, and a linked size box then reads an empty face name.
    int found = -1;
    for (int i = 0; i < Count() && found < 0; ++i)
        if (QString::compare(Item(i), name, Qt::CaseInsensitive) == 0)
            found = i;
    SetItemIndex(found);
    if (FontChangeHook)
        FontChangeHook();
}

void TWLXFontListBox::SetOptions(uint8_t value)
{
    if (value == m_options)
        return;
    m_options = value;
    // In design mode the option is stored and the box repainted, but the list of faces is not
    // rebuilt.
    if (DesignMode) {
        Invalidate();
        return;
    }
    const QString name = GetFontName();
    FillFontList();
    // Does nothing if the refill found the face again. If the new options dropped it, the names
    // differ and the hook reports that no face is selected.
    SetFontName(name);
    Invalidate();
}

void TWLXFontListBox::DoSelect()
{
    // The base class goes first, and the hook then reads the selected face through GetFontName.
    TWLXCustomDerivedImageListBox::DoSelect();
    if (FontChangeHook)
        FontChangeHook();
}

void TWLXFontListBox::DrawItem(TCanvas& canvas, int index, const TWLXRect& rect, unsigned state)
{
    TWLXRect text = TextRect(rect);
    // The text moves in by 3 pixels, or by 24 to clear the mark, which has a box 18 wide starting
    // 2 pixels in.
    int offset = kFontPlainTextOffset;
    if (m_options & foDisplaySymbol) {
        if (QPainter* painter = canvas.Painter())
            DrawFontMark(*painter, QRect(text.Left + 2, text.Top, 18, text.Height()), FontTypeOf(index),
                         TColorToQColor(canvas.FontColor));
        offset = kFontMarkTextOffset;
    }
    // Only the family is exchanged, so the item keeps the size and style the canvas font came
    // with.
    QFont face = canvas.Font;
    if (m_options & foDisplayFont)
        face.setFamily(Item(index));
    canvas.Font = face;
    text.Left += offset;
    text.Top += 1;
    const unsigned flags = BiDiFlags(DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    const unsigned look = (state & odDisabled) ? 0 : kTextEnabled;
    DrawEffectText(canvas, Item(index), &Font3D(), &text, look | kTextClip, flags, text);
}

// ---- sample --------------------------------------------------------------------------------

void TWLXFontListBox::mouseMoveEvent(QMouseEvent* event)
{
    ShowExampleAt(event->position().toPoint());
    TWLXCustomDerivedImageListBox::mouseMoveEvent(event);
}

void TWLXFontListBox::ShowExampleAt(QPoint point)
{
    // The point is in viewport coordinates and is kept because ShowExampleFor places the sample by
    // it. A point outside the viewport or on no item hides the sample.
    m_mousePos = point;
    const int index = viewport()->rect().contains(point) ? ItemAtPos(point) : -1;
    if (index < 0) {
        HideExample();
        return;
    }
    ShowExampleFor(index);
}

void TWLXFontListBox::ShowExampleFor(int index)
{
    // Once per item: moving within it shows nothing new.
    if (index == m_lastExampleItem)
        return;
    m_lastExampleItem = index;
    if (!ShowExample)
        return;
    if (!m_example) {
        // The list box is the parent and so deletes the label, while the tool tip flag makes it a
        // window of its own that can reach beyond the list.
        m_example = new TPlainLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
        m_example->setAutoFillBackground(true);
        QPalette pal = m_example->palette();
        pal.setColor(QPalette::Window, Qt::white);
        pal.setColor(QPalette::WindowText, Qt::black);
        m_example->setPalette(pal);
        m_example->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_example->setMargin(2);
        m_example->setWordWrap(true);
        m_example->setMaximumWidth(200);
    }
    m_example->hide();
    QFont face = font();
    face.setFamily(Item(index));
    // Qt accepts only point sizes above zero, hence the lower bound of 1.
    face.setPointSize(std::max(1, ExampleFontSize));
    m_example->setFont(face);
    m_example->setText(ExampleText);
    // Sized after font and text are set, since both decide how the words wrap within the 200
    // pixels.
    m_example->adjustSize();
    QPoint at;
    // The label is a window, so each position is converted to screen coordinates. For eaRow the
    // mouse height counts from the viewport and viewport()->y() brings it to the list box: 30 in a
    // viewport that starts at 1 becomes 31.
    switch (ExampleAlign) {
    case TWLXFontListExampleAlign::eaListRightTop: at = mapToGlobal(QPoint(width(), 0)); break;
    case TWLXFontListExampleAlign::eaMousePos:
        at = viewport()->mapToGlobal(QPoint(m_mousePos.x() + 10, m_mousePos.y()));
        break;
    case TWLXFontListExampleAlign::eaRow: at = mapToGlobal(QPoint(width(), viewport()->y() + m_mousePos.y())); break;
    }
    m_example->move(at);
    m_example->show();
    ++m_exampleShows;
}

bool TWLXFontListBox::ExampleShowing() const
{
    return m_example && m_example->isVisible();
}

void TWLXFontListBox::HideExample()
{
    if (m_example)
        m_example->hide();
}

void TWLXFontListBox::leaveEvent(QEvent* event)
{
    TWLXCustomDerivedImageListBox::leaveEvent(event);
    HideExample();
}

void TWLXFontListBox::changeEvent(QEvent* event)
{
    TWLXCustomDerivedImageListBox::changeEvent(event);
    // Both enabling and disabling the box hide the sample.
    if (event->type() == QEvent::EnabledChange)
        HideExample();
}

namespace {

// The names follow the bits of TWLXFontCBOption from the lowest up: foDisplaySymbol is 16, bit 4,
// and stands at index 4. A new option must keep this order.
constexpr const char* kFontOptionNames[] = {"foPrinterFonts", "foScreenFonts", "foTrueTypeOnly",
                                            "foDisplayFont", "foDisplaySymbol", "foDisplaySelectedFont"};
constexpr const char* kExampleAlignNames[] = {"eaListRightTop", "eaMousePos", "eaRow"};

} // namespace

void TWLXFontListBox::Publish(TWLXPublished& p)
{
    TWLXCustomDerivedImageListBox::Publish(p);
    // Options go through SetOptions so that a loaded value rebuilds the list. The sample settings
    // are plain assignments, read when the next sample is shown.
    p.Set("Options", m_options, foScreenFonts | foDisplaySymbol, kFontOptionNames,
          [this](unsigned v) { SetOptions(uint8_t(v)); });
    p.String("ExampleText", ExampleText, QStringLiteral("Abc"), [this](const QString& v) { ExampleText = v; });
    p.Integer("ExampleFontSize", ExampleFontSize, 12, [this](int v) { ExampleFontSize = v; });
    p.Enum("ExampleAlign", int(ExampleAlign), 0, kExampleAlignNames,
           [this](int v) { ExampleAlign = TWLXFontListExampleAlign(v); });
    p.Boolean("ShowExample", ShowExample, false, [this](bool v) { ShowExample = v; });
}
