#include "shell/mainwindow/commands/RunControlCommands.h"

#include "shell/mainwindow/MainWindow.h"
#include "shell/mainwindow/SimulationControl.h"

#include <QComboBox>
#include <QShortcut>
#include <QToolButton>

TRunControlCommands::TRunControlCommands(TForm1& window) : TCommandGroup(window) {}

void TRunControlCommands::Connect()
{
    TForm1& w = Window();
    QObject::connect(w.SB_Start, &QToolButton::clicked, &w,
                     [&w] { w.m_simulation->StartButtonPressed(); });
    QObject::connect(w.SB_Stop, &QToolButton::clicked, &w, [&w] { w.m_simulation->StopSimulation(); });
    QObject::connect(w.cbSpeed, qOverload<int>(&QComboBox::activated), &w,
                     [&w](int index) { w.m_simulation->SetSpeed(index == 0); });
    QObject::connect(w.SB_HILO, &QToolButton::clicked, &w,
                     [&w] { w.m_simulation->SetShowWireStates(w.SB_HILO->isChecked()); });
    QObject::connect(w.SB_Status, &QToolButton::clicked, &w,
                     [&w] { w.m_simulation->SetShowComponentStates(w.SB_Status->isChecked()); });
    // F9 and Esc reach the window before any of its controls.
    auto* startKey = new QShortcut(QKeySequence(Qt::Key_F9), &w);
    QObject::connect(startKey, &QShortcut::activated, &w, [this] { StartKey(); });
    auto* stopKey = new QShortcut(QKeySequence(Qt::Key_Escape), &w);
    QObject::connect(stopKey, &QShortcut::activated, &w, [this] { StopKey(); });
}

void TRunControlCommands::StartKey()
{
    TForm1& w = Window();
    if (!w.m_simulation->Running())
        w.SB_Start->setChecked(true);
    w.m_simulation->StartSimulationKey();
}

void TRunControlCommands::StopKey()
{
    TForm1& w = Window();
    if (w.m_simulation->Running())
        w.SB_Stop->setChecked(true);
    w.m_simulation->StopSimulationKey();
}
