/*
 * Builds a settings row whose label is translated first and gets its " [hex]" suffix afterwards,
 * untranslated.
 */
#include "hardware/bmc/BmcRows.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/IoInterface.h"
#include "ui/PropertySheet.h"

void AddBmcAddressRow(TIOInterface& device, TPropScrollbox& rows)
{
    rows.AddEditProp(Translate(QStringLiteral("Gerät")) + QStringLiteral(" [hex]"),
                     device.AddressText, 4, 50);
}
