// The recorder chart: the coordinate transforms of grid, curves and scales, the range rule,
// the grid and tick steps, scale labels, mouse zoom and scale dragging, deferred comment
// deletion, the print zoom and a curve of a million points.

#include "RecorderTestSupport.h"
#include "common/StepAllocations.h"

#include "frontpanel/chart/Chart.h"
#include "frontpanel/chart/ChartDialogs.h"
#include "frontpanel/chart/CoverRows.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/Colors.h"
#include "ui/Formats.h"

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextItem>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using ChartTest = RecorderTest;

// A chart whose grid is exactly w x h pixels.
std::unique_ptr<TGraf> MakeChart(int w, int h)
{
    auto chart = std::make_unique<TGraf>();
    chart->BorderWidth = 0;
    chart->Bevels = false;
    chart->resize(30 + w, h + 25);
    return chart;
}

void MouseWithKeys(QWidget& w, QEvent::Type type, QPoint at,
                   Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(w.mapToGlobal(at)), Qt::LeftButton, held, mods);
    QCoreApplication::sendEvent(&w, &event);
}

void Drag(TGraf& chart, QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    MouseWithKeys(chart, QEvent::MouseButtonPress, from, mods);
    MouseWithKeys(chart, QEvent::MouseMove, to, mods);
    MouseWithKeys(chart, QEvent::MouseButtonRelease, to, mods);
}

// Texts painted on it, where and in what size; everything else is dropped.
class TTextRecorder : public QPaintDevice {
public:
    struct TText {
        QString text;
        QPointF at;  // on the device
        int pixels;  // font height
    };
    explicit TTextRecorder(QSize size) : m_size(size), m_engine(*this) {}
    std::vector<TText> Texts;
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 1;
        }
    }

private:
    class TEngine : public QPaintEngine {
    public:
        explicit TEngine(TTextRecorder& device) : QPaintEngine(AllFeatures), m_device(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawLines(const QLineF*, int) override {}
        void drawRects(const QRectF*, int) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            m_device.Texts.push_back({item.text(), painter()->transform().map(p), item.font().pixelSize()});
        }
        Type type() const override { return User; }

    private:
        TTextRecorder& m_device;
    };
    QSize m_size;
    mutable TEngine m_engine;
};

} // namespace

TEST_F(ChartTest, TransformsOfGridCurvesAndScales)
{
    // Grid 17 x 51 over x 0..8 and y 0..5: two pixels per x unit, ten per y unit.
    TRasterMap grid;
    grid.XMin = 0;
    grid.XMax = 8;
    grid.YMin = 0;
    grid.YMax = 5;
    grid.W = 17;
    grid.H = 51;
    struct XCase {
        Extended x;
        int pixel;
    };
    // Halves go to the even neighbour: 1.5 and 2.5 both give 2, less the grid's one.
    for (const XCase& c : {XCase{0, 0}, {8, 16}, {0.25L, 1}, {0.75L, 1}, {1e30L, kChartSentinelX}})
        EXPECT_EQ(grid.XToPixel(c.x), c.pixel) << double(c.x);
    for (const XCase& c : {XCase{0, 50}, {5, 0}, {0.25L, 48}, {0.75L, 42}, {-1e30L, kChartSentinelY}})
        EXPECT_EQ(grid.YToPixel(c.x), c.pixel) << double(c.x);
    EXPECT_DOUBLE_EQ(double(grid.PixelToX(0)), 0.5);
    EXPECT_DOUBLE_EQ(double(grid.PixelToX(15)), 8.0);
    EXPECT_DOUBLE_EQ(double(grid.PixelToY(51)), 0.0);
    EXPECT_DOUBLE_EQ(double(grid.PixelToY(0)), 5.0);

    // Curves (and the x scale) place the same x one pixel left of the grid.
    const TCurveMap curve{0, 8, 0, 5, 17, 51};
    EXPECT_EQ(curve.XToPixel(0), -1);
    EXPECT_EQ(curve.XToPixel(8), 15);
    EXPECT_EQ(curve.YToPixel(2.5), 25);
    EXPECT_EQ(curve.XToPixel(1e300), kChartSentinelX);

    // The y scale leaves 25 pixels for the x scale and starts 5 pixels down.
    const TYScaleMap yScale{0, 10, 125};
    EXPECT_EQ(yScale.YToPixel(0), 105);
    EXPECT_EQ(yScale.YToPixel(10), 5);
}

