/*
 * Finds the wanted device in libusb's device list, opens it and wraps the handle in an object
 * whose calls are blocking vendor control transfers. An installed opener takes precedence over
 * this path and replaces it entirely. All devices share one libusb context that lives until the
 * program ends. The returned object owns its handle and closes it when destroyed.
 */
#include "platform/UsbControl.h"

#include "platform/Context.h"

#include <libusb.h>

namespace {

// Milliseconds a transfer may take before libusb gives up with a negative code, so one call can
// hold its caller for about a second.
constexpr unsigned kTimeoutMs = 1000;
// The request type byte of the setup packet: direction, type and recipient joined by or, here 0x00
// | 0x40 | 0x00 = 0x40; the one below has the direction bit set as well, giving 0xC0.
constexpr uint8_t kVendorToDevice = uint8_t(LIBUSB_ENDPOINT_OUT) | uint8_t(LIBUSB_REQUEST_TYPE_VENDOR)
                                    | uint8_t(LIBUSB_RECIPIENT_DEVICE);
constexpr uint8_t kVendorFromDevice = uint8_t(LIBUSB_ENDPOINT_IN) | uint8_t(LIBUSB_REQUEST_TYPE_VENDOR)
                                      | uint8_t(LIBUSB_RECIPIENT_DEVICE);

// An empty function tests false, which is how OpenUsbControlDevice knows to use libusb.
TUsbControlOpener& Opener()
{
    static TUsbControlOpener opener;
    return opener;
}

// The program's libusb context, made on first use; nullptr when libusb cannot start.
libusb_context* Context()
{
    // Held in a static, so libusb is started once and a failed start is not tried again. The
    // destructor runs at program end; every device has to be closed before that.
    struct TContext {
        libusb_context* Value = nullptr;
        TContext()
        {
            if (libusb_init(&Value) != 0)
                Value = nullptr;
        }
        ~TContext()
        {
            if (Value)
                libusb_exit(Value);
        }
    };
    static TContext context;
    return context.Value;
}

class TLibusbDevice : public IUsbControlDevice {
public:
    explicit TLibusbDevice(libusb_device_handle* handle) : m_handle(handle) {}
    ~TLibusbDevice() override { libusb_close(m_handle); }
    int32_t VendorOut(uint8_t request, uint16_t value, uint16_t index, const uint8_t* data,
                      uint16_t length) override
    {
        // libusb takes a non-const buffer for both directions; an outgoing transfer only reads it,
        // so the cast is sound.
        return libusb_control_transfer(m_handle, kVendorToDevice, request, value, index,
                                       const_cast<uint8_t*>(data), length, kTimeoutMs);
    }
    int32_t VendorIn(uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                     uint16_t length) override
    {
        return libusb_control_transfer(m_handle, kVendorFromDevice, request, value, index, data,
                                       length, kTimeoutMs);
    }

private:
    libusb_device_handle* m_handle;
};

// Four lower-case hex digits each, padded with zeros: 0x12 and 0xABC give "0012:0abc".
QString Identifiers(uint16_t vendor, uint16_t product)
{
    return QStringLiteral("%1:%2")
        .arg(vendor, 4, 16, QLatin1Char('0'))
        .arg(product, 4, 16, QLatin1Char('0'));
}

std::unique_ptr<IUsbControlDevice> OpenWithLibusb(uint16_t vendor, uint16_t product, int number,
                                                  QString* reason)
{
    libusb_context* context = Context();
    if (!context) {
        if (reason)
            *reason = Lang3Q("Die USB-Bibliothek (libusb) lässt sich nicht starten.",
                             "The USB library (libusb) cannot start.",
                             "La bibliothèque USB (libusb) ne démarre pas.");
        return nullptr;
    }
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context, &list);
    libusb_device* found = nullptr;
    int seen = 0;
    for (ssize_t i = 0; i < count && !found; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list[i], &descriptor) != 0)
            continue;
        // seen advances only for matching devices, because && stops before it otherwise. With
        // number 1 and matches at list places 2 and 5, place 2 compares 0 and place 5 compares 1
        // and is taken.
        if (descriptor.idVendor == vendor && descriptor.idProduct == product && seen++ == number)
            found = list[i];
    }
    std::unique_ptr<IUsbControlDevice> device;
    // Stays so when nothing matches or the list could not be read, which selects the "not found"
    // text below.
    int result = LIBUSB_ERROR_NO_DEVICE;
    if (found) {
        libusb_device_handle* handle = nullptr;
        result = libusb_open(found, &handle);
        if (result == 0)
            device = std::make_unique<TLibusbDevice>(handle);
    }
    // Only after the open: this drops the list's references to its devices, while an open handle
    // keeps its own. A negative count means no list was made.
    if (count >= 0)
        libusb_free_device_list(list, 1);
    // The text counts devices from 1, so number 0 is reported as no. 1.
    if (!device && reason) {
        if (result == LIBUSB_ERROR_NO_DEVICE)
            *reason = Lang3Q("Kein USB-Gerät %1 Nr. %2 gefunden.", "No USB device %1 no. %2 found.",
                             "Aucun périphérique USB %1 n° %2 trouvé.")
                          .arg(Identifiers(vendor, product))
                          .arg(number + 1);
        else
            *reason = Lang3Q("Das USB-Gerät %1 lässt sich nicht öffnen (%2). Fehlt die "
                             "Berechtigung (udev-Regel)?",
                             "The USB device %1 cannot be opened (%2). Is the permission "
                             "(udev rule) missing?",
                             "Le périphérique USB %1 ne s'ouvre pas (%2). L'autorisation "
                             "(règle udev) manque-t-elle ?")
                          .arg(Identifiers(vendor, product),
                               QString::fromLatin1(libusb_error_name(result)));
    }
    return device;
}

} // namespace

std::unique_ptr<IUsbControlDevice> OpenUsbControlDevice(uint16_t vendor, uint16_t product,
                                                        int number, QString* reason)
{
    if (Opener())
        return Opener()(vendor, product, number, reason);
    return OpenWithLibusb(vendor, product, number, reason);
}

void SetUsbControlOpener(TUsbControlOpener opener)
{
    Opener() = std::move(opener);
}
