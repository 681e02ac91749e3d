/*
 * Plots y over x with one stored point per pixel column. AddPoint turns x into a column with
 * ColumnOfX, overwrites that slot and lets RebuildCurve hand the chart's curve pointers to the
 * filled slots. Slots, SlotSet and the curve therefore belong together: whenever the slots are
 * reassigned, the curve must be rebuilt before the chart paints again. ClearPlot does this, and it
 * is the step that fits the number of slots to the present plot width. The limits and units live
 * in the element's own fields and reach the chart through ApplyRanges; files, dialog and settings
 * change the fields first.
 */
#include "frontpanel/elements/recorders/XyRecorder.h"

#include "core/model/FormatVersion.h"
#include "core/model/Translator.h"
#include "frontpanel/ElementRows.h"
#include "frontpanel/elements/recorders/RecorderTools.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "ui/Hotkey.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/ShownValue.h"
#include "ui/WidgetHelpers.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kXyHotkeyCount = 10;
enum : int { cmXyReset = 1, cmXyPrint = 2, cmXyClipboard = 3, cmXyProperties = 4 };

// The yellow circle that shows where the inputs point.
class TPenMarker : public QWidget {
public:
    explicit TPenMarker(QWidget* parent)
        : QWidget(parent)
    {
        resize(8, 8);
        // The marker lies on top of the chart, so without this it would swallow clicks and mouse
        // moves meant for the chart below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::black);
        p.setBrush(QColor(255, 255, 0));
        // The outline is one pixel wide and centred on this rectangle's edge, so an ellipse from
        // 0.5 to 7.5 paints from 0 to 8 and just fills the 8 pixel widget without being cut.
        p.drawEllipse(QRectF(0.5, 0.5, 7, 7));
    }
};

} // namespace

TFPXY::TFPXY(QWidget* owner)
    : TFP_Element(owner)
{
    BevelOuter = bvLowered;
    BevelWidth = 1;
    Popup = BuildRecorderMenu(this, {{cmXyReset, QStringLiteral("Reset")},
                                     {0, QString()},
                                     {cmXyProperties, Translate(QStringLiteral("Eigenschaften")) + QStringLiteral("...")},
                                     {0, QString()},
                                     {cmXyPrint, Lang3Q("Drucken...", "Print...", "Imprimer...")},
                                     {cmXyClipboard, Lang3Q("Zwischenablage", "Clipboard", "Presse-papiers")}},
                              [this](int tag) { Command(tag); });
    Chart = new TGraf(this);
    Chart->SetTimeMode(tmNone);
    Chart->NoZoomBox = true;
    Chart->AddCurve().CurveColor = 0x0000FF;
    Chart->Raster.XMin = XLow;
    Chart->Raster.XMax = XHigh;
    Chart->Raster.YMin = YLow;
    Chart->Raster.YMax = YHigh;
    Chart->YUnit = YUnit;
    Chart->XUnit = XUnit;
    Chart->BorderWidth = 0;
    Chart->Bevels = false;
    Chart->SetStartZeit(DateTimeToDays(Clock().LocalTime()));
    Chart->Print.Zoom = 0.5;
    Chart->Print.ZoomPos = 120;
    Chart->Print.Centred = true;
    Chart->Print.PrinterIndex = -1;
    setMinimumSize(115, 92);
    // A child of the chart, not of the element: MovePenMarker works in chart coordinates.
    PenMarker = new TPenMarker(Chart);
    PenMarker->raise();
    resize(320, 192);
    Hint = Lang3Q("XY-Schreiber", "XY-Plotter", "Plotteur-XY");
    BackgroundFromPanel = false;
    // The call names its class because virtual dispatch in a constructor stops at this class
    // anyway. It must follow the creation of the chart, whose PlotColor it sets.
    TFPXY::SetHintergrundFarbe(0xFFFFFF);
    AddActionHotkeys(*this, kXyHotkeyCount, [this](int32_t action) { HotkeyPressed(action); },
                     [this](int32_t action) { HotkeyReleased(action); });
    ApplyRanges();
    ClearPlot();
}

