/*
 * Implements the passive elements of a panel: a scale of marks, a text label, a frame or line, a
 * picture and a filled shape. They share one pattern: Paint lets the base class draw first,
 * EditProperties works mostly on local copies and applies them when the dialog returns 1, and
 * ReadElementData takes the fields in exactly the order WriteElementData wrote them, base data
 * first. Numbers from a record are checked or clamped before they become enum values or sizes. The
 * picture element alone keeps more state, because its file may arrive after the call that asked
 * for it.
 */
#include "frontpanel/elements/decor/Decor.h"

#include "core/model/FormatVersion.h"
#include "core/model/Translator.h"
#include "frontpanel/elements/NotShown.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Filer.h"
#include "platform/Picture.h"
#include "platform/PictureStore.h"
#include "ui/Formats.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/WidgetHelpers.h"

#include <QPainter>

#include <algorithm>

namespace {

// Ends every decor dialog: the run-time row when the page is in edit mode.
int RunDialog(TDefault_Dlg& dlg, TFP_Element& element)
{
    if (element.userEdit)
        dlg.PropScrollbox->AddCheckProp(Tr("Zur Laufzeit einstellbar"), element.LaufzeitEinstellbar);
    return dlg.Execute();
}

// Width first, then height, 16 bits each; ReadSize depends on this order. The elements in this
// file all store their size this way, at different places in their records.
void WriteSize(TWriter& writer, const QWidget& w)
{
    writer.WriteRawInt16(int16_t(w.width()));
    writer.WriteRawInt16(int16_t(w.height()));
}

QSize ReadSize(TReader& reader)
{
    // A negative number in a record becomes 0, so -5 by 30 is read as 0 by 30.
    const int w = std::max<int>(reader.ReadRawInt16(), 0);
    const int h = std::max<int>(reader.ReadRawInt16(), 0);
    return {w, h};
}

// The background colour matters only if the element paints its own. The dialogs ask this before
// they offer the colour row and again before they apply the colour.
bool OwnBackground(const TFP_Element& e)
{
    return !e.GetBisteTransparent() && !e.BackgroundFromPanel;
}

} // namespace

// --- Scale ------------------------------------------------------------------------------------

TSkale::TSkale(QWidget* owner)
    : TFP_Element(owner)
{
    resize(200, 30);
}

// Clamped to the range of the dialog's spin row before it is narrowed to 16 bits. The lower limit
// keeps MarkPosition from dividing by 0: a stored 0 becomes 1.
void TSkale::SetSKTeile(int n)
{
    SKTeile = int16_t(std::clamp(n, 1, 100));
    update();
}

// At least 1, because IsLongMark divides by the step.
void TSkale::SetSKGrossSchritt(int n)
{
    SKGrossSchritt = int16_t(std::clamp(n, 1, 100));
    update();
}

// Marks count from 1. A start beyond the last mark is allowed and leaves the scale without long
// marks: 10 divisions have 11 marks, so a start of 50 makes none long.
void TSkale::SetSKGrossStart(int n)
{
    SKGrossStart = int16_t(std::clamp(n, 1, 100));
    update();
}

void TSkale::SetSKOrientierung(TOrientierung o)
{
    SKOrientierung = o;
    update();
}

// Pixel position of mark i, counted from 1, along the scale. Mark 1 lies on the first pixel inside
// the frame, mark SKTeile + 1 on the last. It multiplies before it divides, so rounding does not
// add up: 200 pixels without a frame and 10 divisions give 0 for mark 1, 19 for mark 2 and 199 for
// mark 11.
int TSkale::MarkPosition(int i) const
{
    const int f = FrameWidth();
    // This is the direction of the marks, not of the scale: horizontal marks are stacked along the
    // height.
    const bool horizontal = SKOrientierung == rechts || SKOrientierung == links;
    const int extent = horizontal ? height() : width();
    return f + ((extent - 2 * f - 1) * (i - 1)) / std::max<int>(SKTeile, 1);
}

// With start 1 and step 5 the marks 1, 6 and 11 are long; marks before the start are short.
bool TSkale::IsLongMark(int i) const
{
    return i >= SKGrossStart && SKGrossSchritt > 0 && (i - SKGrossStart) % SKGrossSchritt == 0;
}

