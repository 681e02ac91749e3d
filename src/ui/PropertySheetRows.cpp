// The rows of the property sheet and the small controls they are built from.

#include "ui/PropertySheet.h"

#include "core/model/Translator.h"
#include "platform/CodeGate.h"
#include "platform/Colors.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/Paths.h"
#include "platform/Types.h"
#include "ui/Hotkey.h"
#include "ui/OwnerDrawButton.h"
#include "ui/WidgetHelpers.h"
#include "widgets/BoxRows.h"
#include "widgets/PlainText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QValidator>

#include <algorithm>

namespace {

void SetBackground(QWidget* w, int32_t color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, TColorToQColor(color));
    w->setPalette(pal);
    // A child widget normally lets its parent's background show through, so the new Window colour
    // would stay unseen without this.
    w->setAutoFillBackground(true);
}

// Refuses typing that would make the text longer than the limit, but lets a longer text
// that was set before stay and shrink.
class TLengthLimit : public QValidator {
public:
    // m_last starts as the present text and follows textChanged. That signal comes after
    // validation, so while validate runs m_last still holds the text from before the edit.
    TLengthLimit(QLineEdit* edit, int maxLength)
        : QValidator(edit)
        , m_max(maxLength)
        , m_last(edit->text())
    {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { m_last = t; });
    }
    State validate(QString& input, int&) const override
    {
        // Both tests must hold to refuse. With a limit of 10 and a text of 14 set earlier,
        // deleting one character gives 13, which is over the limit but shorter than before, so it
        // passes; typing a 15th is refused. A paste that goes over the limit is refused whole, not
        // cut to fit.
        if (input.size() > m_max && input.size() > m_last.size())
            return Invalid;
        return Acceptable;
    }

private:
    int m_max;
    // The text before the edit under validation, kept only for its length.
    QString m_last;
};

// A flat toggle button of the font-style and hotkey rows.
QToolButton* NewToggle(QWidget* parent, const char* name, const QString& text, int left, int top,
                       int width, int height)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setGeometry(left, top, width, height);
    return b;
}

QComboBox* NewCombo(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(left, top, width, height);
    return c;
}

// The library's spin edit without the flat look.
TWLXSpinEdit* NewSpin(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* s = new TWLXSpinEdit(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->SetCtlXP(false);
    s->setGeometry(left, top, width, height);
    return s;
}

QLineEdit* NewEdit(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(left, top, width, height);
    return e;
}

} // namespace

// Works through a validator because QLineEdit's own setMaxLength would cut a longer text already
// in the box. Zero or a negative length installs nothing. The validator is a child of the edit and
// is deleted with it.
void SetEditLimit(QLineEdit* edit, int maxLength)
{
    if (maxLength > 0)
        edit->setValidator(new TLengthLimit(edit, maxLength));
}

// --- TSheetPanel, TClickLabel, TFileEdit ---------------------------------------------------

TSheetPanel::TSheetPanel(QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    SetColor(clBtnFace);
}

void TSheetPanel::SetColor(int32_t color)
{
    SetBackground(this, color);
}

void TSheetPanel::SetCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

// Only remembers and places the child; it does not reparent it, so the caller must make it a child
// of this panel. Null ends the placing, as when a row moves the button to its other panel.
void TSheetPanel::SetRightChild(QWidget* child)
{
    m_rightChild = child;
    PlaceRightChild();
}

// Pins the child to the right edge at its own width and stretches it to the panel's height: a 20
// wide button in a 120 wide panel lands at x = 100. The position is in this panel's coordinates,
// so a child that now has another parent is left alone.
void TSheetPanel::PlaceRightChild()
{
    if (m_rightChild && m_rightChild->parentWidget() == this)
        m_rightChild->setGeometry(width() - m_rightChild->width(), 0, m_rightChild->width(),
                                  height());
}

// The caption is painted over the frame and background, centred on one line. An empty caption
// leaves just the plain panel.
void TSheetPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_caption.isEmpty())
        return;
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_caption);
}

// The base class ignores the press, which would pass it on to the parent widget. Accepting it
// keeps the press here, and Qt then sends the matching release here too. Without OnClick the event
// travels on to the parent.
void TSheetPanel::mousePressEvent(QMouseEvent* event)
{
    QFrame::mousePressEvent(event);
    if (OnClick)
        event->accept();
}