TFPXY::~TFPXY() = default;

void TFPXY::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    if (Chart)
        LayoutChart();
}

// The chart fills the element; also done at once for a hidden element, whose resize events
// wait until it is shown.
void TFPXY::LayoutChart() const
{
    const int frame = FrameWidth();
    const QRect inside = rect().adjusted(frame, frame, -frame, -frame);
    // This runs for every added point through PlotWidth, so the geometry is set only when it
    // really differs.
    if (Chart->geometry() != inside)
        Chart->setGeometry(inside);
}

int TFPXY::PlotWidth() const
{
    LayoutChart();
    // At least 1, because ColumnOfX and XAtColumn divide by this width and ClearPlot sizes the
    // slots with it.
    return std::max(1, Chart->PlotRect().width());
}

// Gives the nearest column for x, or -1 when x has none. With limits -10 to 10 and a width of 200
// the step is 0.1, so x = 0 gives column 100. x = 10 gives 200, one past the last slot, so a
// caller must also check the upper bound, as AddPoint does.
int TFPXY::ColumnOfX(double x) const
{
    // Written as a negated range test so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(x >= XLow && x <= XHigh))
        return -1;
    const double step = (XHigh - XLow) / PlotWidth();
    // Equal limits give a step of 0, which must not reach the division below.
    if (!(step > 0))
        return -1;
    return int(RoundHalfEven((x - XLow) / step));
}

// The inverse of ColumnOfX: with -10 to 10 on 200 pixels, column 50 stands for -10 + 50 * 20 / 200
// = -5.
double TFPXY::XAtColumn(int i) const
{
    return XLow + i * (XHigh - XLow) / PlotWidth();
}

void TFPXY::AddPoint(double x, double y)
{
    const int w = PlotWidth();
    // Slots belong to pixel columns, so after a change of the plot's width the old ones no longer
    // fit. The points drawn so far are dropped and the new point starts an empty plot.
    if (int(Slots.size()) != w)
        ClearPlot();
    const int c = ColumnOfX(x);
    if (c < 0 || c >= w)
        return;
    // The same y in a filled slot would change nothing worth drawing, so the rebuild and the
    // repaint are saved. The slot then keeps the x it already had.
    if (SlotSet[size_t(c)] && Slots[size_t(c)].Y == y)
        return;
    // The exact x is kept, not the column's. The order still holds, since a larger x never gets a
    // smaller column.
    Slots[size_t(c)] = TChartSample{x, y};
    SlotSet[size_t(c)] = true;
    RebuildCurve();
    Chart->update();
}

void TFPXY::ClearPlot()
{
    const int w = PlotWidth();
    // Reassigning may move the storage the curve points into, so RebuildCurve below has to empty
    // the curve before anything is painted.
    Slots.assign(size_t(w), TChartSample{});
    SlotSet.assign(size_t(w), false);
    for (int i = 0; i < w; ++i)
        Slots[size_t(i)].X = XAtColumn(i);
    Chart->ClearComments();
    RebuildCurve();
    ApplyRanges();
}

void TFPXY::RebuildCurve()
{
    TKurve& curve = *Chart->Curves.front();
    curve.Points.clear();
    // Goes through the slots in column order, which sorts the points by x however they arrived.
    // Columns without a point are left out.
    for (size_t i = 0; i < Slots.size(); ++i)
        if (SlotSet[i])
            curve.Points.push_back(&Slots[i]);
}

// Centres the marker on the pixel of (x, y), moved by 2. With the grid's left edge at 40, a pixel
// x of 100 and a marker 8 wide, the marker goes to 40 + 100 - 4 + 2 = 138.
void TFPXY::MovePenMarker(double x, double y)
{
    LayoutChart();
    const QPoint grid = Chart->GridRect().topLeft();
    const int px = Chart->Raster.XToPixel(x);
    const int py = Chart->Raster.YToPixel(y);
    PenMarker->move(grid.x() + px - PenMarker->width() / 2 + 2, grid.y() + py - PenMarker->height() / 2 + 2);
}

