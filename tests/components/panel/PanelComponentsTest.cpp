// Components that own a front-panel element: the switches, push buttons and the plastic lamp.
// Their descriptions, the preparation of a newly linked element, the step and reset against
// the element, the live symbol, and the whole road from a switch placed on the board through
// a click on its element during a run to the lamp element lit by the circuit.

#include "components/ComponentTestSupport.h"
#include "components/LinkedElement.h"

#include "components/panel/Lamp.h"
#include "components/panel/RegisterPanel.h"
#include "components/panel/Switches.h"
#include "core/board/Platine.h"
#include "frontpanel/Design.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/elements/indicators/LampWidget.h"
#include "frontpanel/elements/indicators/Lampe.h"
#include "frontpanel/elements/controls/Schalter.h"
#include "shell/mainwindow/MainWindowTestSupport.h"
#include "platform/Canvas.h"
#include "shell/mainwindow/SimulationControl.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

namespace {

using PanelComponentsTest = TComponentTest<RegisterPanelComponents, true>;

// Sends one half of a click straight to the widget and returns once the handler has run, so a full
// click takes two calls, a press and then a release. The event may live on the stack because
// sendEvent does not take ownership of it.
void Click(QWidget& w, QEvent::Type type)
{
    // Qt reports the buttons held after the event: a left press counts its own button as held,
    // while a release no longer does.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(4, 4), QPointF(w.mapToGlobal(QPoint(4, 4))), Qt::LeftButton,
                      held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}

} // namespace

// Builds each class of the table once per language and compares its descriptions, pin counts and
// pin names. The language is set before Create, so a text read at construction and one read at the
// later call both see the same setting.
TEST_F(PanelComponentsTest, DescriptionsInEveryLanguage)
{
    // One row per component class. prefix and type are indexed by the language number: 0 German, 1
    // English, 2 French. A "\r" breaks a type name into two lines. An empty name list goes with a
    // pin count of 0, as for the outputs of the lamp.
    struct Case {
        const char* cls;
        const char* prefix[3];
        const char* type[3];
        int inputs, outputs, help;
        QStringList inNames, outNames;
    } cases[] = {
        {"TBTTaster", {"T", "PB", "BP"}, {"Taster\rlogisch", "Push button", "Boutton-poussoir"}, 0, 1, 18105, {}, {""}},
        {"TBTSchalter", {"S", "SW", "IN"}, {"Schalter\rlogisch", "Switch", "Interrupteur"}, 0, 1, 18100, {}, {""}},
        {"TBTAnalogTaster", {"TB", "PBB", "BP"}, {"Taster\r2 Eingänge", "Push button\r2 inputs", "Bouton-poussoir\r2 Entrées"}, 2, 1, 18165, {"E0", "E1"}, {""}},
        {"TBTAnalogSchalter", {"SB", "SWB", "CM"}, {"Schalter\r2 Eingänge", "Switch\r2 inputs", "Commutateur\r2 Entrées"}, 2, 1, 18165, {"E0", "E1"}, {""}},
        {"TBTAnalogTaster2", {"TA", "PBA", "PBA"}, {"Taster\r2 Ausgänge", "Push button\r2 outputs", "Bouton-poussoir\r2 Sorties"}, 1, 2, 18170, {""}, {"A1", "A0"}},
        {"TBTAnalogSchalter2", {"SA", "SWA", "INA"}, {"Schalter\r2 Ausgänge", "Switch\r2 outputs", "Interrupteur\r2 Sorties"}, 1, 2, 18170, {""}, {"A1", "A0"}},
        {"TBTLampe", {"LA", "LA", "LA"}, {"Plastikleuchte", "Plastic lamp", "Lampe plastique"}, 1, 0, 18015, {""}, {}},
    };
    for (const Case& c : cases) {
        for (int lang = 0; lang < 3; ++lang) {
            // All rows and languages share the expectations below, so a failure needs the class
            // and language number to be traced to its row.
            SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(lang));
            Ctx().CurrentLanguage = uint8_t(lang);
            auto comp = Create(c.cls);
            ASSERT_TRUE(comp);
            EXPECT_EQ(comp->Prefix(), QString::fromUtf8(c.prefix[lang]));
            EXPECT_EQ(comp->GetTypeName(), QString::fromUtf8(c.type[lang]));
            EXPECT_EQ(comp->InputCount, c.inputs);
            EXPECT_EQ(comp->OutputCount, c.outputs);
            EXPECT_EQ(comp->HelpContext, c.help);
            EXPECT_EQ(PinNames(comp->Inputs), c.inNames);
            EXPECT_EQ(PinNames(comp->Outputs), c.outNames);
            // The lamp is the one class here that asks for a TPLampe; the six switches and push
            // buttons share TSchalter and differ in how they set it up.
            EXPECT_EQ(comp->ElementClass(),
                      QString::fromLatin1(std::string(c.cls) == "TBTLampe" ? "TPLampe" : "TSchalter"));
            EXPECT_FALSE(comp->Editable);
        }
    }
}

