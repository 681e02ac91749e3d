/*
 * Enters the Kolter device classes in the class registry, one RegisterDevice call for each class.
 */
#include "hardware/kolter/RegisterKolter.h"

#include "hardware/framework/device/RegisterDevice.h"
#include "hardware/kolter/IsaAdCards.h"
#include "hardware/kolter/KolterPortCards.h"
#include "hardware/kolter/KolterUsb.h"
#include "hardware/kolter/PciAnalog.h"
#include "hardware/kolter/PciDigital.h"
#include "hardware/kolter/VModul.h"
#include "hardware/kolter/VModulAd.h"

// The order of the calls is significant, as it sets the palette order, so a new device goes where
// it should appear, not simply at the end. It also needs its header included above.
void RegisterKolterDevices(TClassRegistry& registry)
{
    RegisterDevice<TVModul>(registry);
    RegisterDevice<TVModulUSB>(registry);
    RegisterDevice<TxcomUSB>(registry);
    RegisterDevice<TVModulAD>(registry);
    RegisterDevice<TVModulADUSB>(registry);
    RegisterDevice<TMini_AD>(registry);
    RegisterDevice<TMini_Counter>(registry);
    RegisterDevice<TMini_DAC>(registry);
    RegisterDevice<TMini_IO>(registry);
    RegisterDevice<TMini_Proto>(registry);
    RegisterDevice<TOpto4Out>(registry);
    RegisterDevice<TOpto4In>(registry);
    RegisterDevice<TPCIDigitalkarte>(registry);
    RegisterDevice<TPCIAnalogkarte>(registry);
    RegisterDevice<TOpto3>(registry);
    RegisterDevice<TDAC4>(registry);
    RegisterDevice<TDAC416>(registry);
    RegisterDevice<TCounter1>(registry);
    RegisterDevice<TAD12LC>(registry);
    RegisterDevice<TADGVT>(registry);
}
