#pragma once
// The address row that BMC's modules share in their settings dialogs.

class TIOInterface;
class TPropScrollbox;

// "Gerät [hex]": up to four hexadecimal digits bound to the device's AddressText.
void AddBmcAddressRow(TIOInterface& device, TPropScrollbox& rows);