TEST_F(PanelComponentsTest, PushButtonComponentsMakeTheirElementAPushButton)
{
    const struct {
        const char* cls;
        bool push;
    } cases[] = {{"TBTTaster", true},        {"TBTAnalogTaster", true},    {"TBTAnalogTaster2", true},
                 {"TBTSchalter", false},     {"TBTAnalogSchalter", false}, {"TBTAnalogSchalter2", false}};
    for (const auto& c : cases) {
        auto comp = Create(c.cls);
        // Linking is what sets up the element: the test touches neither Taster nor Typ, yet both
        // must match the component's class right afterwards.
        auto element = LinkNew<TSchalter>(*comp);
        EXPECT_EQ(element->Taster, c.push) << c.cls;
        EXPECT_EQ(element->Typ, c.push ? Druckschalter : Kippschalter2) << c.cls;
        // The link is cut while both objects exist. The element is declared after the component
        // and so leaves scope first.
        comp->SetLink(nullptr);
    }
}

TEST_F(PanelComponentsTest, LogicSwitchDrivesItsOutputOnChangesAndAtReset)
{
    auto sw = Create<TBTSchalter>();
    auto element = LinkNew<TSchalter>(*sw);
    element->SetEingeschaltet(true);
    // A switch that is on at the start drives its output high in the reset.
    sw->SimReset();
    EXPECT_EQ(sw->Outputs[0]->Value, 5.0L);
    // While the state stays the same the output is not written again.
    sw->Outputs[0]->Value = 1.0L;
    // 1.0 is neither of the levels the switch drives, 0 or 5, so finding it again shows that this
    // step wrote nothing.
    sw->Calculate();
    EXPECT_EQ(sw->Outputs[0]->Value, 1.0L);
    element->SetEingeschaltet(false);
    sw->Calculate();
    EXPECT_EQ(sw->Outputs[0]->Value, 0.0L);
    // The end of a run drives the output once more with the element's state.
    element->SetEingeschaltet(true);
    // No Calculate runs between switching the element on and this call, so the rise from 0 to 5
    // comes from the end of the run.
    sw->SimEnd();
    EXPECT_EQ(sw->Outputs[0]->Value, 5.0L);
    sw->Outputs[0]->SetInverted(true);
    element->SetEingeschaltet(false);
    sw->Calculate();
    EXPECT_EQ(sw->Outputs[0]->Value, 5.0L);  // an inverted output inverts
    sw->SetLink(nullptr);
}

// The component samples its element in Calculate. A press that begins and ends between two calls
// leaves no trace, while one held across a call gives 5 V until the next call after the release.
TEST_F(PanelComponentsTest, PushButtonSeenOnlyAcrossSteps)
{
    auto pb = Create<TBTTaster>();
    auto element = LinkNew<TSchalter>(*pb);
    pb->SimReset();
    element->Press();
    element->Release();
    pb->Calculate();
    EXPECT_EQ(pb->Outputs[0]->Value, 0.0L);  // pressed and released within one step
    element->Press();
    pb->Calculate();
    EXPECT_EQ(pb->Outputs[0]->Value, 5.0L);
    element->Release();
    pb->Calculate();
    EXPECT_EQ(pb->Outputs[0]->Value, 0.0L);
    pb->SetLink(nullptr);
}

