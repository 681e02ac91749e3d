// What the maker's page view costs for a local page of pictures and titled text: opening it
// (the page read and laid out, each picture read through the picture home) and painting it, at
// a device pixel ratio of 1 and of 2 (a scale factor of 2).
//
// Open/N: the page with N pictures of 32 x 32 pixels (each a BMP file of its own) and N titled
// paragraphs navigated to and painted once. Paint/N: one paint of that page, shown (300 x 400).
// PaintAt2/N: the page's document drawn once onto a picture of device pixel ratio 2.
//
// Run (Release build):
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRINOL_TESTS=OFF -DTAVRINOL_BENCH=ON
//   cmake --build build/rel --target bench_page_view
//   build/rel/bench_page_view
// The machines this runs on are shared: read the medians, and note the load average.

#include "widgets/WebView.h"

#include "common/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>


namespace {

// A folder holding the page of `pictures` pictures and titled paragraphs, and its pictures.
struct TPage {
    explicit TPage(int pictures)
    {
        QByteArray html = "<html><head><title>Seite</title></head><body>";
        for (int i = 0; i < pictures; ++i) {
            QImage picture(32, 32, QImage::Format_RGB32);
            picture.fill(qRgb(40 + i % 200, 160, 220));
            QFile file(folder.filePath(QStringLiteral("p%1.bmp").arg(i)));
            file.open(QIODevice::WriteOnly);
            picture.save(&file, "BMP");
            html += "<p><a title=\"Pumpe " + QByteArray::number(i) + " am Kessel\">Pumpe " +
                    QByteArray::number(i) + "</a> <img src=\"p" + QByteArray::number(i) +
                    ".bmp\"> Text neben dem Bild</p>";
        }
        html += "</body></html>";
        QFile file(Path());
        file.open(QIODevice::WriteOnly);
        file.write(html);
    }
    QString Path() const { return folder.filePath(QStringLiteral("seite.html")); }
    QTemporaryDir folder;
};

void BM_Open(benchmark::State& state)
{
    const TPage page(int(state.range(0)));
    TWebView view;
    view.resize(300, 400);
    view.show();
    for (auto _ : state) {
        view.Navigate(page.Path());
        view.viewport()->grab();
        state.PauseTiming();
        view.Navigate(QString());
        state.ResumeTiming();
    }
}

// A shown view of 300 x 400 that shows the page, painted once.
struct TShownPage {
    explicit TShownPage(int pictures)
        : page(pictures)
    {
        view.resize(300, 400);
        view.show();
        view.Navigate(page.Path());
        view.viewport()->grab();
    }
    TPage page;
    TWebView view;
};

void BM_Paint(benchmark::State& state)
{
    TShownPage shown(int(state.range(0)));
    for (auto _ : state)
        shown.view.viewport()->grab();
}

void BM_PaintAt2(benchmark::State& state)
{
    TShownPage shown(int(state.range(0)));
    const QSize size = shown.view.viewport()->size();
    QImage drawn(size * 2, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(2);
    for (auto _ : state) {
        QPainter painter(&drawn);
        shown.view.document()->drawContents(&painter, QRectF(QPointF(0, 0), size));
    }
}

BENCHMARK(BM_Open)->Arg(10)->Arg(100)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint)->Arg(10)->Arg(100)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintAt2)->Arg(10)->Arg(100)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Gui);
}