TEST_F(ChartTest, RangeRule)
{
    auto chart = MakeChart(500, 200);
    chart->AddCurve();
    int events = 0;
    chart->OnZoomChanged = [&] { ++events; };

    chart->SetRange(10, 0, 5, -5);  // swapped pairs
    EXPECT_EQ(events, 1);
    EXPECT_EQ(chart->Raster.XMin, 0);
    EXPECT_EQ(chart->Raster.XMax, 10);
    EXPECT_EQ(chart->Raster.YMin, -5);
    EXPECT_EQ(chart->Raster.YMax, 5);

    // Spans below 1e-15 or above 1e15 change nothing and fire nothing.
    chart->SetRange(1, 1 + 1e-16L, 0, 1);
    chart->SetRange(0, 1e16L, 0, 1);
    chart->SetRange(0, 1, 0, std::nan(""));
    EXPECT_EQ(events, 1);
    EXPECT_EQ(chart->Raster.XMax, 10);

    // A narrow range: scales and curves keep it, the grid widens to a thousandth of XMin.
    chart->SetRange(1000, 1000.5L, 0, 1);
    EXPECT_DOUBLE_EQ(chart->XScale.XMax, 1000.5);
    EXPECT_DOUBLE_EQ(chart->Curves[0]->XMax, 1000.5);
    EXPECT_DOUBLE_EQ(double(chart->Raster.XMax), 1001.0);

    chart->YMaxLimit = 100;
    chart->SetRange(0, 10, 0, 500);
    EXPECT_EQ(chart->Raster.YMax, 100);
}

TEST_F(ChartTest, GridRunsAtHalfTheScaleStepInTimeModes)
{
    auto chart = MakeChart(500, 200);
    chart->SetTimeMode(tmNone);
    chart->SetRange(0, 10, 0, 1);
    // 10 units on 500 pixels: a line every unit (50 pixels).
    EXPECT_DOUBLE_EQ(double(chart->Raster.XStep), 1.0);

    chart->SetTimeMode(tmZeit);
    chart->SetRange(0, 3600, 0, 1);
    // An hour: the time ladder gives ten minutes on the scale, five on the grid.
    EXPECT_DOUBLE_EQ(double(chart->XTickStep), 600.0);
    EXPECT_DOUBLE_EQ(double(chart->Raster.XStep), 300.0);
}

TEST_F(ChartTest, ScaleLabels)
{
    // Relative time: plain numbers while both ends lie within 60 seconds, else durations.
    EXPECT_EQ(XScaleLabel(30.5, -59, 59, tmZeit, 0), QStringLiteral("30.5"));
    EXPECT_EQ(XScaleLabel(30.5, -60, 59, tmZeit, 0), DurationToText(30.5));
    EXPECT_EQ(XScaleLabel(30.5, 0, 60, tmZeit, 0), DurationToText(30.5));
    EXPECT_EQ(XScaleLabel(1234.6, 0, 60, tmNone, 0), QStringLiteral("1235"));
    // A y label below a hundred-thousandth of the span reads 0.
    EXPECT_EQ(YScaleLabel(1e-5, -10, 10), QStringLiteral("0"));
    EXPECT_EQ(YScaleLabel(0.5, -10, 10), QStringLiteral("0.5"));
}

// The scales' ticks and the grid's lines are the multiples of their step themselves: the time
// axis labels 0 as "0", never as the remainder ("-1.355E-20") of summing the step from the left.
TEST_F(ChartTest, TicksAreTheMultiplesOfTheStep)
{
    auto chart = MakeChart(300, 100);
    const std::pair<double, double> ranges[] = {{-0.3, 0.3},   {-1.2, 11.2}, {-0.0305, 0.2895},
                                                {-0.7, 2.3},   {-2.35, 7.65}, {-0.39, 0.11},
                                                {-0.0395, 0.0105}};
    for (const auto& [lo, hi] : ranges) {
        SCOPED_TRACE(lo);
        chart->SetRange(lo, hi, -10, 10);
        const Extended step = chart->XTickStep;
        SCOPED_TRACE(double(step));
        QStringList labels;
        ForMultiples<Extended>(chart->XScale.XMin, chart->XScale.XMax, step, true, [&](Extended x) {
            labels << XScaleLabel(double(x), chart->XScale.XMin, chart->XScale.XMax, tmZeit, 0);
            EXPECT_EQ(x, RoundHalfEven(x / step) * step);
        });
        EXPECT_TRUE(labels.contains(QStringLiteral("0"))) << labels.join(u' ').toStdString();
        EXPECT_TRUE(labels.filter(QStringLiteral("E")).isEmpty()) << labels.join(u' ').toStdString();
        // The printout counts in double precision: the same labels.
        QStringList printed;
        ForMultiples(chart->XScale.XMin, chart->XScale.XMax, double(step), true, [&](double x) {
            printed << XScaleLabel(x, chart->XScale.XMin, chart->XScale.XMax, tmZeit, 0);
        });
        EXPECT_EQ(printed, labels);
        // The grid has its line at 0.
        bool zeroLine = false;
        ForMultiples(chart->Raster.XMin, chart->Raster.XMax, chart->Raster.XStep, false,
                     [&](Extended x) { zeroLine = zeroLine || x == 0; });
        EXPECT_TRUE(zeroLine);
    }
}