void TSheetPanel::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (OnClick) {
        event->accept(); // the click is this panel's, not its parent's
        // The release arrives here even when the pointer has left the panel, so the position is
        // checked: dragging off before letting go cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            OnClick();
    }
}

void TSheetPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    PlaceRightChild();
}

TClickLabel::TClickLabel(QWidget* parent)
    : TPlainLabel(parent)
{
}

// Same scheme as in TSheetPanel: the press is taken only when OnClick is set, otherwise it is left
// as QLabel handled it and can reach the panel below.
void TClickLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    if (OnClick)
        event->accept();
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (OnClick) {
        event->accept(); // the click is the label's, not the value area's
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            OnClick();
    }
}

// Shortens a single line that is too wide and ends it with an ellipsis; wrapped, multi-line or
// fitting text is left to QLabel. Only the drawing is shortened, text() still returns the whole
// string.
void TClickLabel::paintEvent(QPaintEvent* event)
{
    const QRect r = contentsRect();
    const QFontMetrics fm(font());
    if (wordWrap() || text().contains(u'\n') || fm.horizontalAdvance(text()) <= r.width()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    // Drawn through the style with the label's own alignment, palette, enabled state and
    // foreground role, so a shortened text looks like one QLabel paints itself.
    style()->drawItemText(&p, r, int(alignment()), palette(), isEnabled(),
                          fm.elidedText(text(), Qt::ElideRight, r.width()), foregroundRole());
}

TFileEdit::TFileEdit(QWidget* parent, bool saveDialog)
    : QWidget(parent)
{
    if (saveDialog)
        Edit = new TWLXFileSaveEdit(this);
    else
        Edit = new TWLXFileOpenEdit(this);
    Edit->setObjectName(QStringLiteral("FileEditText"));
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to this wrapper goes straight to the inner edit, so callers can treat the pair
    // as one control.
    setFocusProxy(Edit);
}

QString TFileEdit::Text() const
{
    return Edit->Filename();
}

void TFileEdit::SetText(const QString& text)
{
    Edit->SetFilename(text);
}

// A negative length is stored as 0.
void TFileEdit::SetMaxLength(int length)
{
    Edit->MaxLength = std::max(0, length);
}

void TFileEdit::SetFilter(const QString& filter, const QString& defaultExt)
{
    Edit->Filter = filter;
    Edit->DefaultExt = defaultExt;
}

void TFileEdit::Browse()
{
    Edit->BrowseButtonClick();
}

void TFileEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Edit->setGeometry(rect());
}

// --- TPropEditor -----------------------------------------------------------------------------

TPropEditor::TPropEditor(QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setMinimumWidth(kMinWidth);

    NamePanel = new TSheetPanel(this);
    NamePanel->setObjectName(QStringLiteral("NamePanel"));
    NamePanel->SetColor(clInfoBk);

    NameLabel = new TPlainLabel(NamePanel);
    NameLabel->setObjectName(QStringLiteral("NameLabel"));
    NameLabel->move(2, 4);

    PropPanel = new TSheetPanel(this);
    PropPanel->setObjectName(QStringLiteral("PropPanel"));

    ChangeBtn = new QPushButton(QStringLiteral("..."), PropPanel);
    ChangeBtn->setObjectName(QStringLiteral("ChangeBtn"));
    // A push button inside a QDialog is auto-default unless told otherwise, and Enter in a row
    // could then press "..." instead of the dialog's own default button.
    ChangeBtn->setAutoDefault(false);
    ChangeBtn->setDefault(false);
    ChangeBtn->resize(20, kRowHeight);
    // By default the button ends the value column. TEditPropEditor takes it away and puts it in
    // the caption column.
    PropPanel->SetRightChild(ChangeBtn);
}

void TPropEditor::SetNameWidth(int width)
{
    m_nameWidth = width;
    LayoutPanels();
}

// Lays out explicitly as well, because setGeometry brings no immediate resize event when the size
// is unchanged or the row is still hidden.
void TPropEditor::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, qMax(width, minimumWidth()), height);
    LayoutPanels();
}

