/*
 * Gives front-panel elements their common behaviour: first placement, storage, settings dialogs,
 * the framed background, focus and tooltips. A new element starts with the page's colours at the
 * next cascade point; reading its data then overwrites these defaults in exactly the order in
 * which they were written. Painting runs from paintEvent through Paint, which first brings the
 * stored colours into line with the page and then draws frame and interior. The page colour, grid,
 * cascade point and hidden panel live in one shared state, so resetting that state affects the
 * elements that exist already.
 */
#include "frontpanel/FP_Element.h"

#include "core/model/FormatVersion.h"
#include "frontpanel/Design.h"
#include "frontpanel/elements/NotShown.h"

#include "core/model/Iobt.h"
#include "core/model/Translator.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/FontStyle.h"
#include "platform/IniFile.h"
#include "platform/ModalDialogs.h"
#include "platform/MessageBox.h"
#include "platform/NotShownNotice.h"
#include "ui/Formats.h"
#include "ui/Hotkey.h"
#include "ui/PanelDlg.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "widgets/PlainText.h"

#include <QComboBox>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QRadioButton>
#include <QToolTip>

#include <algorithm>
#include <climits>

// --- Front-panel wide state ----------------------------------------------------------------

TFrontPanelState& FPState()
{
    static TFrontPanelState state;
    return state;
}

void ResetFrontPanelState()
{
    // Assigns into the existing object, so references obtained from FPState stay valid.
    FPState() = TFrontPanelState();
}

bool EditGridDrawn()
{
    const TFrontPanelState& state = FPState();
    // A grid of 0 would make PaintEditGrid divide by zero, and a grid of 1 would cover the page
    // with lines.
    return state.FPGridVisible && state.FPGrid > 1 && !state.TakingPicture && !Ctx().RuntimeMode
           && !Ctx().SimRunning;
}

void PaintEditGrid(TCanvas& canvas, QSize size, QPoint offset)
{
    const TFrontPanelState& state = FPState();
    const int g = state.FPGrid;
    canvas.Pen = TCanvasPen{state.FPGridColor, 0, Qt::SolidLine, TPenMode::Copy};
    // The extra step covers an offset to the left. With width 100 and grid 8, i runs to 13 and the
    // last line falls at 104 plus the offset, so offsets from -7 to 0 leave no line out at the
    // right edge.
    for (int i = 0; i <= size.width() / g + 1; ++i) {
        canvas.MoveTo(i * g + offset.x(), 0);
        canvas.LineTo(i * g + offset.x(), size.height());
    }
    for (int i = 0; i <= size.height() / g + 1; ++i) {
        canvas.MoveTo(0, i * g + offset.y());
        canvas.LineTo(size.width(), i * g + offset.y());
    }
}

namespace {

TBevelCut BevelFromCode(int32_t code)
{
    // Codes come from streams and from list indexes; any number other than the two bevels becomes
    // bvNone.
    return code == bvLowered ? bvLowered : code == bvRaised ? bvRaised : bvNone;
}

} // namespace

// --- Construction ---------------------------------------------------------------------------

TFP_Element::TFP_Element(QWidget* owner)
    : QWidget(owner)
{
    resize(185, 41);
    BevelInner = bvNone;
    BevelOuter = bvNone;
    BevelWidth = 1;
    BorderWidth = 0;
    ColorFromPanel = true;
    BackgroundFromPanel = false;
    Color = FPState().DesignPanelColor;
    HintergrundFarbe = FPState().DesignPanelColor;
    // Only a first place: for an element read from a project, TDesign::ReadElement moves it
    // afterwards.
    PlaceAtCascadePoint();
    SetBisteTransparent(false);
    setFocusPolicy(Qt::ClickFocus);
}

TFP_Element::~TFP_Element()
{
    // The link is cleared only while it still points here, so a component that has been tied to
    // another element keeps that one. The component itself is not deleted.
    if (Component && Component->Link == this)
        Component->Link = nullptr;
    Component = nullptr;
}

