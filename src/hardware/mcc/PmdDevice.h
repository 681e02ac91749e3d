#pragma once
// What the PMD and RedLab modules share: the Universal Library, loaded silently when a module
// is created and checked (with the driver-needed message) when its dialog opens and at every
// run start; the InstaCal board number in BaseAddress, copied into every port; the settings
// keys "Name" and "Device"; the board row of the dialog; and a step that runs the ports in the
// module's own order.

#include "hardware/transport/VendorLibraryDevice.h"

#include <vector>

class TPmdPort;
struct TCbwRange;

// The range dialog of an analogue input whose range index is its Params[1]: on OK the index
// and the pin's range ±volts.
void ExecuteRangeDialog(TPin& pin, const TCbwRange* ranges, size_t count);

class TPmdDevice : public TVendorLibraryDevice {
public:
    TPmdDevice();

    // Brings the module in line with the settings (channel count, directions) and rebuilds
    // the pin list.
    virtual void ApplyConfig() = 0;

    void PropagateAddress() override;
    int32_t ExecuteDialog() override;
    void SimStart() override;
    void MachEsJetzt() override;
    void writeToIni(TIniFile& ini, const QString& section) override;
    void readFromIni(TIniFile& ini, const QString& section) override;
    void readFromStream(TReader& reader) override;

protected:
    // The row choosing the InstaCal board number.
    void AddBoardRow();
    // The ports whose direction the dialog chooses, with their row captions.
    virtual std::vector<std::pair<QString, TPmdPort*>> DirectionPorts() const { return {}; }
    // Ports[index], which is one of the module's ports.
    TPmdPort* PmdPort(size_t index) const;
    // The caption "Digital" and a direction row per direction port; on OK their directions.
    void AddDirectionRows();
    void ApplyDirectionRows();
    // Configures the direction ports in the module (results not examined).
    void ConfigureDirections();
    // The ports' indexes in the order a step runs them; empty: list order.
    std::vector<size_t> StepOrder;

private:
    std::vector<int32_t> m_dlgDirections;
};