// The two directions of the analog switches: one picks which of two inputs reaches the output, the
// other picks which of two outputs receives the input and puts 0 on the other.
TEST_F(PanelComponentsTest, AnalogSwitchesSelectAndRoute)
{
    auto select = Create<TBTAnalogTaster>();
    auto e1 = LinkNew<TSchalter>(*select);
    TInputs in(*select);
    in.Unconnect(0).Set(1, 3.5L);
    select->Calculate();
    EXPECT_EQ(select->Outputs[0]->Value, 0.0L);  // "E0" unconnected while released
    // Pressing moves the selection from input 0 to input 1, so the 3.5 V set there comes through
    // unchanged instead of as a logic level.
    e1->Press();
    select->Calculate();
    EXPECT_EQ(select->Outputs[0]->Value, 3.5L);

    auto route = Create<TBTAnalogSchalter2>();
    auto e2 = LinkNew<TSchalter>(*route);
    TInputs rin(*route);
    rin.Set(0, 2.0L);
    // Inverting an analog pin flips the sign, so 2.0 arrives as -2.0.
    route->Inputs[0]->SetInverted(true);
    route->Calculate();
    // The outputs are listed with "A1" first, so a switch that is off feeds index 1 and one that
    // is on feeds index 0.
    EXPECT_EQ(route->Outputs[0]->Value, 0.0L);   // "A1"
    EXPECT_EQ(route->Outputs[1]->Value, -2.0L);  // "A0" carries the negated input
    e2->SetEingeschaltet(true);
    route->Calculate();
    EXPECT_EQ(route->Outputs[0]->Value, -2.0L);
    EXPECT_EQ(route->Outputs[1]->Value, 0.0L);
    select->SetLink(nullptr);
    route->SetLink(nullptr);
}

TEST_F(PanelComponentsTest, LampPassesItsInputEveryStepAndShowsTheColour)
{
    auto lamp = Create<TBTLampe>();
    auto element = LinkNew<TPLampe>(*lamp);
    TInputs in(*lamp);
    in.Set(0, 5.0L);
    lamp->Calculate();
    EXPECT_TRUE(element->Eingeschaltet);
    EXPECT_EQ(element->Lampe->LedPlasticColor(), 0x0000FF);
    in.Set(0, 2.5L);
    lamp->Calculate();
    // Half the voltage that gave the full 0xFF: 127.5 comes out as 0x80, which is 128. Red sits in
    // the lowest byte of these colours.
    EXPECT_EQ(element->Lampe->LedPlasticColor(), 0x000080);

    // The symbol's lamp: grey without states, the element's colour with them.
    lamp->ShowStates = false;
    // The input still carries 2.5 V here, so the missing lime is due to ShowStates alone.
    TMarkPixels grey = MarkPixelsInBody(*lamp);
    lamp->ShowStates = true;
    element->GrundFarbe = 0x00FF00;
    element->SetNennSpannung(5.0L);
    TMarkPixels lime = MarkPixelsInBody(*lamp);
    EXPECT_EQ(grey.lime, 0);
    EXPECT_GT(lime.lime, 30);
    lamp->SetLink(nullptr);
}