void TSkale::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    const int f = FrameWidth();
    const int w = width();
    const int h = height();
    canvas.Pen = TCanvasPen{SKFarbe, 1, Qt::SolidLine, TPenMode::Copy};
    auto line = [&](int x1, int y1, int x2, int y2) {
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    };
    // One mark more than divisions, as both ends carry one.
    for (int i = 1; i <= SKTeile + 1; ++i) {
        const int p = MarkPosition(i);
        const bool isLong = IsLongMark(i);
        // The orientation says from which edge the short marks reach to the middle: left for
        // rechts, right for links, bottom for oben, top for unten. A long mark first gets a line
        // across the whole area, and the short one then falls on top of it.
        switch (SKOrientierung) {
        case rechts:
            if (isLong)
                line(f, p, w - f, p);
            line(f, p, w / 2, p);
            break;
        case links:
            if (isLong)
                line(f, p, w - f, p);
            line(w - f, p, w / 2, p);
            break;
        case oben:
            if (isLong)
                line(p, f, p, h - f);
            line(p, h - f, p, h / 2);
            break;
        case unten:
            if (isLong)
                line(p, f, p, h - f);
            line(p, f, p, h / 2);
            break;
        }
    }
}

int TSkale::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Tr("Skale"), 0);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    int32_t orientation = SKOrientierung;
    // The chosen index is cast straight to TOrientierung below, so the entries must stay in the
    // order of the enum.
    sheet.AddComboProp(Tr("Orientierung"), orientation, {Tr("Rechts"), Tr("Links"), Tr("Auf"), Tr("Ab")}, 120);
    int32_t divisions = SKTeile;
    int32_t step = SKGrossSchritt;
    int32_t start = SKGrossStart;
    sheet.AddSpinProp(Tr("Teilungen"), divisions, 1, 100, 64);
    sheet.AddSpinProp(Tr("Abstand"), step, 1, 100, 64);
    sheet.AddSpinProp(Tr("Start"), start, 1, 100, 64);
    sheet.AddColorProp(Tr("Farbe"), SKFarbe);
    int32_t background = HintergrundFarbe;
    if (OwnBackground(*this))
        sheet.AddColorProp(Tr("Hintergrund"), background);
    const int result = RunDialog(dlg, *this);
    if (result == 1) {
        SetSKTeile(divisions);
        SetSKGrossSchritt(step);
        SetSKGrossStart(start);
        if (OwnBackground(*this))
            SetHintergrundFarbe(background);
        const auto o = TOrientierung(std::clamp(orientation, 0, 3));
        // Taken before the new orientation is set. Width and height swap only when the marks turn
        // between horizontal and vertical, so a scale of 200 by 30 becomes 30 by 200; from rechts
        // to links the size stays.
        const bool wasHorizontal = SKOrientierung == rechts || SKOrientierung == links;
        if (wasHorizontal != (o == rechts || o == links))
            resize(height(), width());
        SetSKOrientierung(o);
    }
    update();
    return result;
}

void TSkale::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    // The start goes before the step here, unlike in the dialog; ReadElementData follows this
    // order.
    writer.WriteRawInt16(SKTeile);
    writer.WriteRawInt16(SKGrossStart);
    writer.WriteRawInt16(SKGrossSchritt);
    writer.WriteRawByte(SKOrientierung);
    WriteSize(writer, *this);
    writer.WriteInteger(SKFarbe);
}

void TSkale::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    // Goes through the setters so that numbers from the record get the same clamping as those from
    // the dialog.
    SetSKTeile(reader.ReadRawInt16());
    SetSKGrossStart(reader.ReadRawInt16());
    SetSKGrossSchritt(reader.ReadRawInt16());
    const uint8_t o = reader.ReadRawByte();
    // A number above the last orientation falls back to oben.
    SKOrientierung = o <= unten ? TOrientierung(o) : oben;
    const QSize size = ReadSize(reader);
    // Older records end before the colour. Reading it from them would eat into the data that
    // follows, so the present colour stays.
    if (version >= FormatVersion::kPrintSettings)
        SKFarbe = reader.ReadInteger();
    resize(size);
}

// --- Label ------------------------------------------------------------------------------------

TBeschriftung::TBeschriftung(QWidget* owner)
    : TFP_Element(owner)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9);
    setFont(f);
    FontColor = 0;
    resize(60, 20);
    BackgroundFromPanel = true;
    HintergrundFarbe = FPState().DesignPanelColor;
}

