// The memory a front panel of picture elements takes whose pictures are large and of few bits a
// pixel. PictureElements/kind: the elements' records read as a project reads them, each naming a
// file of its own, on a shown page of 1024 x 768, until every picture is there, then the page
// painted: kind 0 ten elements of 200 x 100 showing 1-bit BMPs of 8192 x 4096 (4 MB each), kind 1
// fifty elements of 100 x 100 showing 8-bit BMPs of 2048 x 2048 (4 MB each).
// Counters: "MB", the process's resident memory once the page is painted, and "peak MB", the
// most it held from the start of the reading on (both the whole process's, its start included).
// Run one kind a process, so that the process holds nothing of another:
//   build/release/bench_picture_memory --benchmark_filter=PictureElements/0
//   build/release/bench_picture_memory --benchmark_filter=PictureElements/1
// Written against what every version of the picture element has (its record, BildDatei,
// Picture), so that the same file measures an older build.

#include "frontpanel/elements/decor/Decor.h"
#include "platform/Filer.h"

#include "../tests/common/StreamBytes.h"
#include "common/BenchMain.h"
#include "common/ProcessStatus.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <fstream>
#include <vector>

#include <malloc.h>

namespace {

// A picture of bands, of 1 bit or of 8 bits a pixel, saved as a BMP.
QString WritePicture(const QString& file, QSize size, bool mono)
{
    QImage picture(size, mono ? QImage::Format_Mono : QImage::Format_Indexed8);
    const int colours = mono ? 2 : 256;
    picture.setColorCount(colours);
    for (int i = 0; i < colours; ++i)
        picture.setColor(i, qRgb(i, 255 - i, (i * 7) % 256));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, uint((x / 16 + y / 16) % colours));
    picture.save(file, "BMP");
    return file;
}

void BM_PictureElements(benchmark::State& state)
{
    const bool mono = state.range(0) == 0;
    const int count = mono ? 10 : 50;
    const QSize pictureSize = mono ? QSize(8192, 4096) : QSize(2048, 2048);
    const QSize elementSize = mono ? QSize(200, 100) : QSize(100, 100);
    QTemporaryDir dir;
    std::vector<QByteArray> records;
    for (int i = 0; i < count; ++i) {
        TLogo stored;
        stored.BildDatei = WritePicture(dir.filePath(QStringLiteral("p%1.bmp").arg(i)), pictureSize, mono);
        stored.resize(elementSize);
        records.push_back(BytesOf([&stored](TWriter& writer) { stored.WriteElementData(writer); }));
    }
    for (auto _ : state) {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        QWidget page;
        page.resize(1024, 768);
        std::vector<TLogo*> elements;
        for (int i = 0; i < count; ++i) {
            auto* element = new TLogo(&page);
            ReadBytes(records[size_t(i)], [element](TReader& reader) { element->ReadElementData(reader, 44); });
            element->move(i % 5 * 204, i / 5 * (elementSize.height() + 4));
            elements.push_back(element);
        }
        page.show();
        // Until every picture is there (read at once or away from the window).
        const QDeadlineTimer bound(300000);
        const auto there = [&elements, pictureSize] {
            for (const TLogo* element : elements)
                if (element->Picture.size() != pictureSize)
                    return false;
            return true;
        };
        while (!there() && !bound.hasExpired()) {
            QApplication::processEvents();
            QThread::msleep(1);
        }
        page.repaint();
        QApplication::processEvents();
        if (!there())
            state.SkipWithError("the pictures were not read");
        state.counters["MB"] = double(StatusKb("VmRSS")) / 1024;
        state.counters["peak MB"] = double(StatusKb("VmHWM")) / 1024;
    }
}

BENCHMARK(BM_PictureElements)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Gui);
}
