/*
 * Holds what the CH341 devices share around their library: a first load when the object is built,
 * a message when a dialog opens without the library, and the path of the chosen index from the
 * dialog to the ports.
 */
#include "hardware/usbdev/Ch341Device.h"

#include "core/model/Translator.h"
#include "platform/Context.h"
#include "ui/PropertySheet.h"

#include <algorithm>

TCh341Device::TCh341Device(TVendorLibrary& library, int32_t maxIndex)
    : TVendorLibraryDevice(library), m_maxIndex(maxIndex)
{
    // The result is not needed here; the dialogs check again and tell the user.
    LibraryReady();
}

int32_t TCh341Device::ExecuteDialog()
{
    CheckLibraryForDialog();
    return TVendorLibraryDevice::ExecuteDialog();
}

void TCh341Device::getKonfigData()
{
    TVendorLibraryDevice::getKonfigData();
    CheckLibraryForDialog();
    if (TPropScrollbox* rows = DialogRows())
        rows->AddSpinProp(Translate(QStringLiteral("Gerät")), DlgAddress, 0, m_maxIndex, 60);
}

void TCh341Device::ApplySettings()
{
    TVendorLibraryDevice::ApplySettings();
    // Clamped before the narrowing: with a maximum of 255, 300 becomes 255 and not 44.
    BaseAddress = uint16_t(std::clamp(DlgAddress, 0, m_maxIndex));
    BuildPinList();
    PropagateAddress();
}

void TCh341Device::Opened(const std::optional<void*>& handle)
{
    if (!handle || *handle == reinterpret_cast<void*>(intptr_t(-1)))
        NotAnswering();
}

void TCh341Device::NotAnswering()
{
    ReportRunFault("Das USB-Modul antwortet nicht.", "The USB module does not answer.",
                   "Le module USB ne répond pas.");
}