TEST_F(PanelComponentsTest, SwitchSymbolShowsTheElementStateWhileStatesAreShown)
{
    auto sw = Create<TBTSchalter>();
    auto element = LinkNew<TSchalter>(*sw);
    sw->ShowStates = true;
    // Image, painter and canvas are destroyed in reverse order, which ends the painter before its
    // image goes. The pixels are never filled or read; only LastDrawn counts.
    QImage image(400, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    TCanvas canvas(&painter);
    sw->PaintPinStates(canvas);
    EXPECT_FALSE(sw->LastDrawn);
    element->SetEingeschaltet(true);
    // No Calculate comes between the change and this paint: the symbol follows the element itself,
    // not the last simulated output.
    sw->PaintPinStates(canvas);
    EXPECT_TRUE(sw->LastDrawn);
    sw->SetLink(nullptr);
}

// --- The whole road -------------------------------------------------------------------------

using PanelRoadTest = MainWindowFixture;

TEST_F(PanelRoadTest, ClickOnThePlacedSwitchLightsTheLamp)
{
    TForm1& f = Make();
    // The panel has to exist before the paste, which puts the new elements on its root design, as
    // checked below.
    auto panel = std::make_unique<TFrontplatte>();
    TPlatine& board = *f.MainBoard();
    PasteAsPlaced(board, [](TPlatine& scratch) {
        auto* sw = scratch.AddComponent(NewObject<TBTSchalter>());
        auto* lamp = scratch.AddComponent(NewObject<TBTLampe>());
        // Moved before the pin positions are read, since the wires must end exactly on the pins.
        lamp->MoveBy(400, 0);
        const QPoint out(sw->Outputs[0]->X, sw->Outputs[0]->Y);
        const QPoint in(lamp->Inputs[0]->X, lamp->Inputs[0]->Y);
        // The wire runs across, down or up, and across again, with shared corner points. With out
        // at (100, 50) and in at (300, 80) the lane is x = 200, and the corners are (200, 50) and
        // (200, 80).
        const int lane = (out.x() + in.x()) / 2;
        scratch.AddWire(out, QPoint(lane, out.y()));
        scratch.AddWire(QPoint(lane, out.y()), QPoint(lane, in.y()));
        scratch.AddWire(QPoint(lane, in.y()), in);
    });
    TBTSchalter* sw = nullptr;
    TBTLampe* lampComponent = nullptr;
    // The components are looked up on the board itself, as the pointers from the scratch board are
    // not carried over. With one of each type placed, the match is unambiguous.
    for (const auto& item : board.CircuitItems()) {
        if (auto* s = dynamic_cast<TBTSchalter*>(item.get()))
            sw = s;
        if (auto* l = dynamic_cast<TBTLampe*>(item.get()))
            lampComponent = l;
    }
    ASSERT_TRUE(sw && lampComponent);
    auto* element = dynamic_cast<TSchalter*>(sw->Link);
    auto* lamp = dynamic_cast<TPLampe*>(lampComponent->Link);
    ASSERT_TRUE(element && lamp);
    EXPECT_EQ(element->Component, sw);
    // The name is the component's prefix in language 0 followed by a number.
    EXPECT_EQ(element->ElementName, QStringLiteral("S1"));
    EXPECT_EQ(lamp->ElementName, QStringLiteral("LA1"));
    ASSERT_TRUE(Frontplatte());
    EXPECT_EQ(element->OwnerDesign, Frontplatte()->RootDesign());

    f.Simulation()->SimFast = false;
    f.Simulation()->StartSimulation();
    ASSERT_TRUE(f.Simulation()->Running());
    f.Simulation()->RunSteps(3);
    EXPECT_FALSE(lamp->Eingeschaltet);
    Click(*element, QEvent::MouseButtonPress);
    Click(*element, QEvent::MouseButtonRelease);
    // The element changes at once with the click, but the lamp learns of it only when the
    // following steps carry the level through the circuit.
    EXPECT_TRUE(element->State());
    f.Simulation()->RunSteps(3);
    EXPECT_TRUE(lamp->Eingeschaltet);
    EXPECT_EQ(lamp->Lampe->LedPlasticColor(), 0x0000FF);  // 5 V: the full base colour
    const QImage lit = lamp->Lampe->LitPicture();
    EXPECT_GT(qRed(lit.pixel(lit.width() / 2, lit.height() / 2)), 200);
    // A press without a release is enough to turn the switch off again, so the toggle happens on
    // the press.
    Click(*element, QEvent::MouseButtonPress);
    f.Simulation()->RunSteps(3);
    EXPECT_EQ(lamp->Lampe->LedPlasticColor(), 0x00004C);  // 0 V: 30 %
    f.Simulation()->StopSimulation();

    // Deleting the component deletes its element.
    const size_t before = Frontplatte()->RootDesign()->Elements.size();
    // Clears the selection first so that the switch alone is deleted; the lamp keeps its element
    // and the count drops by exactly one. The element pointer must not be used afterwards.
    board.SelectAll(false);
    sw->SetSelected(true);
    board.DeleteSelection();
    EXPECT_EQ(Frontplatte()->RootDesign()->Elements.size(), before - 1);
    // The form belongs to the fixture and would outlive this function, while the panel is a local,
    // so the form is destroyed first.
    form.reset();
}