THotkey& TFP_Element::AddHotkey()
{
    // The hotkey is held by pointer, so the returned reference survives later growth of the list.
    // The order of adding is also the order in the stream.
    Hotkeys.push_back(std::make_unique<THotkey>());
    return *Hotkeys.back();
}

// --- Placement --------------------------------------------------------------------------------

void TFP_Element::PlaceAtCascadePoint()
{
    QPoint& p = FPState().CascadePoint;
    if (p.x() < 32)
        p.setX(32);
    if (p.y() < 32)
        p.setY(32);
    move(p);
    AdvanceCascade();
}

void TFP_Element::AdvanceCascade()
{
    QPoint& p = FPState().CascadePoint;
    p.setX(p.x() + 32);
    // Five places per row at x = 32, 64, 96, 128 and 160; the next step gives 192 and wraps to a
    // new row. After five rows, 25 places in all, the cascade starts again at (32, 32).
    if (p.x() >= 161) {
        p.setX(32);
        p.setY(p.y() + 32);
        if (p.y() >= 161)
            p = QPoint(32, 32);
    }
}

// --- Common element data ------------------------------------------------------------------

void TFP_Element::WriteElementData(TWriter& writer)
{
    writer.WriteInteger(ElementIndex);
    writer.WriteBoolean(GetBisteTransparent());
    // The shift makes the number negative for pages below 10000, which tells the reader that a
    // width and height follow. Page 3 is stored as -9997.
    writer.WriteInteger(FrontplattenNR - 10000);
    writer.WriteRawInt16(static_cast<int16_t>(width()));
    writer.WriteRawInt16(static_cast<int16_t>(height()));
    writer.WriteString(Hint);
    writer.WriteBoolean(LaufzeitEinstellbar);
    WriteFrameData(writer);
    // No count is written, so the reading element must already have the same number of hotkeys,
    // normally added by its constructor.
    for (const auto& hotkey : Hotkeys)
        hotkey->WriteData(writer);
    WriteWebData(writer);
}

// Mirrors WriteElementData field by field. Older versions end early, and the fields they lack keep
// the values they had. CopyElementData passes 255 to take the path for the newest layout.
void TFP_Element::ReadElementData(TReader& reader, uint8_t version)
{
    ElementIndex = reader.ReadInteger();
    SetBisteTransparent(reader.ReadBoolean());
    if (version < FormatVersion::kPanelPages)
        return;
    const int32_t page = reader.ReadInteger();
    // A negative number carries a size after it: -9997 gives page 3. Zero or more is the plain
    // page number without a size, and the element keeps its present extent.
    if (page < 0) {
        SetFrontplattenNR(page + 10000);
        const int w = reader.ReadRawInt16();
        const int h = reader.ReadRawInt16();
        // Keeps the position, which ReadElement has set before, and raises negative extents to
        // zero.
        setGeometry(x(), y(), std::max(0, w), std::max(0, h));
    } else {
        SetFrontplattenNR(page);
    }
    Hint = reader.ReadString();
    LaufzeitEinstellbar = reader.ReadBoolean();
    if (version < FormatVersion::kPrintSettings)
        return;
    ReadFrameData(reader);
    for (const auto& hotkey : Hotkeys)
        hotkey->ReadData(reader);
    ReadWebData(reader, version);
}

void TFP_Element::WriteFrameData(TWriter& writer)
{
    writer.WriteInteger(BorderWidth);
    writer.WriteInteger(BevelWidth);
    writer.WriteInteger(BevelInner);
    writer.WriteInteger(BevelOuter);
    writer.WriteInteger(HintergrundFarbe);
    writer.WriteInteger(Color);
    writer.WriteBoolean(ColorFromPanel);
    writer.WriteBoolean(BackgroundFromPanel);
}