void TBeschriftung::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    const int f = FrameWidth();
    canvas.Painter()->save();
    // Keeps long text off the frame. The clip belongs to the saved painter state and ends with the
    // restore below.
    canvas.Painter()->setClipRect(QRect(f, f, width() - 2 * f, height() - 2 * f), Qt::IntersectClip);
    canvas.TransparentText = true;
    canvas.Font = font();
    canvas.FontColor = FontColor;
    const int tw = canvas.TextWidth(Text);
    const int y = (height() - canvas.TextHeight(Text)) / 2;
    // Text that is too wide loses its end when aligned left and its beginning when aligned right.
    // Centred, it loses both sides alike: 80 pixels of text in a width of 60 start at -10.
    const int x = Alignment == Left ? f : Alignment == Right ? width() - f - tw : (width() - tw) / 2;
    canvas.TextOut(x, y, Text);
    canvas.Painter()->restore();
}

int TBeschriftung::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Tr("Text"), 0);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    QString text = Text;
    sheet.AddEditProp(Tr("Text"), text, 60, 190);
    QFont f = font();
    sheet.AddFontNameProp(Tr("Schriftart"), f);
    sheet.AddFontStyleProp(Tr("Stil"), f);
    int32_t colour = FontColor;
    sheet.AddColorProp(Tr("Farbe"), colour);
    int32_t background = HintergrundFarbe;
    if (OwnBackground(*this))
        sheet.AddColorProp(Tr("Hintergrund"), background);
    // List order: left, centre, right.
    int32_t alignment = Alignment == Left ? 0 : Alignment == Center ? 1 : 2;
    sheet.AddComboProp(Tr("Ausrichtung"), alignment, {Tr("Links"), Tr("Mitte"), Tr("Rechts")}, 80);
    const int result = RunDialog(dlg, *this);
    if (result == 1) {
        SetText(text);
        setFont(f);
        FontColor = colour;
        if (OwnBackground(*this))
            SetHintergrundFarbe(background);
        // The index goes through a table and not a cast, because the list has Center in the middle
        // while the enum has it above Left as the upper limit that ReadElementData checks.
        static constexpr TAlignment kOrder[] = {Left, Center, Right};
        Alignment = kOrder[std::clamp(alignment, 0, 2)];
    }
    update();
    return result;
}

void TBeschriftung::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    WriteFontRecord(writer, font());
    writer.WriteRawInt32(FontColor);
    writer.WriteRawInt32(Alignment);
    // The limit of 60 is the same as in the dialog's edit row and has to match the one in
    // ReadElementData.
    writer.WriteRawShortString(Text, 60);
    WriteSize(writer, *this);
}

void TBeschriftung::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    setFont(ReadFontRecord(reader, font()));
    FontColor = reader.ReadRawInt32();
    // Read from every record to stay in step with the stream, but used only from format
    // kPanelPages on and within the known range; otherwise the present alignment stays.
    const int32_t alignment = reader.ReadRawInt32();
    if (version >= FormatVersion::kPanelPages && alignment >= Left && alignment <= Center)
        Alignment = TAlignment(alignment);
    Text = reader.ReadRawShortString(60);
    resize(ReadSize(reader));
}

// --- Frame ------------------------------------------------------------------------------------

TRahmen::TRahmen(QWidget* owner)
    : TFP_Element(owner)
{
    BackgroundFromPanel = true;
}

void TRahmen::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    const int32_t light = ColorToRGB(clBtnHighlight);
    const int32_t shadow = ColorToRGB(clBtnShadow);
    // A lowered frame has the shadow at the top and left and the light at the bottom and right; a
    // raised one has them the other way round.
    const int32_t first = Style == bsLowered ? shadow : light;
    const int32_t second = Style == bsLowered ? light : shadow;
    const int r = width() - 1;
    const int b = height() - 1;
    auto line = [&](int32_t colour, int x1, int y1, int x2, int y2) {
        canvas.Pen = TCanvasPen{colour, 1, Qt::SolidLine, TPenMode::Copy};
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    };
    // A box: the top and left edges in the first colour, bottom and right in the second; a
    // frame: the same twice, one pixel apart, the inner one turned; a line: two lines.
    auto box = [&](int x0, int y0, int x1, int y1, int32_t tl, int32_t br) {
        // The order settles the corners: the top right one keeps tl, since the right edge starts
        // one pixel lower, while the bottom left one ends up in br, which is drawn last.
        line(tl, x0, y1, x0, y0);
        line(tl, x0, y0, x1 + 1, y0);
        line(br, x1, y0 + 1, x1, y1);
        line(br, x1, y1, x0 - 1, y1);
    };
    switch (Shape) {
    case bsBox: box(0, 0, r, b, first, second); break;
    case bsFrame:
        // Each of the two boxes has a single colour. At 100 by 50 the first spans 0..98 and 0..48,
        // the second 1..99 and 1..49; together they look like a groove or a ridge. The second
        // covers the first where they cross, so their order counts.
        box(0, 0, r - 1, b - 1, first, first);
        box(1, 1, r, b, second, second);
        break;
    case bsTopLine:
        line(first, 0, 0, r + 1, 0);
        line(second, 0, 1, r + 1, 1);
        break;
    case bsBottomLine:
        line(first, 0, b - 1, r + 1, b - 1);
        line(second, 0, b, r + 1, b);
        break;
    case bsLeftLine:
        line(first, 0, 0, 0, b + 1);
        line(second, 1, 0, 1, b + 1);
        break;
    case bsRightLine:
        line(first, r - 1, 0, r - 1, b + 1);
        line(second, r, 0, r, b + 1);
        break;
    }
}

