// What an element's hint costs where it is shown: the run's tool tip over the element, the hint
// box of the board and the front panel, and the element's settings dialog, whose title is the
// hint. Hints of 100 characters, 1 MB and 10 MB (what a project file may hold).
//
// NotShownPaint/chars/fitted: a switch whose stored picture is not shown, its name in the reason
// (100 characters and 100 k), painted once its reason is new, as every paint of it did before
// the fitted reason was kept; /kept: painted again with the reason kept. Goal: the kept paint
// costs what it shows, whatever the name holds.
//
// ToolTip/chars: the tip asked for over a shown counter element and shown. HintBox/chars: the
// hint box given the hint and painted. SettingsDialog/chars: the counter's settings dialog
// made, shown and painted once. Goal: each well under 50 ms whatever the hint holds.
//
// Run (Release build):
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRINOL_TESTS=OFF -DTAVRINOL_BENCH=ON
//   cmake --build build/rel --target bench_element_hint
//   build/rel/bench_element_hint
// The machines this runs on are shared: read the medians, and note the load average.

#include "frontpanel/FrontPanel.h"
#include "frontpanel/elements/NotShown.h"
#include "frontpanel/elements/controls/Schalter.h"
#include "frontpanel/elements/indicators/Counter.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include "common/BenchMain.h"
#include "common/ShownElement.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QImage>
#include <QToolTip>
#include <QWidget>

#include <memory>

namespace {

QString Hint(qsizetype chars)
{
    QString hint = QStringLiteral("Pumpe am Kessel 2 ").repeated(chars / 18 + 1).left(chars);
    return hint;
}

void BM_ToolTip(benchmark::State& state)
{
    QWidget page;
    auto* counter = ShownElement<TCounter>(page, QRect(10, 10, 120, 40));
    counter->Hint = Hint(qsizetype(state.range(0)));
    const QPoint at(5, 5);
    for (auto _ : state) {
        QHelpEvent request(QEvent::ToolTip, at, counter->mapToGlobal(at));
        QApplication::sendEvent(counter, &request);
        state.PauseTiming();
        if (!QToolTip::isVisible())
            state.SkipWithError("no tip shown");
        QToolTip::hideText();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ToolTip)->Arg(100)->Arg(1 << 20)->Arg(10 << 20)->Iterations(3)->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

void BM_HintBox(benchmark::State& state)
{
    QWidget window;
    window.resize(800, 600);
    auto* box = new THintBox(&window);
    window.show();
    QApplication::processEvents();
    const QString hint = Hint(qsizetype(state.range(0)));
    for (auto _ : state) {
        box->ShowNear(hint, QPoint(400, 300));
        box->repaint();
        state.PauseTiming();
        box->ShowNear(QString(), QPoint());
        box->ShowText(QString());
        state.ResumeTiming();
    }
}

BENCHMARK(BM_HintBox)->Arg(100)->Arg(1 << 20)->Arg(10 << 20)->Iterations(3)->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

void BM_SettingsDialog(benchmark::State& state)
{
    std::unique_ptr<TCounter> counter(NewElement<TCounter>(nullptr));
    counter->Hint = Hint(qsizetype(state.range(0)));
    SetDialogResponder([](QDialog& dialog) {
        dialog.show();
        dialog.grab();
        dialog.hide();
        return int(mrCancel);
    });
    for (auto _ : state)
        counter->EditProperties();
    SetDialogResponder({});
}

BENCHMARK(BM_SettingsDialog)->Arg(100)->Arg(1 << 20)->Arg(10 << 20)->Iterations(1)->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

void BM_NotShownPaint(benchmark::State& state)
{
    QWidget page;
    auto* element = ShownElement<TSchalter>(page, QRect(10, 10, 120, 90));
    element->Darstellung = dsBenutzerBild;
    element->BildEin = element->BildAus = QImage();
    const QString name = Hint(qsizetype(state.range(0)));
    const bool fitted = state.range(1) != 0;
    QImage canvas(element->size(), QImage::Format_ARGB32_Premultiplied);
    int k = 0;
    for (auto _ : state) {
        if (fitted || k == 0)
            element->SetNotShown(StoredPictureNotShownWord(name + QString::number(k % 2), true,
                                                           QStringLiteral("the BMP picture is damaged")),
                                 QString());
        ++k;
        element->render(&canvas);
    }
}

BENCHMARK(BM_NotShownPaint)->ArgsProduct({{100, 100000}, {1, 0}})->ArgNames({"chars", "fitted"})
    ->Repetitions(3)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Gui);
}
