/*
 * Ties the run buttons, the speed box, the state switches and the keys F9 and Esc to the
 * simulation control. Clicks and keys are passed on to it, and the start and stop buttons are set
 * to agree with what Running() reports. Nothing here responds until Connect has run.
 */
#include "shell/mainwindow/commands/RunControlCommands.h"

#include "shell/mainwindow/MainWindow.h"
#include "shell/mainwindow/commands/WindowParts.h"
#include "shell/mainwindow/SimulationControl.h"

#include <QComboBox>
#include <QShortcut>
#include <QToolButton>

TRunControlCommands::TRunControlCommands(TForm1& window, TWindowParts& parts)
    : TCommandGroup(window, parts) {}

void TRunControlCommands::Connect()
{
    TForm1& w = Window();
    TWindowParts& p = Parts();
    QObject::connect(p.SB_Start, &QToolButton::clicked, &w,
                     [&w] { w.Simulation()->StartButtonPressed(); });
    // A second, queued slot on the same click. It runs from the event loop after
    // StartButtonPressed has returned, so the click is finished before StartIfArmed begins a run
    // and ShowRunState reads the result.
    QObject::connect(p.SB_Start, &QToolButton::clicked, &w, [this] {
        Window().Simulation()->StartIfArmed();
        ShowRunState();
    }, Qt::QueuedConnection);
    QObject::connect(p.SB_Stop, &QToolButton::clicked, &w,
                     [&w] { w.Simulation()->StopSimulation(); });
    // activated comes from a user's choice only, not from setCurrentIndex. Entry 0 passes true,
    // the others false.
    QObject::connect(p.cbSpeed, qOverload<int>(&QComboBox::activated), &w,
                     [&w](int index) { w.Simulation()->SetSpeed(index == 0); });
    QObject::connect(p.SB_HILO, &QToolButton::clicked, &w, [&w, wires = p.SB_HILO] {
        w.Simulation()->SetShowWireStates(wires->isChecked());
    });
    QObject::connect(p.SB_Status, &QToolButton::clicked, &w, [&w, states = p.SB_Status] {
        w.Simulation()->SetShowComponentStates(states->isChecked());
    });
    // F9 and Esc reach the window before any of its controls.
    auto* startKey = new QShortcut(QKeySequence(Qt::Key_F9), &w);
    QObject::connect(startKey, &QShortcut::activated, &w, [this] { StartKey(); });
    auto* stopKey = new QShortcut(QKeySequence(Qt::Key_Escape), &w);
    QObject::connect(stopKey, &QShortcut::activated, &w, [this] { StopKey(); });
}

void TRunControlCommands::StartKey()
{
    TForm1& w = Window();
    // setChecked emits no clicked signal, so the slots made in Connect stay silent and the key has
    // to call the control itself.
    if (!w.Simulation()->Running())
        Parts().SB_Start->setChecked(true);
    w.Simulation()->StartSimulationKey();
    ShowRunState();
}

void TRunControlCommands::ShowRunState()
{
    // A start that did not come about (a component that cannot be prepared) must not leave
    // the start button down: a button that is down takes no click.
    if (!Window().Simulation()->Running())
        Parts().SB_Stop->setChecked(true);
}

void TRunControlCommands::StopKey()
{
    TForm1& w = Window();
    if (w.Simulation()->Running())
        Parts().SB_Stop->setChecked(true);
    w.Simulation()->StopSimulationKey();
}