int TRahmen::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Tr("Rahmen"), 0);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    // List entries in their order, as shapes.
    static constexpr TShape kShapes[] = {bsFrame, bsBox, bsLeftLine, bsRightLine, bsTopLine, bsBottomLine};
    // Turns the shape into its place in the list; kShapes[...] after the dialog turns the place
    // back into the shape. The entries of the combo row must match kShapes one for one.
    int32_t shape = int32_t(std::find(std::begin(kShapes), std::end(kShapes), Shape) - std::begin(kShapes));
    const QString line = Tr("Linie") + QLatin1Char(' ');
    sheet.AddComboProp(Tr("Stil"), shape,
                       {Tr("Rahmen"), Tr("Panel"), line + Tr("Links"), line + Tr("Rechts"), line + Tr("Oben"),
                        line + Tr("Unten")},
                       130);
    int32_t style = Style == bsRaised ? 0 : 1;
    sheet.AddComboProp(Tr("Linie"), style, {Tr("Erhöhung"), Tr("Vertiefung")}, 130);
    const int result = RunDialog(dlg, *this);
    if (result == 1) {
        // Clamped so that an index outside the list cannot read past the table.
        Shape = kShapes[std::clamp(shape, 0, 5)];
        Style = style == 0 ? bsRaised : bsLowered;
    }
    update();
    return result;
}

void TRahmen::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    WriteSize(writer, *this);
    writer.WriteRawByte(Shape);
    writer.WriteRawByte(Style);
}

void TRahmen::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    resize(ReadSize(reader));
    const uint8_t shape = reader.ReadRawByte();
    const uint8_t style = reader.ReadRawByte();
    // An unknown shape becomes a box, and a style other than bsRaised counts as lowered.
    Shape = shape <= bsRightLine ? TShape(shape) : bsBox;
    Style = style == bsRaised ? bsRaised : bsLowered;
}

// --- Picture ----------------------------------------------------------------------------------

TLogo::TLogo(QWidget* owner)
    : TFP_Element(owner)
{
    Hint = QStringLiteral("Bitmap");
    LoadPicture();
}

// Loads the file in BildDatei and leaves the size alone, unless the placeholder has to be shown.
void TLogo::LoadPicture(bool chosen)
{
    TakePicture(chosen, TFit::Placeholder);
}