// A pure move; the inner layout depends on the size alone, so nothing is laid out again.
void TPropEditor::SetTop(int top)
{
    move(x(), top);
}

void TPropEditor::SetWidth(int width)
{
    SetBounds(x(), y(), width, height());
}

void TPropEditor::SetHeight(int height)
{
    SetBounds(x(), y(), width(), height);
}

// Splits the row into caption and value columns, then places what sits inside them. The panels
// must get their sizes first, since the right-hand buttons and the hint of an edit row are
// measured against them.
void TPropEditor::LayoutPanels()
{
    const int h = height();
    // Asks whether the caption panel was hidden on purpose, not whether it is on screen, so the
    // answer is right before the sheet is shown. A row without its caption gives the value the
    // full width.
    if (NamePanel->isVisibleTo(this)) {
        NamePanel->setGeometry(0, 0, m_nameWidth, h);
        // A row narrower than its caption column gets a value width of 0: 120 minus 150 would
        // otherwise give -30.
        PropPanel->setGeometry(m_nameWidth, 0, qMax(0, width() - m_nameWidth), h);
    } else {
        PropPanel->setGeometry(0, 0, width(), h);
    }
    // Repeated here because a panel that is hidden or keeps its size gets no resize event at this
    // moment, though its button may have changed.
    NamePanel->PlaceRightChild();
    PropPanel->PlaceRightChild();
    LayoutValue();
}

void TPropEditor::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    LayoutPanels();
}

// --- Row classes -----------------------------------------------------------------------------

TColorPropEditor::TColorPropEditor(QWidget* parent)
    : TPropEditor(parent)
{
    ColorBtn = new TOrvinButton(PropPanel);
    ColorBtn->setObjectName(QStringLiteral("ColorBtn"));
    ColorBtn->setGeometry(4, 3, 16, 16);
    ColorBtn->SetButtonStyle(TOrvinCustomButton::stRaised);
    ColorBtn->setFocusPolicy(Qt::StrongFocus);
    ColorBtn->SetShowFocused(true);
}

TFontNamePropEditor::TFontNamePropEditor(QWidget* parent)
    : TPropEditor(parent)
{
    FontCombo = new TWLXFontComboBox(PropPanel);
    FontCombo->setObjectName(QStringLiteral("FontCombo"));
    FontCombo->setGeometry(4, 1, 145, 20);
    SizeCombo = new TWLXFontSizeComboBox(PropPanel);
    SizeCombo->setObjectName(QStringLiteral("SizeCombo"));
    SizeCombo->setGeometry(FontCombo->x() + FontCombo->width() + 5, 1, 40, 20);
    SizeCombo->DefaultSize = kDefaultFontSize;
    // The size list follows the chosen font; a cleared font keeps the size typed.
    QObject::connect(FontCombo, &QComboBox::currentIndexChanged, SizeCombo,
                     [this](int) { RefreshSizes(); });
}

// Fills both lists, then shows the edited font if there is one. The size goes in last because
// setting the name can change the selection, which refreshes the size list through the connection
// made in the constructor.
void TFontNamePropEditor::FillLists()
{
    RefreshSizes();
    RefreshFonts();
    if (EditedFont) {
        SetFontName(EditedFont->family());
        SetFontSize(PointSizeOf(*EditedFont));
    }
}

void TFontNamePropEditor::RefreshFonts()
{
    FontCombo->RefreshFonts();
}

// Without a selected font the size list stays as it was.
void TFontNamePropEditor::RefreshSizes()
{
    if (!FontName().isEmpty())
        SizeCombo->SetFontName(FontName());
}

void TFontNamePropEditor::SetFontName(const QString& name)
{
    FontCombo->SetFontName(name);
}

// Gives an empty string when no list entry is selected, whatever text the box shows.
// TFontNameProp::WriteBack takes that as a sign to keep the font's family.
QString TFontNamePropEditor::FontName() const
{
    return FontCombo->currentIndex() >= 0 ? FontCombo->currentText() : QString();
}

void TFontNamePropEditor::SetFontSize(int size)
{
    SizeCombo->SetFontSize(size);
}

int TFontNamePropEditor::FontSize() const
{
    return SizeCombo->GetFontSize();
}

