/*
 * Answers questions about the maker's library from the bound library object, whose load error
 * replaces the base's status text.
 */
#include "hardware/transport/VendorLibraryDevice.h"

#include "platform/VendorLibrary.h"

bool TVendorLibraryDevice::LibraryReady()
{
    return m_library.Load();
}

QString TVendorLibraryDevice::NeededLibrary() const
{
    return m_library.WindowsName();
}

QString TVendorLibraryDevice::StatusMessage() const
{
    return m_library.IsLoaded() ? TDriverDevice::StatusMessage() : m_library.LastError();
}
