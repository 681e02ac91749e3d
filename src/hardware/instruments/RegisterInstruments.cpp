/*
 * Enters the instrument device classes into the registry passed in, one RegisterDevice call per
 * concrete class. The function keeps no state and returns nothing, so its whole effect lies in the
 * registry. The sequence of the calls matters: moving a line moves that device's place in the
 * palette. A device added later needs its header included here and a call at the place where it
 * should appear.
 */
#include "hardware/instruments/RegisterInstruments.h"

#include "hardware/framework/device/RegisterDevice.h"
#include "hardware/instruments/Bk1856D.h"
#include "hardware/instruments/ChromoFlex.h"
#include "hardware/instruments/DlpModules.h"
#include "hardware/instruments/DostmannP500.h"
#include "hardware/instruments/ElvSla1.h"
#include "hardware/instruments/ElvUda7.h"
#include "hardware/instruments/HtronicBluetooth.h"
#include "hardware/instruments/Ibp.h"
#include "hardware/instruments/Ir365.h"
#include "hardware/instruments/KorvanCounter.h"
#include "hardware/instruments/KorvanRelais.h"
#include "hardware/instruments/MotechLps.h"
#include "hardware/instruments/OakSensors.h"
#include "hardware/instruments/UserInterface.h"
#include "hardware/instruments/VoltcraftDigi35.h"
#include "hardware/instruments/VoltcraftMxg.h"

void RegisterInstrumentDevices(TClassRegistry& registry)
{
    RegisterDevice<TP500>(registry);
    RegisterDevice<TMotech_LPS305>(registry);
    RegisterDevice<TVoltcraft_MXG9810A>(registry);
    RegisterDevice<TVoltcraft_Digi35CPU>(registry);
    RegisterDevice<TUserInterface>(registry);
    RegisterDevice<TKorvanFreq>(registry);
    RegisterDevice<TBK1856D>(registry);
    RegisterDevice<TDLP_IO8>(registry);
    RegisterDevice<TDLP_IOR4>(registry);
    RegisterDevice<TKorvanRelais>(registry);
    RegisterDevice<TChromoFlex>(registry);
    RegisterDevice<TIBP>(registry);
    RegisterDevice<TIR365RF>(registry);
    RegisterDevice<THTronic_BT_Modul>(registry);
    RegisterDevice<THTronic_HB627>(registry);
    RegisterDevice<THTronic_HB628>(registry);
    RegisterDevice<TELV_SLA1>(registry);
    RegisterDevice<TUDA7>(registry);
    // The family's base is known by name but has no palette entry of its own.
    registry.RegisterClass<THID_OAK>();
    // The thirteen Oak classes derive from THID_OAK, and TV_OAK_DEVICE gives each a static
    // Description that hides the one of the base. A new module therefore has to be declared
    // through that macro as well as registered here, or its class would show the family's
    // Description.
    RegisterDevice<TOak_Feuchte>(registry);
    RegisterDevice<TOak_Pressure>(registry);
    RegisterDevice<TOak_Lux>(registry);
    RegisterDevice<TOak_Distance>(registry);
    RegisterDevice<TOak_Motion>(registry);
    RegisterDevice<TOak_420mA>(registry);
    RegisterDevice<TOak_Tilt>(registry);
    RegisterDevice<TOak_Acc>(registry);
    RegisterDevice<TOak_MagR>(registry);
    RegisterDevice<TOak_Relais>(registry);
    RegisterDevice<TOak_10V>(registry);
    RegisterDevice<TOak_OptoIn>(registry);
    RegisterDevice<TOak_DIO>(registry);
}