// Fetches the picture named in BildDatei and settles the element's size by fit: None leaves the
// size alone, Placeholder resizes only when the placeholder is shown, Picture resizes only to a
// real picture. It may run twice for one request, the second time from the store's callback.
void TLogo::TakePicture(bool chosen, TFit fit)
{
    // Found as a data file and decoded away from the window, kept; when it comes it is taken if
    // still the one named, and the name becomes the file's as found.
    TFilePicture found;
    found.State = TPictureState::NotShown;
    // BildDatei is overwritten with the file as found, so the name asked for is kept apart. If
    // BildDatei still equals m_found, nobody has changed it and the search repeats with the first
    // name: "a.bmp" found as "pics/a.bmp" is looked for as "a.bmp" again. A different or empty
    // BildDatei is taken as a new request.
    if (BildDatei != m_found || m_found.isEmpty())
        m_named = BildDatei;
    if (const QString name = m_named; !name.isEmpty()) {
        found = PictureStore().Find(DataFilePicture(name), this, [this, name, chosen, fit] {
            // If another name was asked for in the meantime, this answer is out of date and is
            // dropped. Otherwise the whole step runs again with the same chosen and fit, so the
            // resize happens once the picture is there.
            if (m_named == name)
                TakePicture(chosen, fit);
        });
        // While the picture is still on its way, the name stays as it was given.
        if (found.State != TPictureState::Coming)
            BildDatei = m_found = found.File;
    }
    // The old picture goes first, so that its memory can take the new one.
    Picture = QImage();
    m_coming = found.State == TPictureState::Coming;
    // During the wait there is neither a picture nor a placeholder, only the message, and the size
    // does not change.
    if (m_coming) {
        SetNotShown(PictureComingWord(BildDatei), QString());
    } else {
        if (found.State == TPictureState::Shown)
            Picture = found.Picture;
        SetPictureNotShown(*this, BildDatei, BildDatei.isEmpty() ? QString() : found.Why, chosen);
    }
    // Nothing could be shown: a white square of 40 by 40 with a border and a cross takes the
    // picture's place.
    if (Picture.isNull() && !m_coming) {
        Picture = QImage(40, 40, QImage::Format_RGB32);
        Picture.fill(Qt::white);
        QPainter p(&Picture);
        p.setPen(Qt::black);
        p.drawRect(0, 0, 39, 39);
        p.drawLine(0, 0, 39, 39);
        p.drawLine(0, 39, 39, 0);
        p.end();
        if (fit == TFit::Placeholder)
            FitToPicture();
    } else if (fit == TFit::Picture && !m_coming) {
        FitToPicture();
    }
    update();
}

// The frame counts on both sides: the 40-pixel placeholder in a frame of 2 makes the element 44 by
// 44.
void TLogo::FitToPicture()
{
    const int f2 = 2 * FrameWidth();
    resize(Picture.width() + f2, Picture.height() + f2);
}

void TLogo::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    const int f = FrameWidth();
    m_drawing.Draw(*canvas.Painter(), QRect(f, f, width() - 2 * f, height() - 2 * f), Picture);
    // Outside edit mode the message appears only while the picture is coming; a picture that
    // failed then shows just the placeholder.
    if (userEdit || m_coming)
        PaintNotShown(*this, canvas);
}

int TLogo::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, 0);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    QString file = BildDatei;
    sheet.AddFileProp(QStringLiteral("Bitmap"), file, 255, 300,
                      QStringLiteral("Bitmap (*.bmp)|*.bmp|Bitmap (*.gif)|*.gif|Bitmap (*.jpg)|*.jpg"),
                      QStringLiteral("BMP"));
    // This is a one-time order and not a stored property: each dialog starts with it off. Without
    // it the new picture goes into the present size.
    bool oneToOne = false;
    sheet.AddCheckProp(Tr("Grösse") + QStringLiteral(" 1:1"), oneToOne);
    const int result = RunDialog(dlg, *this);
    if (result == 1) {
        BildDatei = file;
        TakePicture(true, oneToOne ? TFit::Picture : TFit::Placeholder);
    }
    return result;
}

void TLogo::EditFrameAndBackground()
{
    TFP_Element::EditFrameAndBackground();
    // The frame may have become wider or narrower, so the element is fitted anew around the
    // picture at its own size.
    FitToPicture();
}

void TLogo::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    writer.WriteRawShortString(BildDatei, 255);
    WriteSize(writer, *this);
}

void TLogo::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    BildDatei = reader.ReadRawShortString(255);
    const QSize size = ReadSize(reader);
    // The size read here is not applied; it only decides about loading. With a side of 0 the name
    // is taken over but no picture is fetched.
    if (size.width() != 0 && size.height() != 0) {
        // The size comes from the base data; the placeholder does not change it.
        TakePicture(false, TFit::None);
    }
}

// --- Shape ------------------------------------------------------------------------------------

TFlaeche::TFlaeche(QWidget* owner)
    : TFP_Element(owner)
{
}

