// Builds the example project in code and saves it: two slow clocks drive an inverter chain,
// an AND and an exclusive-OR gate, an adder with a test point and a named jump; LEDs on the
// front panel show the states.
//
// The project is made in a language of the program (0 German, 1 English, 2 French; default
// German), so that its labels and the front panel's title are in that language: the build puts
// one beside the program in each language's examples folder.
//
// Usage: make_example <output file> [language]   (default: examples/Example.prj 0)

#include "ProjectBuilder.h"

#include "components/analog/Arithmetic.h"
#include "components/core/CoreComponents.h"
#include "components/core/SimulationStop.h"
#include "components/digital/Gates.h"
#include "frontpanel/Led.h"
#include "platform/Context.h"

#include <cstdlib>

namespace {

TBTLed* PlaceLed(TProjectBuilder& project, int column, int row, int left, int top, const QString& text)
{
    auto* led = project.Place<TBTLed>(column, row);
    project.AddElement<TPLED>(led, [&](TPLED& element) {
        element.LEDText = text;
        element.setGeometry(left, top, 40, 40);
    });
    return led;
}

} // namespace

int main(int argc, char** argv)
{
    const int language = argc > 2 ? std::atoi(argv[2]) : 0;
    if (language < 0 || language > 2) {
        std::fprintf(stderr, "make_example: the language is 0, 1 or 2\n");
        return 2;
    }
    // Before the front panel is made: it takes its title in the program's language.
    Ctx().CurrentLanguage = uint8_t(language);
    TProjectBuilder project(argc, argv, 500, 300);
    const QString fileName = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                      : QStringLiteral("examples/Example.prj");
    TPlatine& board = project.Board;

    auto* g1 = project.Place<TBTTaktgeber>(0, 0);
    g1->Interval = 2;
    auto* g2 = project.Place<TBTTaktgeber>(0, 4);
    g2->Interval = 5;

    auto* inv1 = project.Place<TBTInverter>(1, 0);
    auto* andGate = project.Place<TBTAnd>(1, 1);
    auto* exor = project.Place<TBTExor>(1, 2);
    auto* add = project.Place<TBTAdd>(1, 3);
    auto* led2 = PlaceLed(project, 1, 5, 80, 20, QStringLiteral("G2"));

    auto* inv2 = project.Place<TBTInverter>(2, 0);
    auto* led3 = PlaceLed(project, 2, 1, 140, 20, QStringLiteral("&"));
    auto* jump = project.Place<TBTJump>(2, 2);
    jump->SetLabel(QStringLiteral("X"));
    auto* point = project.Place<TBTTestpunkt>(2, 3);

    auto* led1 = PlaceLed(project, 3, 0, 20, 20, QStringLiteral("G1"));
    auto* target = project.Place<TBTJumpTarget>(3, 2);
    target->SetLabel(QStringLiteral("X"));
    auto* led4 = PlaceLed(project, 4, 2, 200, 20, QStringLiteral("=1"));

    project.Wire(*g1->Outputs[0], *inv1->Inputs[0], 1);
    project.Wire(*g1->Outputs[0], *andGate->Inputs[0], 1);
    project.Wire(*g1->Outputs[0], *exor->Inputs[0], 1);
    project.Wire(*g1->Outputs[0], *add->Inputs[0], 1);
    project.Wire(*g2->Outputs[0], *andGate->Inputs[1], 3);
    project.Wire(*g2->Outputs[0], *exor->Inputs[1], 3);
    project.Wire(*g2->Outputs[0], *add->Inputs[1], 3);
    project.Wire(*g2->Outputs[0], *led2->Inputs[0], 3);
    project.Wire(*inv1->Outputs[0], *inv2->Inputs[0], 1);
    project.Wire(*andGate->Outputs[0], *led3->Inputs[0], 1);
    project.Wire(*exor->Outputs[0], *jump->Inputs[0], 2);
    project.Wire(*add->Outputs[0], *point->Inputs[0], 3);
    project.Wire(*inv2->Outputs[0], *led1->Inputs[0], 1);
    project.Wire(*target->Outputs[0], *led4->Inputs[0], 1);
    board.NormaliseAllWires();
    board.SelectAll(false);

    // Check the circuit before saving it: every LED follows its logic for a while.
    board.StartSimulation();
    int faults = 0;
    for (int step = 0; step < 200; ++step) {
        board.TickClockedObjects();
        board.SimStep();
        board.SimStep();
        auto lit = [](TBTLed* led) { return static_cast<TPLED*>(led->Link)->Eingeschaltet; };
        faults += lit(led1) != g1->State;
        faults += lit(led2) != g2->State;
        faults += lit(led3) != (g1->State && g2->State);
        faults += lit(led4) != (g1->State != g2->State);
        faults += point->Value != (g1->State ? 5 : 0) + (g2->State ? 5 : 0);
    }
    board.EndSimulation();
    if (faults) {
        std::fprintf(stderr, "make_example: the circuit does not work (%d faults)\n", faults);
        return 1;
    }
    g1->State = false;
    g2->State = false;

    // The panel opens at the right, clear of the main window's menu and palette.
    project.Panel->SetWindowBounds(QRect(760, 120, 600, 400));
    return project.Save(fileName, "make_example") ? 0 : 1;
}