void TFP_Element::ReadFrameData(TReader& reader)
{
    BorderWidth = reader.ReadInteger();
    BevelWidth = reader.ReadInteger();
    BevelInner = BevelFromCode(reader.ReadInteger());
    BevelOuter = BevelFromCode(reader.ReadInteger());
    HintergrundFarbe = reader.ReadInteger();
    Color = reader.ReadInteger();
    ColorFromPanel = reader.ReadBoolean();
    BackgroundFromPanel = reader.ReadBoolean();
}

namespace {

void WriteLines(TWriter& writer, const QStringList& lines)
{
    writer.WriteInteger(static_cast<int32_t>(lines.size()));
    for (const QString& line : lines)
        writer.WriteString(line);
}

// Lines that follow a count; each takes at least two bytes of the stream.
void ReadLines(TReader& reader, QStringList& lines)
{
    // The target may hold lines already, as when data is copied onto an existing element.
    lines.clear();
    const int32_t n = reader.ReadCount("HTML");
    for (int32_t i = 0; i < n; ++i)
        lines << reader.ReadString();
}

} // namespace

void TFP_Element::WriteWebData(TWriter& writer)
{
    writer.WriteInteger(WebSortOrder);
    // Stores the effective answer instead of the flag, so a decor element is written as
    // unpublished even when its flag is set.
    writer.WriteBoolean(IsPublished());
    writer.WriteBoolean(WebShowTitle);
    WriteLines(writer, WebHeadLines);
    WriteLines(writer, WebFootLines);
}

void TFP_Element::ReadWebData(TReader& reader, uint8_t version)
{
    if (version < FormatVersion::kWebPublishing) {
        // Streams without web fields sort by element index, which ReadElementData has read by this
        // time.
        WebSortOrder = ElementIndex;
        update();
        return;
    }
    WebSortOrder = reader.ReadInteger();
    WebPublish = reader.ReadBoolean();
    WebShowTitle = reader.ReadBoolean();
    ReadLines(reader, WebHeadLines);
    ReadLines(reader, WebFootLines);
    update();
}

// --- Dialogs ----------------------------------------------------------------------------------

int TFP_Element::EditProperties()
{
    return 0;
}

void TFP_Element::AddWebProperties()
{
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.setWindowTitle(TitleShowing(Hint));
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    sheet.AddCaptionProp(QStringLiteral("Web"));
    sheet.AddCheckProp(Translate(QStringLiteral("Veröffentlichen")), WebPublish);
    sheet.AddCheckProp(Translate(QStringLiteral("Titel")), WebShowTitle);
    sheet.AddSpinProp(Translate(QStringLiteral("Sortierung")), WebSortOrder, -1, 10000, 60);
    sheet.AddMemoProp(QStringLiteral("HTML (") + Translate(QStringLiteral("Kopf")) + u')',
                      WebHeadLines, 250, 150);
    sheet.AddMemoProp(QStringLiteral("HTML (") + Translate(QStringLiteral("Fuss")) + u')',
                      WebFootLines, 250, 150);
}

int TFP_Element::ShowPropertyDialog()
{
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.HelpContext = 48100;
    const int result = dlg.Execute();
    // Derived elements take over their values in ApplyProperties, which a cancelled dialog does
    // not reach. Rows have to be added before this call.
    if (result == mrOk)
        ApplyProperties();
    return result;
}

void TFP_Element::ApplyProperties() {}