void TFlaeche::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    int x0 = 0, y0 = 0, x1 = width(), y1 = height();
    const int pw = PenWidth;
    // The pen lies inside the area.
    x0 += pw / 2;
    y0 += pw / 2;
    // The two sides share the pen's width so that odd and even widths both fit: a pen of 5 takes 2
    // on each side, a pen of 4 takes 2 at the left and 1 at the right. Widths 0 and 1 take
    // nothing, as (0 - 1) / 2 is 0 in whole numbers.
    x1 -= (pw - 1) / 2;
    y1 -= (pw - 1) / 2;
    if (Shape == stSquare || Shape == stRoundSquare || Shape == stCircle) {
        // The largest square that fits, centred: an area of 200 by 100 gives a side of 100 from x
        // = 50 to x = 150. The right and lower edges are computed from the moved left and upper
        // ones, so they come last.
        const int side = std::min(x1 - x0, y1 - y0);
        x0 += (x1 - x0 - side) / 2;
        y0 += (y1 - y0 - side) / 2;
        x1 = x0 + side;
        y1 = y0 + side;
    }
    // Width 0 means no outline and needs NoPen, since Qt draws a pen of width 0 as a thin line.
    canvas.Pen = TCanvasPen{PenColor, pw, pw == 0 ? Qt::NoPen : Qt::SolidLine, TPenMode::Copy};
    canvas.Brush = TCanvasBrush{FillColor, Qt::SolidPattern};
    switch (Shape) {
    case stEllipse:
    case stCircle: canvas.Ellipse(x0, y0, x1, y1); break;
    case stRoundRect:
    case stRoundSquare: {
        // The corner radius is a quarter of the shorter side: 80 by 40 gives 10.
        const int r = std::min(x1 - x0, y1 - y0) / 4;
        // Drawn with Qt's painter directly; saving and restoring keeps its pen and brush from
        // leaking into later canvas drawing.
        canvas.Painter()->save();
        canvas.Painter()->setPen(pw == 0 ? QPen(Qt::NoPen) : QPen(TColorToQColor(PenColor), pw));
        canvas.Painter()->setBrush(TColorToQColor(FillColor));
        // Qt draws the outline of a QRect one pixel further right and down than its size, hence
        // the -1.
        canvas.Painter()->drawRoundedRect(QRect(x0, y0, x1 - x0 - 1, y1 - y0 - 1), r, r);
        canvas.Painter()->restore();
        break;
    }
    // Rectangle and square; the square has already got equal sides above.
    default: canvas.Rectangle(x0, y0, x1, y1); break;
    }
}

int TFlaeche::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Tr("Fläche"), 0);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    // List entries in their order, as shape types.
    static constexpr TShapeType kShapes[] = {stCircle, stEllipse, stRectangle, stRoundRect, stSquare, stRoundSquare};
    // As with the frame's dialog, list order and enum order are independent, and kShapes
    // translates both ways.
    int32_t shape = int32_t(std::find(std::begin(kShapes), std::end(kShapes), Shape) - std::begin(kShapes));
    sheet.AddComboProp(Tr("Stil"), shape,
                       {Tr("Kreis"), Tr("Ellipse"), Tr("Rechteck"), Tr("Rechteck, abgerundet"), Tr("Quadrat"),
                        Tr("Quadrat, abgerundet")},
                       130);
    int32_t pen = PenWidth;
    sheet.AddSpinProp(Tr("Stiftbreite"), pen, 0, 20, 64);
    int32_t penColour = PenColor;
    int32_t fill = FillColor;
    sheet.AddColorProp(Tr("Stiftfarbe"), penColour);
    sheet.AddColorProp(Tr("Füllfarbe"), fill);
    const int result = RunDialog(dlg, *this);
    if (result == 1) {
        Shape = kShapes[std::clamp(shape, 0, 5)];
        // Clamped to the range of the spin row; ReadElementData applies the same limits.
        PenWidth = int16_t(std::clamp(pen, 0, 20));
        PenColor = penColour;
        FillColor = fill;
    }
    update();
    return result;
}

void TFlaeche::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    writer.WriteRawByte(Shape);
    writer.WriteRawInt32(FillColor);
    writer.WriteRawInt32(PenColor);
    writer.WriteRawInt16(PenWidth);
    WriteSize(writer, *this);
}

void TFlaeche::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    const uint8_t shape = reader.ReadRawByte();
    // stCircle is the highest known number; anything above it becomes a rectangle.
    Shape = shape <= stCircle ? TShapeType(shape) : stRectangle;
    FillColor = reader.ReadRawInt32();
    PenColor = reader.ReadRawInt32();
    // A width outside 0..20 in the record is pulled to the nearer limit: -3 becomes 0, which means
    // no outline.
    PenWidth = int16_t(std::clamp<int>(reader.ReadRawInt16(), 0, 20));
    resize(ReadSize(reader));
}
