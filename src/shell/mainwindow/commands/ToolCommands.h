#pragma once
// Whole-project tools: print, compile, parts list, program settings, the devices' connections
// and a device's manufacturer links.

#include "shell/mainwindow/commands/CommandGroup.h"

#include <memory>

class TCompiler;
class TObjektliste;
class TPartsLister;
class TSList;

class TToolCommands final : public TCommandGroup {
public:
    TToolCommands(TForm1& window, TWindowParts& parts);
    ~TToolCommands() override;
    void Connect() override;
    void UpdateMenus() override;
    void UpdatePopup() override;

    // The parts list of the board shown, in its window (made on first use).
    void PartsList();
    void Print();
    void Compile();
    // The configuration window on the board shown.
    void ConfigurationTree();
    // The front panel's hardware and configuration requests during a run: stop, the dialog,
    // start again.
    void HardwareDuringRun();
    void ConfigurationDuringRun();

private:
    TSList* m_partsWindow = nullptr;    // children of the window, made on first use
    TCompiler* m_compiler = nullptr;
    TObjektliste* m_configTree = nullptr;
    std::unique_ptr<TPartsLister> m_partsLister;
};
