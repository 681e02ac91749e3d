/*
 * Wraps the several uses of FT_ListDevices as plain queries for a count or a text, and holds the
 * two library objects. A failed call gives 0 or an empty text; status tells the reason.
 */
#include "hardware/transport/Ftd2xxLibrary.h"

namespace {

constexpr uint32_t kFtDeviceNotFound = 2;

} // namespace

int32_t TFtd2xxLibrary::DeviceCount(uint32_t* status)
{
    uint32_t count = 0;
    const auto result = FT_ListDevices.Call(&count, nullptr, kFtListNumberOnly);
    // An empty result means that the call was not made, so a fixed status stands in for the
    // missing one.
    if (status)
        *status = result ? *result : kFtDeviceNotFound;
    return result && *result == 0 ? int32_t(count) : 0;
}

QString TFtd2xxLibrary::Description(int32_t index, uint32_t* status)
{
    return ListText(index, kFtOpenByDescription, status);
}

QString TFtd2xxLibrary::SerialNumber(int32_t index)
{
    return ListText(index, kFtOpenBySerialNumber);
}

QString TFtd2xxLibrary::ListText(int32_t index, uint32_t what, uint32_t* status)
{
    char buffer[65] = {}; // the library writes at most 64 characters and the end
    // The index itself travels in the pointer argument; it is not an address.
    const auto result = FT_ListDevices.Call(reinterpret_cast<void*>(intptr_t(index)), buffer,
                                            kFtListByIndex | what);
    if (status)
        *status = result ? *result : kFtDeviceNotFound;
    if (!result || *result != 0)
        return {};
    buffer[sizeof buffer - 1] = 0;
    return QString::fromLatin1(buffer);
}

TFtd2xxLibrary& Ftd2xx()
{
    // Built at the first call and shared by all later callers.
    static TFtd2xxLibrary library;
    return library;
}

TFtd2xxLibrary& Uio88()
{
    static TFtd2xxLibrary library(QStringLiteral("UIO88.DLL"));
    return library;
}
