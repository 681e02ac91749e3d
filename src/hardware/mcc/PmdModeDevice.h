#pragma once
// The PMD modules whose analogue inputs work as eight single-ended or four differential
// channels (PMD-1008, the PMD-1208 family): the mode, the directions of the 8-bit ports, the
// range of each differential input, and the dialog rows and stream record they share.

#include "hardware/mcc/PmdDevice.h"

class QComboBox;
class TPMD1008_AInPort;

class TPmdModeDevice : public TPmdDevice {
public:
    bool Differential = false;

    // Stores the mode and applies the configuration.
    void SetMode(bool differential);
    void ApplyConfig() override;
    void getKonfigData() override;
    void ApplySettings() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;

protected:
    // The analogue input port (port 0).
    TPMD1008_AInPort& AInPort() const;

private:
    void ModeChanged();
    static void ConfigurePin(TPin& pin);

    int32_t m_dlgMode = 0;
    QComboBox* m_modeCombo = nullptr;
};