void TFP_Element::EditFrameAndBackground()
{
    TPanelDlg dlg;
    dlg.DesignPanelColor = FPState().DesignPanelColor;
    const QString caption = dlg.windowTitle();
    dlg.setWindowTitle(caption + QStringLiteral(" - ") + TitleShowing(Hint) + u' ' + ElementName);
    dlg.cb_Transparent->setChecked(GetBisteTransparent());
    // The bevel value serves directly as the list index, here and on the way back, so the entries
    // of both lists must keep the order of the bevel values.
    dlg.cb_Inner->setCurrentIndex(BevelInner);
    dlg.cb_Outer->setCurrentIndex(BevelOuter);
    dlg.se_Border->SetValue(BorderWidth);
    dlg.se_Bevel->SetValue(BevelWidth);
    dlg.ColorShape->SetBrushColor(Color);
    dlg.BK_Shape->SetBrushColor(HintergrundFarbe);
    if (ColorFromPanel)
        dlg.rb_Anpassen->setChecked(true);
    else
        dlg.rb_Individuell->setChecked(true);
    if (BackgroundFromPanel)
        dlg.rb_BK_Anpassen->setChecked(true);
    else
        dlg.rb_BK_Individuell->setChecked(true);
    dlg.UpdatePreview();

    // The dialog works on its own copies; the element changes only on OK.
    if (ShowModal(dlg) == mrOk) {
        SetBisteTransparent(dlg.cb_Transparent->isChecked());
        BevelInner = BevelFromCode(dlg.cb_Inner->currentIndex());
        BevelOuter = BevelFromCode(dlg.cb_Outer->currentIndex());
        BorderWidth = dlg.se_Border->Value();
        BevelWidth = dlg.se_Bevel->Value();
        BackgroundFromPanel = dlg.rb_BK_Anpassen->isChecked();
        SetHintergrundFarbe(dlg.BK_Shape->BrushColor());
        ColorFromPanel = dlg.rb_Anpassen->isChecked();
        // Must follow SetHintergrundFarbe, which overwrites Color when the background changes; the
        // other way round, a separately chosen frame colour would be lost.
        Color = dlg.ColorShape->BrushColor();
    }
    dlg.setWindowTitle(caption);
    update();
}

// --- Simple virtual operations ----------------------------------------------------------------

void TFP_Element::GrabBackground()
{
    // Child widgets that leave their background unpainted show the page beneath them, so
    // there is nothing to capture; a repaint brings the current picture.
    update();
}

void TFP_Element::SetBisteTransparent(bool transparent)
{
    m_transparent = transparent;
    update();
}

bool TFP_Element::GetBisteTransparent() const
{
    return m_transparent;
}

void TFP_Element::ApplyStartValue() {}
void TFP_Element::SimStopped() {}

bool TFP_Element::GetBisteHSkalierbar() const
{
    return true;
}

bool TFP_Element::GetBisteVSkalierbar() const
{
    return true;
}

void TFP_Element::SetFrontplattenNR(int32_t page)
{
    FrontplattenNR = page;
}

void TFP_Element::SaveSettings(TIniFile&, const QString&) {}

bool TFP_Element::LoadSettings(TIniFile&, const QString&, bool)
{
    return true;
}

bool TFP_Element::MatchQualifiedName(const QString& path, const QString& name)
{
    // The name is stored even when it does not match, so QualifiedName reflects the last path
    // asked about.
    QualifiedName = path + u'.' + ElementName;
    return QualifiedName == name;
}

Extended TFP_Element::AspectRatio() const
{
    // Zero stands for no fixed ratio; ApplyAspectRatio then leaves the size alone.
    return 0.0L;
}

void TFP_Element::SetHintergrundFarbe(int32_t color)
{
    // Paint calls this every time it draws the background. Without the early return, each paint
    // would request another one without end, and would also overwrite Color.
    if (color == HintergrundFarbe)
        return;
    HintergrundFarbe = color;
    update();
    Color = color;
}

void TFP_Element::HotkeyDown(uint16_t key, uint8_t shift)
{
    for (const auto& hotkey : Hotkeys)
        hotkey->KeyDown(key, shift);
}

void TFP_Element::HotkeyUp(uint16_t key, uint8_t)
{
    for (const auto& hotkey : Hotkeys)
        hotkey->KeyUp(key);
}

