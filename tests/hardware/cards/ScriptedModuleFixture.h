#pragma once
// A serial device whose COM 5 is a scripted module on a pty: the test scripts the module's
// answers, steps the device with the clock moving, and sees what it reported.

#include "hardware/cards/CardTestSupport.h"

#include "fakes/ScriptedSerialDevice.h"
#include "hardware/transport/SerialInterface.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>

class ScriptedModuleFixture : public CardFixture {
protected:
    explicit ScriptedModuleFixture(double stepMs = 1.0) : m_stepMs(stepMs) {}
    void SetUp() override
    {
        CardFixture::SetUp();
        FreeComTable();
        ports.Attach(5, module);
    }
    void TearDown() override
    {
        FreeComTable();
        CardFixture::TearDown();
    }
    // Steps the device n times, msBetween apart (the fixture's step time when not given), and
    // lets the reports made after the step come.
    void Run(TIOInterface& device, int n, double msBetween = 0.0)
    {
        Step(device, n, msBetween > 0.0 ? msBetween : m_stepMs);
        QCoreApplication::processEvents();
    }

    TScopedMessageResponder messages;
    TScriptedSerialPorts ports;
    TScriptedSerialDevice module;

private:
    double m_stepMs;
};