// A QFont sized in pixels reports a point size of -1, so the pixels are converted at 96 per inch:
// 16 pixels give 16 * 72 / 96 = 12 points. The result is -1 if neither size is set.
// TFontNameProp::WriteBack compares against this value, so a font sized in pixels stays so until
// another size is chosen.
int TFontNamePropEditor::PointSizeOf(const QFont& font)
{
    if (font.pointSize() > 0)
        return font.pointSize();
    if (font.pixelSize() > 0)
        return static_cast<int>(RoundHalfEven(font.pixelSize() * 72.0L / 96.0L));
    return -1;
}

TFontStylePropEditor::TFontStylePropEditor(QWidget* parent)
    : TPropEditor(parent)
{
    BoldBtn = NewToggle(PropPanel, "BoldBtn", QStringLiteral("BOLD"), 4, 2, 47, 20);
    ItalicBtn = NewToggle(PropPanel, "ItalicBtn", QStringLiteral("ITALIC"), 52, 2, 47, 20);
    StrikeBtn = NewToggle(PropPanel, "StrikeBtn", QStringLiteral("STRIKE"), 100, 2, 47, 20);
    UnderBtn = NewToggle(PropPanel, "UnderBtn", QStringLiteral("UNDER"), 148, 2, 47, 20);
    // Each toggle's caption is drawn in the style it switches. The font is read anew from each
    // button, so the styles do not add up.
    QFont f = BoldBtn->font();
    f.setBold(true);
    BoldBtn->setFont(f);
    f = ItalicBtn->font();
    f.setItalic(true);
    ItalicBtn->setFont(f);
    f = StrikeBtn->font();
    f.setStrikeOut(true);
    StrikeBtn->setFont(f);
    f = UnderBtn->font();
    f.setUnderline(true);
    UnderBtn->setFont(f);
}

namespace {

// The key and action lists as wide as their longest entries (empty, before the hosting
// dialog fills them, at their design width), the toggles and the action list beside them.
void ArrangeHotkeyRow(THotkeyPropEditor& row)
{
    for (QComboBox* list : {row.KeyCombo, row.ActionCombo}) {
        if (list->count() > 0)
            FitComboToEntries(*list, 60);
    }
    // Each control starts one pixel after the one before. With the key list at 4 and 60 wide and
    // toggles 25 wide, the toggles land at 65, 91 and 117 and the action list at 143.
    int x = row.KeyCombo->x() + row.KeyCombo->width() + 1;
    for (QWidget* w : {static_cast<QWidget*>(row.CtrlBtn), static_cast<QWidget*>(row.AltBtn),
                       static_cast<QWidget*>(row.ShiftBtn)}) {
        w->move(x, w->y());
        x += w->width() + 1;
    }
    row.ActionCombo->move(x, row.ActionCombo->y());
}

} // namespace

THotkeyPropEditor::THotkeyPropEditor(QWidget* parent)
    : TPropEditor(parent)
{
    // The left positions given to the toggles and the action list in this constructor are
    // placeholders; ArrangeHotkeyRow at the end sets the real ones.
    KeyCombo = NewCombo(PropPanel, "KeyCombo", 4, 2, 60, 20);
    // The modifier toggles are as wide as their captions need.
    auto toggle = [this](const char* name, const QString& caption) {
        QToolButton* b = NewToggle(PropPanel, name, caption, 0, 2, 25, 20);
        // 25 is the least width: a caption 30 pixels wide gives a toggle of 38, one of 12 stays at
        // 25.
        b->resize(std::max(25, b->fontMetrics().horizontalAdvance(caption) + 8), 20);
        return b;
    };
    CtrlBtn = toggle("CtrlBtn", QStringLiteral("Ctrl"));
    AltBtn = toggle("AltBtn", QStringLiteral("Alt"));
    ShiftBtn = toggle("ShiftBtn", QStringLiteral("Shift"));
    ActionCombo = NewCombo(PropPanel, "ActionCombo", 0, 2, 60, 20);
    ArrangeHotkeyRow(*this);
}