void TFP_Element::PaintToBitmap(QImage& bitmap)
{
    if (bitmap.size() != size() || bitmap.isNull())
        bitmap = QImage(size(), QImage::Format_RGB32);
    bitmap.fill(TColorToQColor(FPState().DesignPanelColor));
    // An empty size gives a null image, on which a painter cannot be opened.
    if (width() <= 0 || height() <= 0)
        return;
    QPainter painter(&bitmap);
    QWidget* parent = parentWidget();
    // The region is in the parent's coordinates and its top left corner lands at the picture's
    // origin: for an element at (100, 40), page pixel (100, 40) becomes pixel (0, 0).
    if (GetBisteTransparent() && parent && parent != FPState().HiddenPanel) {
        // The page beneath the element, with the element on top.
        parent->render(&painter, QPoint(), QRegion(geometry()),
                       QWidget::DrawWindowBackground | QWidget::DrawChildren);
    } else {
        render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
}

bool TFP_Element::IsPublished() const
{
    // Decor (labels, scales, frames, pictures) is never published.
    return WebPublish && !TDesign::IsDecorElement(this);
}

bool TFP_Element::CanPublish()
{
    if (IsPublished())
        return true;
    // Sets the flag for a moment to find out whether it is all that is missing. A decor element
    // answers no even then.
    WebPublish = true;
    const bool result = IsPublished();
    WebPublish = false;
    return result;
}

// --- Painting -------------------------------------------------------------------------------

namespace {

// One 3-D frame of `width` lines: the top colour on the left column and the top row, the
// bottom colour on the right column and the bottom row; the rectangle shrinks by one per line.
void Frame3D(TCanvas& canvas, QRect& r, int32_t top, int32_t bottom, int width)
{
    // Stops when the rectangle is used up, so an excessive width does no harm. The caller's
    // rectangle is left as the remaining interior: 10 by 10 with two lines leaves 6 by 6.
    for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
        canvas.Brush.Style = Qt::SolidPattern;
        canvas.Brush.Color = top;
        canvas.FillRect(QRect(r.left(), r.top(), 1, std::max(0, r.height() - 1)));
        canvas.FillRect(QRect(r.left(), r.top(), std::max(0, r.width() - 1), 1));
        // Drawn second and at full length, so the bottom colour also takes the corner pixels where
        // the two colours meet.
        canvas.Brush.Color = bottom;
        canvas.FillRect(QRect(r.right(), r.top(), 1, r.height()));
        canvas.FillRect(QRect(r.left(), r.bottom(), r.width(), 1));
        r.adjust(1, 1, -1, -1);
    }
}

} // namespace

void TFP_Element::PaintPanelFrame(TCanvas& canvas)
{
    const int32_t light = ColorToRGB(clBtnHighlight);
    const int32_t shadow = ColorToRGB(clBtnShadow);
    // Shrinks from frame to frame. A 185 by 41 element with both bevels 1 wide and a border of 2
    // goes to 183 by 39, 179 by 35 and 177 by 33, inset by 4 on each side, which is what
    // FrameWidth returns.
    QRect r = rect();
    if (BevelOuter != bvNone)
        Frame3D(canvas, r, BevelOuter == bvRaised ? light : shadow,
                BevelOuter == bvRaised ? shadow : light, BevelWidth);
    Frame3D(canvas, r, Color, Color, BorderWidth);
    if (BevelInner != bvNone)
        Frame3D(canvas, r, BevelInner == bvRaised ? light : shadow,
                BevelInner == bvRaised ? shadow : light, BevelWidth);
    if (r.width() > 0 && r.height() > 0) {
        canvas.Brush.Style = Qt::SolidPattern;
        canvas.Brush.Color = Color;
        canvas.FillRect(r);
    }
}