TEST_F(ChartTest, BoxZoomEitherWayAndClick)
{
    auto chart = MakeChart(500, 200);
    chart->SetRange(0, 100, -10, 10);
    const QPoint g = chart->GridRect().topLeft();
    Drag(*chart, g + QPoint(100, 50), g + QPoint(300, 150));
    const TRasterMap forward = chart->Raster;
    chart->SetRange(0, 100, -10, 10);
    Drag(*chart, g + QPoint(300, 150), g + QPoint(100, 50));
    EXPECT_EQ(chart->Raster.XMin, forward.XMin);
    EXPECT_EQ(chart->Raster.XMax, forward.XMax);
    EXPECT_EQ(chart->Raster.YMin, forward.YMin);
    EXPECT_EQ(chart->Raster.YMax, forward.YMax);
    EXPECT_LT(forward.XMax - forward.XMin, 50);

    chart->SetRange(0, 100, -10, 10);
    Drag(*chart, g + QPoint(100, 50), g + QPoint(100, 50));
    EXPECT_EQ(chart->Raster.XMin, 0);
    EXPECT_EQ(chart->Raster.XMax, 100);

    // No box while the recorder runs.
    chart->Locked = true;
    Drag(*chart, g + QPoint(100, 50), g + QPoint(300, 150));
    EXPECT_EQ(chart->Raster.XMax, 100);
}

TEST_F(ChartTest, ScaleDragging)
{
    auto chart = MakeChart(500, 200);
    chart->SetRange(0, 100, -10, 10);
    const QRect xs = chart->XScaleRect();
    // 50 pixels to the right on 500: the content follows the mouse by a tenth of the span.
    Drag(*chart, xs.center(), xs.center() + QPoint(50, 0));
    EXPECT_NEAR(double(chart->Raster.XMin), -10, 1e-9);
    EXPECT_NEAR(double(chart->Raster.XMax), 90, 1e-9);

    // Shift narrows; beyond a millionth per pixel nothing happens.
    chart->SetRange(0, 1e-3L, -10, 10);
    Drag(*chart, xs.center(), xs.center() + QPoint(249, 0), Qt::ShiftModifier);
    EXPECT_EQ(chart->Raster.XMax, 1e-3L);

    // Recording: the x scale is fixed.
    chart->SetRange(0, 100, -10, 10);
    chart->RangeLocked = true;
    Drag(*chart, xs.center(), xs.center() + QPoint(50, 0));
    EXPECT_EQ(chart->Raster.XMin, 0);

    // The y scale pans without Shift and widens with it when dragged down.
    chart->RangeLocked = false;
    const QRect ys = chart->YScaleRect();
    Drag(*chart, ys.center(), ys.center() + QPoint(0, 20), Qt::ShiftModifier);
    EXPECT_NEAR(double(chart->Raster.YMin), -12, 1e-9);
    EXPECT_NEAR(double(chart->Raster.YMax), 12, 1e-9);
}

TEST_F(ChartTest, ZoomButtonsHalveAndWidenAroundTheCentre)
{
    auto chart = MakeChart(500, 200);
    chart->SetRange(0, 100, -10, 10);
    chart->ZoomYIn();
    EXPECT_EQ(chart->Raster.YMin, -5);
    EXPECT_EQ(chart->Raster.YMax, 5);
    chart->ZoomXOut();
    EXPECT_EQ(chart->Raster.XMin, -25);
    EXPECT_EQ(chart->Raster.XMax, 125);
}