// Can be called again, as both lists are cleared first. It leaves the modifier toggles as they
// are.
void THotkeyPropEditor::FillLists()
{
    KeyCombo->clear();
    KeyCombo->addItems(HotkeyKeyNames());
    // The list works with positions, the hotkey with key codes. THotkeyProp::WriteBack makes the
    // reverse step with HotkeyIndexToKey, so the two conversions must stay in agreement with the
    // order of HotkeyKeyNames.
    if (EditedHotkey)
        KeyCombo->setCurrentIndex(KeyToHotkeyIndex(EditedHotkey->Key));
    ActionCombo->clear();
    if (HasActionNames)
        ActionCombo->addItems(ActionNames);
    // Needed even for "no action": filling an empty combo box selects its first entry, and an
    // Action of -1 clears that again. The stored value is the position in the list itself.
    if (EditedHotkey)
        ActionCombo->setCurrentIndex(EditedHotkey->Action);
    // The lists may have new widths now, so everything to their right has to move.
    ArrangeHotkeyRow(*this);
}

TComboPropEditor::TComboPropEditor(QWidget* parent)
    : TPropEditor(parent)
{
    Combo = NewCombo(PropPanel, "Combo", 4, 1, 64, 20);
    Combo->setMaxVisibleItems(20);
}

// The base constructor has already made a plain combo box. It is replaced by one that draws
// images, with the same parent, name, geometry and list length, and Combo is pointed at the new
// one so code that works through Combo goes on unchanged.
TImageComboPropEditor::TImageComboPropEditor(QWidget* parent)
    : TComboPropEditor(parent)
    , m_images(std::make_unique<TWLXBitmapList>())
{
    ImageCombo = new TWLXImageComboBox(Combo->parentWidget());
    ImageCombo->setObjectName(Combo->objectName());
    ImageCombo->setGeometry(Combo->geometry());
    ImageCombo->setMaxVisibleItems(Combo->maxVisibleItems());
    ImageCombo->Images().SetImageList(m_images.get());
    // Only after its settings have been copied; Combo dangles until the next line.
    delete Combo;
    Combo = ImageCombo;
}

TImageComboPropEditor::~TImageComboPropEditor()
{
    // m_images is destroyed with this class's members, but the combo box, a child widget, lives on
    // until the QWidget base destructor. Unhooking the list first keeps the combo from holding a
    // pointer to a dead one.
    ImageCombo->Images().SetImageList(nullptr);
}

// Replaces the whole set, keeping the given order.
void TImageComboPropEditor::SetImages(const QList<QPixmap>& images)
{
    m_images->Clear();
    for (const QPixmap& image : images) {
        const int i = m_images->AddItem();
        static_cast<TWLXBitmapListItem*>(m_images->Items(i))->SetBitmap(image.toImage());
    }
    int height = 0;
    for (const QPixmap& image : images)
        height = std::max(height, image.height());
    // The tallest image sets the height of all entries, with 2 pixels to spare: heights 16 and 24
    // give 26. With no images, or only null ones, the present height stays.
    if (height > 0)
        ImageCombo->SetItemHeight(height + 2);
}

TEditComboPropEditor::TEditComboPropEditor(QWidget* parent)
    : TComboPropEditor(parent)
{
    Combo->setEditable(true);
    // Enter in the box must not add the typed text to the list; TEditComboProp::WriteBack reads
    // the current text directly.
    Combo->setInsertPolicy(QComboBox::NoInsert);
}

TCaptionPropEditor::TCaptionPropEditor(QWidget* parent)
    : TPropEditor(parent)
{
}

TEditPropEditor::TEditPropEditor(QWidget* parent)
    : TPropEditor(parent)
{
    Edit = NewEdit(PropPanel, "Edit", 4, 1, 64, 20);
    Edit->setFont(QFont(QStringLiteral("Arial"), Edit->font().pointSize()));
    // The link button sits at the right end of the caption column.
    PropPanel->SetRightChild(nullptr);
    // PlaceRightChild skips a child of another panel, so the button must belong to NamePanel
    // before it is handed over below.
    ChangeBtn->setParent(NamePanel);
    ChangeBtn->resize(20, kRowHeight);
    // Hidden explicitly, so showing the row does not bring it up. EditChange shows it once the
    // text can be opened.
    ChangeBtn->hide();
    NamePanel->SetRightChild(ChangeBtn);
    QObject::connect(Edit, &QLineEdit::textChanged, Edit, [this]() { EditChange(); });
    QObject::connect(ChangeBtn, &QPushButton::clicked, ChangeBtn, [this]() { OpenLink(); });
}