void TFP_Element::Paint(TCanvas& canvas)
{
    // Leaving the area unpainted lets the page show through. On the hidden panel there is no page
    // to show, so the element is painted solid.
    if (GetBisteTransparent() && parentWidget() != FPState().HiddenPanel)
        return;
    const int32_t panel = FPState().DesignPanelColor;
    if (ColorFromPanel && Color != panel)
        Color = panel;
    PaintPanelFrame(canvas);
    const int32_t background = BackgroundFromPanel ? panel : HintergrundFarbe;
    // Stores the colour in use. After a change of the page colour this requests one more paint,
    // which finds the colours equal and goes no further.
    SetHintergrundFarbe(background);
    canvas.Pen = TCanvasPen{background, 0, Qt::SolidLine, TPenMode::Copy};
    canvas.Brush = TCanvasBrush{background, Qt::SolidPattern};
    const int f = FrameWidth();
    if (width() - 2 * f > 0 && height() - 2 * f > 0)
        canvas.Rectangle(f, f, width() - f, height() - f);
}

void TFP_Element::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The part to paint as the clip: elements that repaint single cells skip the others.
    painter.setClipRect(event->rect());
    TCanvas canvas(&painter);
    canvas.Font = font();
    canvas.FontColor = FontColor;
    Paint(canvas);
}

int32_t TFP_Element::FrameWidth() const
{
    // Has to count the same bevels and border that PaintPanelFrame draws; otherwise the background
    // in Paint would overlap the frame or leave a gap.
    int32_t f = BorderWidth;
    if (BevelOuter != bvNone)
        f += BevelWidth;
    if (BevelInner != bvNone)
        f += BevelWidth;
    return f;
}

void TFP_Element::ApplyAspectRatio()
{
    const Extended q = AspectRatio();
    if (q <= 0.0L)
        return;
    const int32_t f2 = 2 * FrameWidth();
    // The ratio applies to the interior, and the width follows the height. With ratio 2, height 41
    // and a frame of 4, the width is 2 * 33 + 8 = 74.
    resize(static_cast<int>(RoundHalfEven(q * (height() - f2))) + f2, height());
}

void TFP_Element::DrawFocusMark(TCanvas& canvas)
{
    canvas.Pen = TCanvasPen{clRed, 1, Qt::SolidLine, TPenMode::Copy};
    canvas.Brush = TCanvasBrush{clRed, Qt::SolidPattern};
    canvas.Polygon({QPoint(3, 0), QPoint(5, 5), QPoint(0, 3)});
}

// --- Input ----------------------------------------------------------------------------------

void TFP_Element::SetElementEnabled(bool enabled)
{
    m_elementEnabled = enabled;
    // Mouse events pass to what lies beneath, while the widget stays enabled for Qt and is not
    // drawn greyed. Key input is not stopped by this attribute, hence the focus is given up below.
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
    if (!enabled && hasFocus())
        clearFocus();
}

void TFP_Element::DblClickEdit()
{
    if (userEdit || LaufzeitEinstellbar) {
        EditProperties();
        update();
    }
}

void TFP_Element::ClickFocus()
{
    if (m_elementEnabled && isEnabled() && isVisible())
        setFocus(Qt::MouseFocusReason);
}

void TFP_Element::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ClickFocus();
    QWidget::mousePressEvent(event);
}

void TFP_Element::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A left double click ends here; the default handler would let it travel on to the parent.
    if (event->button() == Qt::LeftButton)
        DblClickEdit();
    else
        QWidget::mouseDoubleClickEvent(event);
}

void TFP_Element::focusInEvent(QFocusEvent* event)
{
    // Lets elements that mark their focus in Paint show the mark at once; focusOutEvent removes it
    // in the same way.
    update();
    QWidget::focusInEvent(event);
}

void TFP_Element::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