TEST_F(ChartTest, DeletedCommentIsFreedAfterItsHandler)
{
    auto chart = MakeChart(500, 200);
    chart->SetRange(0, 100, -10, 10);
    TKommentar* comment = chart->AddComment(100, 50);
    ASSERT_EQ(chart->Comments.size(), 1u);
    EXPECT_FALSE(comment->text().isEmpty());
    comment->Deleted = true;
    chart->DeleteComment();
    // Still there while the handler that asked runs.
    EXPECT_EQ(chart->Comments.size(), 1u);
    EXPECT_TRUE(RunUntil([&] { return chart->Comments.empty(); }));
}

// Rectangles given from the top down show where any pixel of the area is left uncovered:
// spans that touch merge, a gap between two is found, and what lies outside shows nothing.
TEST_F(ChartTest, CoverRowsTellWhichRectanglesShowAPixel)
{
    TCoverRows cover(QRect(0, 0, 100, 10));
    const struct {
        QRect r;
        bool shows;
    } stack[] = {
        {QRect(0, 0, 10, 2), true},     // [0, 9]
        {QRect(20, 0, 10, 2), true},    // [20, 29]
        {QRect(0, 0, 30, 2), true},     // the gap [10, 19]
        {QRect(0, 0, 30, 2), false},    // covered by the three, merged
        {QRect(5, 1, 10, 2), true},     // its second row is free
        {QRect(5, 1, 10, 1), false},
        {QRect(95, 8, 20, 5), true},    // partly outside
        {QRect(95, 8, 5, 2), false},
        {QRect(100, 0, 5, 5), false},   // outside
        {QRect(-5, -5, 3, 3), false},
        {QRect(30, 0, 1, 1), true},     // touches the merged span on the right
        {QRect(0, 0, 31, 1), false},
        {QRect(40, 5, 5, 1), true},     // [40, 44]
        {QRect(35, 5, 5, 1), true},     // touches it on the left
        {QRect(35, 5, 10, 1), false},
        {QRect(60, 7, 10, 1), true},    // [60, 69]
        {QRect(50, 7, 15, 1), true},    // begins left of it
    };
    for (size_t i = 0; i < std::size(stack); ++i)
        EXPECT_EQ(cover.ShowsAndCovers(stack[i].r.topLeft(), stack[i].r.size()), stack[i].shows)
            << "rectangle " << i;
    // A label of a comment far off the view: its corner near the end of int.
    constexpr int far = std::numeric_limits<int>::max() - 10;
    EXPECT_FALSE(cover.ShowsAndCovers(QPoint(far, 0), QSize(1600, 14)));
    EXPECT_FALSE(cover.ShowsAndCovers(QPoint(0, far), QSize(1600, 14)));
    EXPECT_FALSE(cover.ShowsAndCovers(QPoint(-far, -far), QSize(1600, 14)));
}

// Only the comment labels that show a pixel of the chart are shown widgets: one that labels
// above it cover whole, or that lies outside the chart, is hidden, and shown again once
// uncovered or dragged; the one being dragged stays shown wherever it goes.
TEST_F(ChartTest, OnlyCommentsThatShowAPixelAreShown)
{
    auto chart = MakeChart(300, 200);
    chart->SetRange(0, 100, -10, 10);
    TKommentar* bottom = chart->AddComment(40, 40);
    TKommentar* wider = chart->AddComment(40, 40);
    TKommentar* top = chart->AddComment(40, 40);
    const auto shown = [&] {
        return std::vector<bool>{!bottom->isHidden(), !wider->isHidden(), !top->isHidden()};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true})) << "same text on the same spot";

    wider->SetComment(top->Comment() + QStringLiteral(", länger"));
    chart->ShowComments();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, true})) << "sticks out to the right";

    // Dragged a pixel to the right beneath the others, it stays shown; let go, it is hidden
    // again: the two above cover it together.
    MouseWithKeys(*bottom, QEvent::MouseButtonPress, QPoint(2, 2));
    MouseWithKeys(*bottom, QEvent::MouseMove, QPoint(3, 2));
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true}));
    MouseWithKeys(*bottom, QEvent::MouseButtonRelease, QPoint(3, 2));
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, true}));

    // Deleted, the wider one uncovers the bottom one's last column.
    wider->Deleted = true;
    chart->DeleteComment();
    ASSERT_TRUE(RunUntil([&] { return chart->Comments.size() == 2; }));
    EXPECT_FALSE(bottom->isHidden());

    // A new one covers the top one; dragged away, it uncovers it at once.
    TKommentar* added = chart->AddComment(40, 40);
    EXPECT_TRUE(top->isHidden());
    MouseWithKeys(*added, QEvent::MouseButtonPress, QPoint(2, 2));
    MouseWithKeys(*added, QEvent::MouseMove, QPoint(2, 60));
    EXPECT_FALSE(top->isHidden());
    MouseWithKeys(*added, QEvent::MouseButtonRelease, QPoint(2, 60));

    // Outside the chart once the view moves, inside again when it comes back.
    chart->SetRange(200, 300, -10, 10);
    EXPECT_TRUE(bottom->isHidden());
    EXPECT_TRUE(top->isHidden());
    chart->SetRange(0, 100, -10, 10);
    EXPECT_FALSE(bottom->isHidden());

    // A long label of a wide chart, far off a view zoomed in deep: hidden, and its line drawn
    // without going past the end of int.
    auto wide = MakeChart(3000, 200);
    wide->SetRange(0, 100, -10, 10);
    TKommentar* far = wide->AddComment(40, 40);
    far->SetComment(QStringLiteral("Messung am Kessel 2, ").repeated(400));
    wide->SetRange(0, 1e-7, -10, 10);
    EXPECT_TRUE(far->isHidden());
    EXPECT_FALSE(wide->grab().isNull());
}

