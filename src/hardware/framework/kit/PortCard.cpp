/*
 * Gives PC bus cards access to their registers and adds their address row, if a dialog is there.
 * The span is the offset of the last register: four registers need a span of 3.
 */
#include "hardware/framework/kit/PortCard.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/IoInterface.h"
#include "hardware/framework/device/PortDriver.h"
#include "ui/PropertySheet.h"

int32_t portcard::GrantRange(uint16_t base, uint16_t span)
{
    if (base < kFirstAddress)
        return 0;
    return PortDriver().SetPortRangeAccess(base, uint16_t(base + span), true);
}

void portcard::AddBaseAddressRow(TIOInterface& device)
{
    if (TPropScrollbox* rows = device.DialogRows())
        rows->AddEditProp(Translate(QStringLiteral("Basisadresse")) + QStringLiteral(" [hex]"),
                          device.AddressText, 4, 50);
}