// The label is made on the first call, and later calls change just its text. Its font is one point
// smaller than the default but not below 6: 9 becomes 8, 6.5 becomes 6.
void TEditPropEditor::SetHint(const QString& text)
{
    if (!Hint) {
        Hint = new TPlainLabel(PropPanel);
        Hint->setObjectName(QStringLiteral("Hint"));
        Hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QFont small = Hint->font();
        small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1.0));
        Hint->setFont(small);
    }
    Hint->setText(text);
    SetToolTipText(Hint, text);
    LayoutValue();
}

void TEditPropEditor::LayoutValue()
{
    // Layout also runs for rows that never had a hint.
    if (!Hint || !Edit)
        return;
    // As wide as its text: the sheet widens the value column to it.
    const int left = Edit->geometry().right() + 7;
    // right() is the last pixel inside the edit, so an edit at 4 and 64 wide ends at 67 and the
    // hint starts at 74. It takes the full panel height and centres its text vertically.
    Hint->setGeometry(left, 0, Hint->fontMetrics().horizontalAdvance(Hint->text()) + 4,
                      PropPanel->height());
}

// A rough test on the first "@" and the first dot after it: something must stand before the "@"
// and at least one character between the two. Nothing else is checked, so spaces pass.
bool TEditPropEditor::IsMailAddress(const QString& text)
{
    const qsizetype at = text.indexOf(u'@'); // 0-based; the rest starts with the "@"
    // Covers both a missing "@" (-1) and one at the very start (0).
    if (at < 1)
        return false;
    return text.mid(at).indexOf(u'.') >= 2;
}

// Runs on every change of the text and shows the link button while the text looks like a web
// address, names an existing file or looks like a mail address.
void TEditPropEditor::EditChange()
{
    const QString text = Edit->text();
    const QString upper = text.toUpper();
    // The upper-case copy makes the two web tests ignore case; the file and mail tests use the
    // text as typed. The disk is asked only when the web tests fail and the text is not empty.
    const bool link = upper.contains(QStringLiteral("WWW.")) || upper.contains(QStringLiteral("HTTP:"))
                      || (!text.isEmpty() && QFileInfo(ResolvePath(text)).isFile())
                      || IsMailAddress(text);
    ChangeBtn->setVisible(link);
}

// The first match wins: mail address, then existing file, then a general guess. A file whose name
// looks like a mail address is therefore opened as mail.
QUrl TEditPropEditor::LinkUrl(const QString& text)
{
    if (IsMailAddress(text))
        return QUrl(QStringLiteral("mailto:") + text);
    const QFileInfo file(ResolvePath(text));
    // A local file URL needs the full path, as a relative one would lose its folder.
    if (file.isFile())
        return QUrl::fromLocalFile(file.absoluteFilePath());
    return QUrl::fromUserInput(text);
}

void TEditPropEditor::OpenLink()
{
    OpenWithDesktop(LinkUrl(Edit->text()));
}

TMemoPropEditor::TMemoPropEditor(QWidget* parent)
    : TPropEditor(parent)
{
    Memo = new QPlainTextEdit(PropPanel);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control instead of entering a tab character.
    Memo->setTabChangesFocus(true);
}

QStringList TMemoPropEditor::Lines() const
{
    // Lines the user leaves come back as they were given, however the box shows them.
    if (!Memo->document()->isModified())
        return m_given;
    QStringList lines = BoxLines(*Memo);
    // An empty box still counts as one empty line, which stands for no lines at all.
    if (lines.size() == 1 && lines.constFirst().isEmpty())
        return {};
    // Typing "a" and Enter shows two lines, "a" and an empty one, and comes back as just "a".
    if (BoxEndsInTypedBreak(*Memo))
        lines.removeLast(); // a final line break ends the last line, it opens no new one
    return lines;
}

// The list is kept beside the box because Lines returns it as long as the document is not marked
// as modified.
void TMemoPropEditor::SetLines(const QStringList& lines)
{
    m_given = lines;
    SetBoxLines(*Memo, lines);
}

