#pragma once
// The LabJack U12 control on this system: LabJack's U12 library ("ljackuw.dll"; on Linux the
// maker's libljacklm) in the role the U12 driver calls. The library takes channel and gain
// lists where the control takes codes of four numbers, and a whole-number count where the
// control gives a float; the binding converts between them.

#include "platform/ActiveXRoles.h"
#include "platform/VendorLibrary.h"

class TLabJackU12Library : public TVendorLibrary {
public:
    TLabJackU12Library() : TVendorLibrary(QStringLiteral("ljackuw.dll")) {}

    // The maker's declarations use C's long throughout.
    TVendorFunction<long(long* idnum, long demo, long* stateIO, long updateIO, long ledOn,
                         long numChannels, long* channels, long* gains, long disableCal,
                         long* overVoltage, float* voltages)>
        AISample{*this, "AISample"};
    TVendorFunction<long(long* idnum, long demo, long trisD, long trisIO, long* stateD,
                         long* stateIO, long updateDigital, long resetCounter,
                         unsigned long* count, float analogOut0, float analogOut1)>
        AOUpdate{*this, "AOUpdate"};
};

// The one binding of the program.
TLabJackU12Library& LabJackU12Lib();

// Makes the U12 control come from the library from now on (none while the library does not
// load or lacks a call).
void RegisterLabJackU12Library();