void TFPXY::ApplyRanges()
{
    Chart->YUnit = YUnit;
    Chart->XUnit = XUnit;
    Chart->SetRange(XLow, XHigh, YLow, YHigh);
    Chart->update();
}

void TFPXY::Command(int tag)
{
    switch (tag) {
    case cmXyReset: ClearPlot(); break;
    case cmXyPrint: Chart->PrintPreview(); break;
    case cmXyClipboard: Chart->CopyToClipboard(); break;
    case cmXyProperties: EditProperties(); break;
    default: break;
    }
}

void TFPXY::contextMenuEvent(QContextMenuEvent* event)
{
    if (ElementEnabled())
        Popup->popup(event->globalPos());
}

// The numbers are positions in the action list of EditProperties: 1 RST, 2 ADD, 3 CPY. PRT, number
// 4, acts on release instead, in HotkeyReleased.
void TFPXY::HotkeyPressed(int32_t action)
{
    switch (action) {
    case 1: ClearPlot(); break;
    case 2:
        if (OnAdd)
            OnAdd();
        break;
    case 3: Chart->CopyToClipboard(); break;
    default: break;
    }
}

void TFPXY::HotkeyReleased(int32_t action)
{
    if (action == 4)
        Chart->PrintDirect();
}

void TFPXY::SimStopped()
{
    ClearPlot();
}

void TFPXY::SetHintergrundFarbe(int32_t color)
{
    TFP_Element::SetHintergrundFarbe(color);
    Chart->PlotColor = color;
    Chart->update();
}

// The order and width of these fields are the file format; ReadElementData must take them in the
// same order.
void TFPXY::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    WriteExtent(writer, width());
    WriteExtent(writer, height());
    writer.WriteRawReal48(YLow);
    writer.WriteRawReal48(YHigh);
    writer.WriteRawShortString(YUnit, 10);
    writer.WriteRawReal48(XLow);
    writer.WriteRawReal48(XHigh);
    writer.WriteRawShortString(XUnit, 10);
    writer.WriteInteger(Chart->GridColor);
    writer.WriteInteger(Chart->AxisColor);
    writer.WriteInteger(Chart->UnitColor);
    WriteChartPrintSettings(writer, *Chart);
}

void TFPXY::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    const int w = reader.ReadRawInt16();
    const int h = reader.ReadRawInt16();
    YLow = reader.ReadRawReal48();
    YHigh = reader.ReadRawReal48();
    YUnit = reader.ReadRawShortString(10);
    XLow = reader.ReadRawReal48();
    XHigh = reader.ReadRawReal48();
    XUnit = reader.ReadRawShortString(10);
    resize(std::max(w, minimumWidth()), std::max(h, minimumHeight()));
    // Older data ends after the x unit. The chart then keeps the colours and print settings it
    // already has, and reading on would take bytes that belong to something else.
    if (version >= FormatVersion::kPrintSettings) {
        Chart->GridColor = reader.ReadInteger();
        Chart->AxisColor = reader.ReadInteger();
        Chart->UnitColor = reader.ReadInteger();
        Chart->ScaleFontColor = Chart->UnitColor;
        ReadChartPrintSettings(reader, *Chart);
    }
    // Comes last because the slots depend on both the new size and the new limits; it also passes
    // the limits and units to the chart.
    ClearPlot();
}