// The recorder places its labels from its step: once placed, placing them again allocates
// nothing of the chart's own.
TEST_F(ChartTest, PlacingTheCommentsAgainAllocatesNothing)
{
    auto chart = MakeChart(300, 200);
    chart->SetRange(0, 100, -10, 10);
    for (int i = 0; i < 50; ++i)
        chart->AddComment(40 + i, 40);
    const TKommentar& top = *chart->Comments.back();
    chart->CommentDragged(top);
    const long allocations = AllocationsOf([&] { chart->CommentDragged(top); });
    if (allocations < 0)
        GTEST_SKIP() << "allocations are counted under the address sanitizer only";
    EXPECT_EQ(allocations, 0);
}

TEST_F(ChartTest, PrintZoomOfTheSizeBar)
{
    EXPECT_DOUBLE_EQ(PrintZoomForPosition(0), 10.0);
    EXPECT_DOUBLE_EQ(PrintZoomForPosition(100), 1.0);
    EXPECT_DOUBLE_EQ(PrintZoomForPosition(200), 0.1);
}

TEST_F(ChartTest, MillionPointsKeepTheirPeaks)
{
    auto chart = MakeChart(500, 200);
    chart->SetTimeMode(tmNone);
    chart->SetRange(0, 1, -2, 2);
    std::vector<TChartSample> samples(1000000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = {double(i) / double(samples.size()), 0.0};
    samples[500001].Y = 1.9;  // one sample high among half a million in its column
    TKurve& curve = chart->AddCurve();
    curve.CurveColor = 0x0000FF;
    for (const TChartSample& s : samples)
        curve.Points.push_back(&s);
    chart->SetRange(0, 1, -2, 2);
    QImage image(chart->size(), QImage::Format_RGB32);
    chart->render(&image);
    const QPoint g = chart->GridRect().topLeft();
    const int column = g.x() + chart->XScale.XToPixel(samples[500001].X);
    const int top = g.y() + chart->Raster.YToPixel(1.8);
    bool red = false;
    for (int dx = -1; dx <= 1; ++dx)
        red = red || QColorToTColor(image.pixelColor(column + dx, top)) == 0x0000FF;
    EXPECT_TRUE(red);
}

// The reduced line equals the one built sample by sample with the curve mapping, also for
// samples out of order, on the halves between two pixels, beyond the pixel range and NaN.
TEST_F(ChartTest, CurveLineMatchesTheSampleBySampleMapping)
{
    const auto reference = [](const std::vector<const TChartSample*>& points, const TCurveMap& map) {
        std::vector<QPoint> line;
        int column = 0, lo = 0, hi = 0, last = 0;
        bool open = false;
        const auto flush = [&] {
            if (!open)
                return;
            if (lo != hi) {
                line.emplace_back(column, lo);
                line.emplace_back(column, hi);
            }
            line.emplace_back(column, last);
        };
        for (const TChartSample* s : points) {
            const int px = map.XToPixel(s->X);
            const int py = map.YToPixel(s->Y);
            if (open && px == column) {
                lo = std::min(lo, py);
                hi = std::max(hi, py);
                last = py;
                continue;
            }
            flush();
            line.emplace_back(px, py);
            column = px;
            lo = hi = last = py;
            open = true;
        }
        flush();
        return line;
    };
    uint32_t noise = 99;
    const auto random = [&] {
        noise = noise * 1103515245u + 12345u;
        return double(noise >> 8) / double(1u << 24);
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct TCase {
        const char* name;
        TCurveMap map;
        std::function<TChartSample(int)> sample;
        int count;
    };
    const TCase cases[] = {
        {"dense noise", {0, 1, -1.5, 1.5, 500, 200},
         [&](int i) { return TChartSample{i / 20000.0, std::sin(i / 300.0) + random() * 0.3}; }, 20000},
        {"x out of order", {-1, 1, -1, 1, 300, 100},
         [&](int) { return TChartSample{random() * 2.2 - 1.1, random() * 2 - 1}; }, 3000},
        // 4 pixels per unit: x of a quarter lies on a half between two columns.
        {"halves", {0, 100, 0, 50, 401, 201},
         [&](int i) { return TChartSample{i / 4.0 + (i % 3 == 0 ? 1e-9 : 0), (i % 7) * 0.125}; }, 800},
        {"beyond the range and NaN", {0, 10, -1, 1, 200, 100},
         [&](int i) {
             const double ys[] = {0.5, 1e300, -1e300, nan, inf, -inf, -0.25, 3e9};
             const double x = i % 50 == 0 ? 1e12 : (i % 61 == 0 ? nan : i / 100.0);
             return TChartSample{x, ys[i % 8]};
         },
         2000},
        {"flipped y range", {0, 1, 1, -1, 200, 100},
         [&](int i) { return TChartSample{i / 1000.0, random() * 2 - 1}; }, 1000},
    };
    for (const TCase& c : cases) {
        std::vector<TChartSample> samples;
        for (int i = 0; i < c.count; ++i)
            samples.push_back(c.sample(i));
        std::vector<const TChartSample*> points;
        for (const TChartSample& s : samples)
            points.push_back(&s);
        EXPECT_EQ(CurvePolyline(points, c.map), reference(points, c.map)) << c.name;
    }
}

TEST_F(ChartTest, ZeroLinesOnTheGridEdgeLieOverTheFrame)
{
    auto chart = MakeChart(200, 100);
    chart->SetTimeMode(tmNone);
    chart->SetRange(0, 10, 0, 10);  // x = 0 is the left edge, y = 0 the bottom edge
    QImage image(chart->size(), QImage::Format_RGB32);
    chart->render(&image);
    const QPoint g = chart->GridRect().topLeft();
    const int32_t axis = chart->AxisColor;
    EXPECT_EQ(QColorToTColor(image.pixelColor(g.x(), g.y() + 50)), axis);
    EXPECT_EQ(QColorToTColor(image.pixelColor(g.x() + 100, g.y() + chart->Raster.YToPixel(0))), axis);
    // The frame stays where no zero line runs: the top edge.
    EXPECT_EQ(QColorToTColor(image.pixelColor(g.x() + 100, g.y())), chart->GridColor);
}

TEST_F(ChartTest, PrintedCommentLinesStartUnderTheGrid)
{
    auto chart = MakeChart(200, 100);
    const auto paint = [&](const QStringList& comments) {
        chart->CommentLines = comments;
        QImage page(chart->width() * 2, chart->height() * 2, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        chart->PaintChart(painter, TGraf::TPaintTarget::Bitmap, page.size(), true, false);
        return page;
    };
    const QImage without = paint({});
    const QImage with = paint({QStringLiteral("WWWW")});
    int left = with.width();
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < left; ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                left = x;
    const int gridLeft = chart->GridRect().left();
    EXPECT_GE(left, gridLeft);
    EXPECT_LT(left, gridLeft + 5);
}

// Each comment line of the printout has a row of its own below the one before, in the size of
// the first; a line too wide for the plot shrinks within its row and leaves the others as they
// were. Of many lines only the rows the page shows are painted.
TEST_F(ChartTest, PrintedCommentLinesTakeARowEachAndOnlyTheRowsOfThePage)
{
    auto chart = MakeChart(200, 100);
    chart->CommentLines = {QStringLiteral("Zeile 1"), QString(5000, u'W'), QStringLiteral("Zeile 3"),
                           QStringLiteral("Zeile 4")};
    const auto paint = [&](TGraf::TPaintTarget target, QSize size) {
        TTextRecorder page(size);
        QPainter painter(&page);
        QPoint offset;
        chart->PaintChart(painter, target, size, false, false, &offset, false, 1.0);
        painter.end();
        std::vector<TTextRecorder::TText> lines;
        for (const TTextRecorder::TText& t : page.Texts)
            if (t.text.startsWith(u"Zeile") || t.text.startsWith(u'W'))
                lines.push_back(t);
        return lines;
    };
    const auto lines = paint(TGraf::TPaintTarget::Bitmap, chart->size() * 3);
    ASSERT_EQ(lines.size(), 4u);
    const double row = lines[3].at.y() - lines[2].at.y();
    EXPECT_GT(row, 5);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_DOUBLE_EQ(lines[i].at.y() - lines[i - 1].at.y(), row) << i;
    EXPECT_LT(lines[1].pixels, lines[0].pixels) << "the wide line shrinks";
    EXPECT_EQ(lines[2].pixels, lines[0].pixels);
    EXPECT_EQ(lines[3].pixels, lines[0].pixels);

    QStringList many;
    for (int i = 0; i < 100000; ++i)
        many << QStringLiteral("Zeile %1").arg(i);
    chart->CommentLines = many;
    const QSize page(600, 850);
    const auto shown = paint(TGraf::TPaintTarget::Preview, page);
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(shown.size(), size_t(page.height()));
    EXPECT_EQ(shown.front().text, QStringLiteral("Zeile 0"));
    EXPECT_GE(shown.back().at.y() + 2, page.height()) << "the rows reach the page's bottom";
}

// The preview lays out no comment line until its text dialog shows, which then holds the leading
// lines it can take; the lines beyond come back as they were, after the edited ones.
TEST_F(ChartTest, PreviewTakesCommentLinesIntoItsMemoOnlyWhenShownAndAsFarAsItHolds)
{
    auto chart = MakeChart(200, 100);
    QStringList lines;
    for (int i = 0; i < 5000; ++i)
        lines << QStringLiteral("Zeile %1").arg(i);
    chart->CommentLines = lines;
    TScopedDialogResponder dialogs;
    dialogs.Answer([](QDialog& d) {
        auto& preview = static_cast<TPreviewDlg&>(d);
        EXPECT_TRUE(preview.TextDlg->Memo1->document()->isEmpty()) << "not laid out";
        preview.findChild<QPushButton*>(QStringLiteral("TextBtn"))->click();
        return int(mrOk);
    });
    dialogs.Answer([](QDialog& d) {
        auto& text = static_cast<TprTextDlg&>(d);
        text.show();
        EXPECT_LE(text.Memo1->document()->blockCount(), TprTextDlg::kMemoLines);
        EXPECT_TRUE(text.KeptNote->isVisible());
        QTextCursor first(text.Memo1->document());
        first.insertText(QStringLiteral("neu "));
        text.hide();
        return int(mrOk);
    });
    chart->PrintPreview();
    EXPECT_EQ(dialogs.Count(), 2);
    lines.front().prepend(QStringLiteral("neu "));
    EXPECT_EQ(chart->CommentLines, lines);
}

// Comment lines shown in the text dialog and not edited come back as they were read, characters
// the text box would turn into others included.
TEST_F(ChartTest, CommentLinesSeenButNotEditedComeBackAsTheyWere)
{
    for (const QStringList& lines :
         {QStringList{QString()}, QStringList{QStringLiteral("1\u00a0kW"), QStringLiteral("a\u2028b"), QString()}}) {
        auto chart = MakeChart(200, 100);
        chart->CommentLines = lines;
        TScopedDialogResponder dialogs;
        dialogs.Answer([](QDialog& d) {
            static_cast<TPreviewDlg&>(d).findChild<QPushButton*>(QStringLiteral("TextBtn"))->click();
            return int(mrOk);
        });
        dialogs.Answer([](QDialog& d) {
            d.show();
            d.hide();
            return int(mrOk);
        });
        chart->PrintPreview();
        EXPECT_EQ(dialogs.Count(), 2);
        EXPECT_EQ(chart->CommentLines, lines);
    }
}

// Editing one comment line in the text dialog changes that line alone: every other line comes
// back as it was given, also one holding a character the text box turns into a blank or takes
// for a break, and one longer than a row.
TEST_F(ChartTest, EditingOneCommentLineLeavesTheOthersAsTheyWere)
{
    const QStringList given = {QStringLiteral("1\u00a0kW"), QStringLiteral("a\rb"), QStringLiteral("c\u2028d"),
                               QStringLiteral("e\u2029f\r\n"), QStringLiteral("g\nh\ufdd0i\ufdd1"),
                               QStringLiteral("Kessel ").repeated(300), QStringLiteral("Zeile"), QString()};
    auto chart = MakeChart(200, 100);
    chart->CommentLines = given;
    TScopedDialogResponder dialogs;
    dialogs.Answer([](QDialog& d) {
        static_cast<TPreviewDlg&>(d).findChild<QPushButton*>(QStringLiteral("TextBtn"))->click();
        return int(mrOk);
    });
    dialogs.Answer([](QDialog& d) {
        auto& text = static_cast<TprTextDlg&>(d);
        text.show();
        QTextCursor edit = text.Memo1->document()->find(QStringLiteral("Zeile"));
        edit.clearSelection();
        edit.insertText(QStringLiteral("neu"));
        text.hide();
        return int(mrOk);
    });
    chart->PrintPreview();
    EXPECT_EQ(dialogs.Count(), 2);
    QStringList expected = given;
    expected[6] = QStringLiteral("Zeileneu");
    EXPECT_EQ(chart->CommentLines.size(), expected.size());
    for (qsizetype i = 0; i < std::min(expected.size(), chart->CommentLines.size()); ++i)
        EXPECT_EQ(chart->CommentLines.at(i).toStdString(), expected.at(i).toStdString()) << "line " << i;
}

// A comment longer than a line edit lays out quickly is edited in rows; untouched, it comes back
// as it was, control characters and line breaks kept; edited, it takes the edit. A short one is
// edited in a line, as before.
TEST_F(ChartTest, ALongCommentIsEditedInRowsAndKeptWhole)
{
    auto chart = MakeChart(300, 200);
    TKommentar* comment = chart->AddComment(40, 40);
    const QString longText = QStringLiteral("Messung am Kessel 2, ").repeated(150) + QChar(0) + u'\n' +
                             QStringLiteral("Ende");
    comment->SetComment(longText);
    TScopedDialogResponder dialogs;
    const auto rows = [](QDialog& d) {
        auto* box = d.findChild<QPlainTextEdit*>(QStringLiteral("KommentarEdit"));
        EXPECT_NE(box, nullptr);
        int longest = 0;
        if (box)
            for (QTextBlock row = box->document()->begin(); row.isValid(); row = row.next())
                longest = std::max(longest, row.length() - 1);
        EXPECT_LE(longest, TKommentarDlg::kLineEditChars);
        return box;
    };
    dialogs.Answer([&](QDialog& d) { return rows(d), int(mrOk); });
    chart->EditComment(*comment);
    EXPECT_EQ(comment->Comment(), longText);

    // Edited, it takes the edit and keeps its own breaks, whichever character made them.
    const QString plain = QStringLiteral("Messung am Kessel 2, ").repeated(150);
    const QString broken = plain + u'\n' + plain + u'\r' + QChar(QChar::ParagraphSeparator) + u'\n';
    for (const QString& text : {plain, broken}) {
        comment->SetComment(text);
        dialogs.Answer([&](QDialog& d) {
            if (QPlainTextEdit* box = rows(d))
                QTextCursor(box->document()).insertText(QStringLiteral("neu "));
            return int(mrOk);
        });
        chart->EditComment(*comment);
        EXPECT_EQ(comment->Comment(), QStringLiteral("neu ") + text);
    }
    // A break pasted inside a row the dialog cut stands where it was put, and nowhere else.
    comment->SetComment(plain);
    dialogs.Answer([&](QDialog& d) {
        if (QPlainTextEdit* box = rows(d)) {
            QTextCursor cursor(box->document());
            cursor.setPosition(500);
            cursor.insertText(QStringLiteral("\n"));
        }
        return int(mrOk);
    });
    chart->EditComment(*comment);
    EXPECT_EQ(comment->Comment(), plain.left(500) + u'\n' + plain.mid(500));

    comment->SetComment(QStringLiteral("x=1 ; y=2"));
    dialogs.Answer([](QDialog& d) {
        EXPECT_NE(d.findChild<QLineEdit*>(QStringLiteral("KommentarEdit")), nullptr);
        return int(mrCancel);
    });
    chart->EditComment(*comment);
    EXPECT_EQ(dialogs.Count(), 5);
}
