#pragma once
// The EasyBus library ("B32E.drv", in the program folder): opens the bus on a COM port through
// an interface converter and makes one exchange with an instrument per EBTransmit, which blocks
// until the instrument has answered and leaves the answer in the three values it was given.

#include "platform/VendorLibrary.h"

#include <cstdint>

class TEasyBusLibrary : public TVendorLibrary {
public:
    TEasyBusLibrary() : TVendorLibrary(QStringLiteral("B32E.drv")) {}

    TVendorFunction<int32_t(int32_t com, int32_t baud, int32_t converter)> EBOpenCom{
        *this, "EBOpenCom"};
    TVendorFunction<int32_t()> EBCloseCom{*this, "EBCloseCom"};
    TVendorFunction<int32_t(int32_t address, int32_t function, int32_t* priority, double* value,
                            int32_t* integer)>
        EBTransmit{*this, "EBTransmit"};
    TVendorFunction<int32_t()> GetType{*this, "GetType"};
    TVendorFunction<int32_t()> GetUnit{*this, "GetUnit"};
};

// The one binding of the program.
TEasyBusLibrary& EasyBusLib();
