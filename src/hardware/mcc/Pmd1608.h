#pragma once
// The Meilhaus PMD-1608FS USB module: eight 16-bit analogue inputs with a range each, eight
// digital lines with a direction each, and the event counter with its reset pin.

#include "hardware/mcc/PmdDevice.h"

class TPMD1608 : public TPmdDevice {
public:
    TV_CLASS_NAME(TPMD1608)
    static const TDeviceDescription Description;
    TPMD1608();

    void ApplyConfig() override;
    void getKonfigData() override;
    void ApplySettings() override;

private:
    static void ConfigurePin(TPin& pin);
};