TCheckPropEditor::TCheckPropEditor(QWidget* parent)
    : TPropEditor(parent)
{
    Check = new QCheckBox(QStringLiteral(" "), PropPanel);
    Check->setObjectName(QStringLiteral("Check"));
    Check->setGeometry(4, 2, 97, 17);
}

TFilePropEditor::TFilePropEditor(QWidget* parent, bool saveDialog)
    : TPropEditor(parent)
{
    FileEdit = new TFileEdit(PropPanel, saveDialog);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    FileEdit->setGeometry(4, 1, 64, 20);
}

TSaveFilePropEditor::TSaveFilePropEditor(QWidget* parent)
    : TFilePropEditor(parent, true)
{
}

TSpinPropEditor::TSpinPropEditor(QWidget* parent)
    : TPropEditor(parent)
{
    Spin = NewSpin(PropPanel, "Spin", 4, 1, 64, 20);
}

TRangePropEditor::TRangePropEditor(QWidget* parent)
    : TPropEditor(parent)
{
    MinEdit = NewEdit(PropPanel, "MinEdit", 4, 1, 64, 20);
    MaxEdit = NewEdit(PropPanel, "MaxEdit", 80, 1, 64, 20);
}

TDayTimePropEditor::TDayTimePropEditor(QWidget* parent)
    : TPropEditor(parent)
{
    HourSpin = NewSpin(PropPanel, "HourSpin", 4, 1, 40, 20);
    MinuteSpin = NewSpin(PropPanel, "MinuteSpin", 44, 1, 40, 20);
    SecondSpin = NewSpin(PropPanel, "SecondSpin", 84, 1, 40, 20);
    // The upper limits keep the total within a day: 23:59:59 is 86399 seconds, and
    // TDayTimeProp::WriteBack divides by 86400, so the fraction stays below 1.
    HourSpin->SetMaxValue(23);
    MinuteSpin->SetMaxValue(59);
    SecondSpin->SetMaxValue(59);
    SetToolTipText(HourSpin, QStringLiteral("H"));
    SetToolTipText(MinuteSpin, QStringLiteral("M"));
    SetToolTipText(SecondSpin, QStringLiteral("S"));
}

TValueLabelPropEditor::TValueLabelPropEditor(QWidget* parent, const QString& initialText)
    : TPropEditor(parent)
{
    ValueLabel = new TClickLabel(PropPanel);
    ValueLabel->setObjectName(QStringLiteral("ValueLabel"));
    ValueLabel->setGeometry(4, 4, 64, 20);
    ValueLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Goes through SetValueText so that the label gets its width together with its text.
    SetValueText(initialText);
}

void TValueLabelPropEditor::SetValueText(const QString& text)
{
    ValueLabel->setText(text);
    LayoutValue();
}

// Makes the label as wide as its text plus 2 pixels, but at least 64: a text of 100 gives 102, one
// of 30 gives 64. It has to run after each change of text, which SetValueText sees to.
void TValueLabelPropEditor::LayoutValue()
{
    if (!ValueLabel)
        return;
    const int needed = ValueLabel->fontMetrics().horizontalAdvance(ValueLabel->text()) + 2;
    ValueLabel->resize(std::max(64, needed), ValueLabel->height());
}

// The starting text stands until SetValueText replaces it; TFormatProp::ChangeBtnClick does so
// when EditFormat reports success.
TFormatPropEditor::TFormatPropEditor(QWidget* parent)
    : TValueLabelPropEditor(parent, QStringLiteral("Format"))
{
}

// TSyncProp::ChangeBtnClick puts the edited sequence in place of this text.
TSyncPropEditor::TSyncPropEditor(QWidget* parent)
    : TValueLabelPropEditor(parent, QStringLiteral("Synchron."))
{
}

// The caption is translated when the row is built, and the dots are added afterwards so they are
// not part of the lookup. TDialogProp::ChangeBtnClick stores the dialog's result without touching
// this text.
TDialogPropEditor::TDialogPropEditor(QWidget* parent)
    : TValueLabelPropEditor(parent, Translate(QStringLiteral("Bearbeiten")) + QStringLiteral("..."))
{
}
