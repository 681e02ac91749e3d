/*
 * Gives a port object a complete frame, the 8N1 form being one fixed case of the general one.
 */
#include "hardware/transport/SerialLineSettings.h"

void SetSerial8N1(TCate& cate, TBaudRate baud)
{
    SetSerialFrame(cate, baud, TDataBits::_8, TParity::None, TStopBits::_1);
}

void SetSerialFrame(TCate& cate, TBaudRate baud, TDataBits databits, TParity parity,
                    TStopBits stopbits)
{
    try {
        cate.SetBaudRate(baud);
        cate.SetDatabits(databits);
        cate.SetParity(parity);
        cate.SetStopbits(stopbits);
    } catch (const ECommError&) {
    }
    // After the try block, so both flags fall even when a setting was refused.
    cate.Multimeter = false;
    cate.BisteGDM = false;
}
