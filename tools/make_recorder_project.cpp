// Builds a project of file-writing components for long runs (heap growth, files left open): a
// Y(t) recorder whose recording a slow clock stops every 5 s (an automatic file each time), a
// measurement recorder adding a line and a byte writer appending a byte every 100 ms, and a
// sampler recording four channels once a second.
//
// Usage: make_recorder_project <output file>

#include "ProjectBuilder.h"

#include "components/analog/Arithmetic.h"
#include "components/core/CoreComponents.h"
#include "components/digital/Gates.h"
#include "components/file/FileComponents.h"
#include "components/file/MeasurementRecorder.h"
#include "components/file/Sampler.h"
#include "components/recorder/Recorders.h"
#include "frontpanel/elements/recorders/YtRecorder.h"

#include <map>
#include <utility>
#include <vector>

int main(int argc, char** argv)
{
    TProjectBuilder project(argc, argv, 600, 400);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_recorder_project <output file>\n");
        return 2;
    }
    const QString fileName = QString::fromLocal8Bit(argv[1]);

    // Column 0 the clocks, column 1 and 2 the signals, column 3 the writers; every source has
    // a lane of its own, and no wire passes a component on its way.
    auto* slow = project.Place<TBTTaktgeber>(0, 0);  // 2.5 s half period: a file every 5 s
    slow->Interval = 50;
    auto* fast = project.Place<TBTTaktgeber>(0, 3);  // 50 ms half period: the writers' clock
    fast->Interval = 1;
    auto* notSlow = project.Place<TBTInverter>(1, 0);
    auto* sum = project.Place<TBTAdd>(1, 3);
    auto* clock = project.Place<TBTInverter>(1, 12);
    auto* again = project.Place<TBTInverter>(2, 13);

    auto* yt = project.Place<TBTGraf>(3, 0);
    project.AddElement<TFPGraf>(yt, [](TFPGraf& element) {
        element.FilePrefix = QStringLiteral("YT");
        element.setGeometry(20, 20, 400, 250);
    });
    auto* rec = project.Place<TBTMesswertRecorder>(3, 4);
    rec->FilePrefix = QStringLiteral("MWR");
    auto* bytes = project.Place<TBTFileWrite>(3, 6);
    bytes->FileName = QStringLiteral("Data/BYTES.TXT");
    auto* sampler = project.Place<TBTSampler>(3, 9);

    // Recording starts when the slow clock rises and stops (writing its file) when it falls.
    // Open inputs read high: the writers' "/RST" stay inactive, the sampler's "RUN" and "P/R"
    // record from the start.
    const std::vector<std::pair<const TBauteilPin*, const TBauteilPin*>> wires{
        {slow->Outputs[0].get(), notSlow->Inputs[0].get()},
        {slow->Outputs[0].get(), sum->Inputs[1].get()},
        {fast->Outputs[0].get(), sum->Inputs[0].get()},
        {fast->Outputs[0].get(), clock->Inputs[0].get()},
        {notSlow->Outputs[0].get(), again->Inputs[0].get()},
        {notSlow->Outputs[0].get(), yt->Inputs[0].get()},  // |REC
        {again->Outputs[0].get(), yt->Inputs[1].get()},    // |STP
        {sum->Outputs[0].get(), yt->Inputs[2].get()},
        {sum->Outputs[0].get(), yt->Inputs[3].get()},
        {sum->Outputs[0].get(), yt->Inputs[4].get()},
        {sum->Outputs[0].get(), yt->Inputs[5].get()},
        {sum->Outputs[0].get(), rec->Inputs[0].get()},
        {clock->Outputs[0].get(), rec->Inputs[1].get()},   // |Add
        {clock->Outputs[0].get(), bytes->Inputs[0].get()},
        {clock->Outputs[0].get(), bytes->Inputs[8].get()}, // |CLK
        {sum->Outputs[0].get(), sampler->Inputs[2].get()},
        {sum->Outputs[0].get(), sampler->Inputs[3].get()},
        {sum->Outputs[0].get(), sampler->Inputs[4].get()},
        {sum->Outputs[0].get(), sampler->Inputs[5].get()},
    };
    const std::map<const TBauteilPin*, int> lanes{
        {slow->Outputs[0].get(), 1}, {fast->Outputs[0].get(), 2},  {notSlow->Outputs[0].get(), 1},
        {sum->Outputs[0].get(), 2},  {clock->Outputs[0].get(), 3},
        {again->Outputs[0].get(), 1}};
    for (const auto& [from, to] : wires)
        project.Wire(*from, *to, lanes.at(from));
    project.Board.NormaliseAllWires();
    project.Board.SelectAll(false);
    if (!project.WiredAsBuilt(wires, "make_recorder_project"))
        return 1;

    project.Panel->SetWindowBounds(QRect(760, 120, 600, 400));
    return project.Save(fileName, "make_recorder_project") ? 0 : 1;
}