int TFPXY::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, 0);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    // A settings file loaded while the dialog stands may change ranges and units: OK takes
    // only what the person changed.
    TShown<QString> xLow(FloatToText(XLow)), xHigh(FloatToText(XHigh)), xUnit(XUnit);
    TShown<QString> yLow(FloatToText(YLow)), yHigh(FloatToText(YHigh)), yUnit(YUnit);
    sheet.AddCaptionProp(Tr("Bereich") + QStringLiteral(" X"));
    sheet.AddRangeProp(Tr("Bereich"), xLow.Value, xHigh.Value);
    sheet.AddEditProp(Tr("Einheit"), xUnit.Value, 10, 64);
    sheet.AddCaptionProp(Tr("Bereich") + QStringLiteral(" Y"));
    sheet.AddRangeProp(Tr("Bereich"), yLow.Value, yHigh.Value);
    sheet.AddEditProp(Tr("Einheit"), yUnit.Value, 10, 64);
    int32_t background = HintergrundFarbe, grid = Chart->GridColor, axis = Chart->AxisColor,
            text = Chart->UnitColor;
    sheet.AddCaptionProp(Tr("Farbe"));
    sheet.AddColorProp(Tr("Hintergrund"), background);
    sheet.AddColorProp(Tr("Raster"), grid);
    sheet.AddColorProp(Tr("Nulllinien"), axis);
    sheet.AddColorProp(Tr("Text"), text);
    const QStringList actions{QStringLiteral(" ---"), QStringLiteral("= RST"), QStringLiteral("= ADD"),
                              QStringLiteral("= CPY"), QStringLiteral("= PRT")};
    AddHotkeyRows(*this, sheet, actions);
    sheet.AddCaptionProp(Tr("Optionen"));
    sheet.AddEditProp(Tr("Hinweistext"), Hint, 0, 140);
    const int result = dlg.Execute();
    if (result == 1) {
        if (xUnit.Changed())
            XUnit = xUnit.Value.left(10);
        if (yUnit.Changed())
            YUnit = yUnit.Value.left(10);
        for (auto [text, value] : {std::pair{&xLow, &XLow}, {&xHigh, &XHigh}, {&yLow, &YLow}, {&yHigh, &YHigh}})
            if (text->Changed())
                *value = double(TextToFloat(text->Value));
        SetHintergrundFarbe(background);
        Chart->GridColor = grid;
        Chart->AxisColor = axis;
        Chart->UnitColor = text;
        Chart->ScaleFontColor = text;
        ApplyRanges();
        // The slots were filled for the old limits, so OK empties the plot, even when only a
        // colour was changed.
        ClearPlot();
    }
    return result;
}

void TFPXY::SaveSettings(TIniFile& ini, const QString& path)
{
    const QString section = path + u'.' + ElementName;
    ini.WriteFloat(section, QStringLiteral("yRangeLow"), YLow);
    ini.WriteFloat(section, QStringLiteral("yRangeHigh"), YHigh);
    ini.WriteString(section, QStringLiteral("yRangeUnit"), YUnit);
    ini.WriteFloat(section, QStringLiteral("xRangeLow"), XLow);
    ini.WriteFloat(section, QStringLiteral("xRangeHigh"), XHigh);
    ini.WriteString(section, QStringLiteral("xRangeUnit"), XUnit);
}

bool TFPXY::LoadSettings(TIniFile& ini, const QString& path, bool checkOnly)
{
    const QString section = path + u'.' + ElementName;
    // The check reads no value and changes nothing: it only tells whether all six keys of
    // SaveSettings are there.
    if (checkOnly) {
        for (const char* key : {"yRangeLow", "yRangeHigh", "yRangeUnit", "xRangeLow", "xRangeHigh", "xRangeUnit"})
            if (!ini.ValueExists(section, QString::fromLatin1(key)))
                return false;
        return true;
    }
    // The present value is the default, so a missing key leaves its field alone. Units are cut to
    // the 10 characters the element data can hold.
    YLow = ini.ReadFloat(section, QStringLiteral("yRangeLow"), YLow);
    YHigh = ini.ReadFloat(section, QStringLiteral("yRangeHigh"), YHigh);
    YUnit = ini.ReadString(section, QStringLiteral("yRangeUnit"), YUnit).left(10);
    XLow = ini.ReadFloat(section, QStringLiteral("xRangeLow"), XLow);
    XHigh = ini.ReadFloat(section, QStringLiteral("xRangeHigh"), XHigh);
    XUnit = ini.ReadString(section, QStringLiteral("xRangeUnit"), XUnit).left(10);
    ApplyRanges();
    return true;
}