bool TFP_Element::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The hint, and why what the element should show does not show.
        QStringList tip;
        // ShowHint governs the hint alone; the not-shown word appears even with hints turned off.
        if (ShowHint && !Hint.isEmpty())
            tip << Hint;
        if (!m_notShownWord.isEmpty())
            tip << m_notShownWord;
        if (!tip.isEmpty())
            ShowToolTipText(help->globalPos(), tip.join(u'\n'), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void TFP_Element::SetNotShown(const QString& word, const QString& told, bool chosen)
{
    // Repeating the same word requests no repaint. A new word, including an empty one that clears
    // the state, drops the cached fit, which belonged to the old word.
    if (word != m_notShownWord) {
        m_notShownWord = word;
        m_notShownFit.reset();
        update();
    }
    if (!told.isEmpty())
        TellNotShownOnce(told, told, chosen);
}

TNotShownFit& TFP_Element::NotShownFit() const
{
    // Created on first use. The reference is valid only until SetNotShown receives a different
    // word.
    if (!m_notShownFit)
        m_notShownFit = std::make_unique<TNotShownFit>();
    return *m_notShownFit;
}

// --- Helpers ----------------------------------------------------------------------------------

QString TFP_Element::FloatToText(Extended x)
{
    return ValueToText(x);
}

Extended TFP_Element::TextToFloat(const QString& text)
{
    QString s = text;
    // Accepts a decimal comma: "1,5" gives 1.5. Only the first comma is replaced, so "1.234,5"
    // becomes "1.234.5", which cannot be read and gives 0.
    const int comma = s.indexOf(u',');
    if (comma >= 0)
        s[comma] = u'.';
    bool ok = false;
    const double value = s.trimmed().toDouble(&ok);
    return ok ? static_cast<Extended>(value) : 0.0L;
}

void TFP_Element::WriteExtent(TWriter& writer, int extent)
{
    // Clamped before the cast, so 40000 is stored as 32767 instead of wrapping to -25536.
    writer.WriteRawInt16(int16_t(std::clamp(extent, -32768, 32767)));
}

void TFP_Element::SetControlColours(QWidget& control, const QColor& text, const QColor& background)
{
    QPalette colours = control.palette();
    // Different kinds of control paint from different roles; setting them together lets one call
    // serve edit fields, buttons and plain widgets.
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
        colours.setColor(role, background);
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        colours.setColor(role, text);
    control.setPalette(colours);
}

int32_t TFP_Element::FontHeightOf(const QFont& font)
{
    if (font.pixelSize() > 0)
        return -font.pixelSize();
    // A font set in points has no pixel size and is converted at 96 dots per inch: 9 points give
    // 12 pixels, returned as -12. Negative marks a character height, as SetFontHeight expects.
    return -static_cast<int32_t>(RoundHalfEven(static_cast<Extended>(font.pointSizeF()) * 96.0L / 72.0L));
}

void TFP_Element::SetFontHeight(QFont& font, int32_t height)
{
    if (height < 0) {
        font.setPixelSize(-height);
        return;
    }
    if (height == 0)
        height = 1;
    // A cell height: the largest character height whose cell fits.
    int size = height;
    // Counting down meets the largest fit first. For a cell of 20, if size 17 measures 21 and size
    // 16 measures 19, the result is 16; when nothing fits, it ends at 1.
    for (; size > 1; --size) {
        QFont probe(font);
        probe.setPixelSize(size);
        if (QFontMetrics(probe).height() <= height)
            break;
    }
    font.setPixelSize(std::max(1, size));
}

void TFP_Element::WriteFontRecord(TWriter& writer, const QFont& font)
{
    // Field order and widths must match ReadFontRecord. The height is written as a negative
    // character height even if it was read as a cell height.
    writer.WriteRawShortString(font.family(), 31);
    writer.WriteRawInt16(int16_t(FontHeightOf(font)));
    writer.WriteRawByte(FontStyleBits(font));
}

QFont TFP_Element::ReadFontRecord(TReader& reader, QFont font)
{
    const QString family = reader.ReadRawShortString(31);
    // An empty name keeps the family of the font passed in. The family is set before the height,
    // because fitting a cell height measures the font.
    if (!family.isEmpty())
        font.setFamily(family);
    SetFontHeight(font, reader.ReadRawInt16());
    SetFontStyleBits(font, reader.ReadRawByte());
    return font;
}
