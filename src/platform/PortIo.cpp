/*
 * Gives byte and word access to I/O ports, either on the machine itself or in a simulated space of
 * 65536 registers. Both kinds keep a map with one bit per port, where a clear bit asks for access.
 * A caller opens the device, edits the map byte by byte and then activates it. Accesses are
 * checked against what activation granted, not against the map being edited: a refused read gives
 * all ones and a refused write does nothing. One shared pointer holds the installed
 * implementation, and the result codes can be turned into text for the user.
 */
#include "platform/PortIo.h"

#include "platform/Context.h"
#include "platform/FileIO.h"

#include <cerrno>

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
#include <sys/io.h>
#define TAVRINOL_HAS_PORT_IO 1
#else
#define TAVRINOL_HAS_PORT_IO 0
#endif

namespace {

// Eight ports share a byte, the lowest port in the lowest bit: port 0x3F9 is bit 1 of byte 0x7F.
// Port 0xFFFF lies in byte 8191, so the map must reach that far.
bool BitClear(const std::vector<uint8_t>& map, uint16_t port)
{
    return (map[port >> 3] & (1u << (port & 7))) == 0;
}

// ioperm reaches the ports below this address; above it only iopl opens them.
constexpr int kIopermLimit = 0x400;

TRealPortIo& RealPortIo()
{
    static TRealPortIo io;
    return io;
}

} // namespace

IPortIo* portio::Installed = nullptr;

IPortIo& portio::Real()
{
    return RealPortIo();
}

// --- Real ports ------------------------------------------------------------------------------

TRealPortIo::TRealPortIo() : m_map(kIopmBytes, 0xFF), m_granted(kIopmBytes, 0xFF) {}

int32_t TRealPortIo::OpenDevice()
{
    m_open = true; // the kernel is the driver: nothing to open
    return 0;
}

void TRealPortIo::CloseDevice()
{
    // Both maps stay as they are, so after reopening, activation asks the kernel only for ports
    // not granted yet.
    m_open = false;
}

int32_t TRealPortIo::GetIopmByte(uint16_t index, uint8_t& b)
{
    if (!m_open)
        return kPortIoNotOpen;
    if (index >= kIopmBytes)
        return EINVAL;
    b = m_map[index];
    return 0;
}

int32_t TRealPortIo::SetIopmByte(uint16_t index, uint8_t b)
{
    if (!m_open)
        return kPortIoNotOpen;
    if (index >= kIopmBytes)
        return EINVAL;
    // Changes only the wish; access to the port waits for ActivateIopm.
    m_map[index] = b;
    return 0;
}

int32_t TRealPortIo::ActivateIopm()
{
    if (!m_open)
        return kPortIoNotOpen;
#if TAVRINOL_HAS_PORT_IO
    int32_t result = 0;
    bool needIopl = false;
    // An int, since a uint16_t would wrap to 0 and never reach 65536.
    for (int port = 0; port < 65536; ++port) {
        const auto p = uint16_t(port);
        if (!BitClear(m_map, p) || BitClear(m_granted, p))
            continue;
        if (port >= kIopermLimit) {
            needIopl = true;
            continue;
        }
        // One call for the run of ports that still need it.
        int last = port;
        // With 0x378 to 0x37A clear in m_map and none granted, last stops at 0x37A and a single
        // ioperm call covers three ports.
        while (last + 1 < kIopermLimit && BitClear(m_map, uint16_t(last + 1))
               && !BitClear(m_granted, uint16_t(last + 1)))
            ++last;
        if (ioperm(unsigned(port), unsigned(last - port + 1), 1) == 0) {
            for (int q = port; q <= last; ++q)
                m_granted[size_t(q >> 3)] &= uint8_t(~(1u << (q & 7)));
        } else {
            // The search goes on after a failure, so an error returned at the end may come with
            // some ports granted; of several errors the last one is returned.
            result = errno;
        }
        port = last;
    }
    if (needIopl) {
        // iopl(3) opens every port to the thread, but only those the map asks for are noted in
        // m_granted, so Permitted still refuses the others.
        if (iopl(3) == 0) {
            for (int port = kIopermLimit; port < 65536; ++port)
                if (BitClear(m_map, uint16_t(port)))
                    m_granted[size_t(port >> 3)] &= uint8_t(~(1u << (port & 7)));
        } else {
            result = errno;
        }
    }
    return result;
#else
    return ENOSYS;
#endif
}

bool TRealPortIo::Permitted(uint16_t port) const
{
    // Asks m_granted, not m_map: an in or out instruction on a port the kernel has not opened
    // would end the process with a signal.
    return BitClear(m_granted, port);
}

uint8_t TRealPortIo::ReadByte(uint16_t port)
{
#if TAVRINOL_HAS_PORT_IO
    if (Permitted(port))
        return inb(port);
#endif
    (void)port;
    return 0xFF;
}

void TRealPortIo::WriteByte(uint16_t port, uint8_t value)
{
#if TAVRINOL_HAS_PORT_IO
    if (Permitted(port))
        outb(value, port);
#endif
    (void)port;
    (void)value;
}

uint16_t TRealPortIo::ReadWord(uint16_t port)
{
#if TAVRINOL_HAS_PORT_IO
    // A word covers two neighbouring ports, so both must be granted.
    if (Permitted(port) && Permitted(uint16_t(port + 1)))
        return inw(port);
#endif
    (void)port;
    return 0xFFFF;
}

void TRealPortIo::WriteWord(uint16_t port, uint16_t value)
{
#if TAVRINOL_HAS_PORT_IO
    if (Permitted(port) && Permitted(uint16_t(port + 1)))
        outw(value, port);
#endif
    (void)port;
    (void)value;
}

// --- Simulated I/O space -----------------------------------------------------------------------

TSimulatedPortIo::TSimulatedPortIo()
    : m_map(kIopmBytes, 0xFF), m_active(kIopmBytes, 0xFF), m_registers(65536, 0)
{
}

int32_t TSimulatedPortIo::OpenDevice()
{
    m_open = true;
    return 0;
}

void TSimulatedPortIo::CloseDevice()
{
    m_open = false;
}

int32_t TSimulatedPortIo::GetIopmByte(uint16_t index, uint8_t& b)
{
    if (!m_open)
        return kPortIoNotOpen;
    // Noted before the range check, so an index that is then refused with EINVAL appears in the
    // list too.
    MapReads.push_back(index);
    // Out of the map as on the real ports, so tests see what a machine would refuse.
    if (index >= kIopmBytes)
        return EINVAL;
    b = m_map[index];
    return 0;
}

int32_t TSimulatedPortIo::SetIopmByte(uint16_t index, uint8_t b)
{
    if (!m_open)
        return kPortIoNotOpen;
    MapWrites.push_back(index);
    // Out of the map as on the real ports, so tests see what a machine would refuse.
    if (index >= kIopmBytes)
        return EINVAL;
    m_map[index] = b;
    return 0;
}

int32_t TSimulatedPortIo::ActivateIopm()
{
    if (!m_open)
        return kPortIoNotOpen;
    // A test sets this to the error activation shall return; m_active then keeps its former state.
    if (DenyActivation != 0)
        return DenyActivation;
    // The whole map is taken over, so a bit set again closes its port as well.
    m_active = m_map;
    return 0;
}

bool TSimulatedPortIo::Permitted(uint16_t port) const
{
    return BitClear(m_active, port);
}

void TSimulatedPortIo::Attach(uint16_t first, uint16_t last, TSimulatedPortDevice* device)
{
    // The last port is included, and an int counter lets the loop end when that is 0xFFFF. A later
    // device replaces an earlier one on the same port. The pointer is used without a null check on
    // access, so it must stay valid while attached.
    for (int p = first; p <= last; ++p)
        m_devices[uint16_t(p)] = device;
}

uint8_t TSimulatedPortIo::ReadByte(uint16_t port)
{
    if (!Permitted(port)) {
        // Refused accesses are only counted: they reach neither the device nor the Accesses list.
        ++RefusedAccesses;
        return 0xFF;
    }
    const auto it = m_devices.find(port);
    const uint8_t value = it != m_devices.end() ? it->second->Read(port) : m_registers[port];
    Accesses.push_back({false, port, value});
    return value;
}

void TSimulatedPortIo::WriteByte(uint16_t port, uint8_t value)
{
    if (!Permitted(port)) {
        ++RefusedAccesses;
        return;
    }
    // Logged before the device acts on it, whereas a read is logged afterwards, once its value is
    // known.
    Accesses.push_back({true, port, value});
    const auto it = m_devices.find(port);
    if (it != m_devices.end())
        it->second->Write(port, value);
    else
        m_registers[port] = value;
}

uint16_t TSimulatedPortIo::ReadWord(uint16_t port)
{
    // Separate statements fix the order, low byte first, which a device with side effects can
    // notice. Each half is checked and logged by itself: if only the upper port is refused, a low
    // byte of 0x34 gives 0xFF34.
    const uint8_t low = ReadByte(port);
    const uint8_t high = ReadByte(uint16_t(port + 1));
    return uint16_t(low | (high << 8));
}

void TSimulatedPortIo::WriteWord(uint16_t port, uint16_t value)
{
    // The value 0x1234 puts 0x34 on port and then 0x12 on the next one.
    WriteByte(port, uint8_t(value & 0xFF));
    WriteByte(uint16_t(port + 1), uint8_t(value >> 8));
}

// --- Selection and messages --------------------------------------------------------------------

void SetPortIo(IPortIo* io)
{
    // Ownership is not taken: the object must outlive its time as the installed one.
    portio::Installed = io;
}

QString PortIoErrorText(int32_t code)
{
    if (code == 0)
        return {};
    if (code == kPortIoNotOpen)
        return Lang3Q("Der Portzugriff ist nicht geöffnet.", "Port access is not open.",
                      "L'accès aux ports n'est pas ouvert.");
    // The kernel reports EPERM when ioperm or iopl is called without the capability.
    if (code == EPERM || code == EACCES)
        return Lang3Q("Das Programm darf nicht direkt auf die Ports zugreifen. Dafür sind "
                      "Administratorrechte nötig (Fähigkeit CAP_SYS_RAWIO).",
                      "The program is not allowed to access the ports directly. This needs "
                      "administrator rights (capability CAP_SYS_RAWIO).",
                      "Le programme n'a pas le droit d'accéder directement aux ports. Il faut "
                      "les droits d'administrateur (capacité CAP_SYS_RAWIO).");
    if (code == ENOSYS)
        return Lang3Q("Direkter Portzugriff ist auf diesem Rechner nicht möglich.",
                      "Direct port access is not possible on this computer.",
                      "L'accès direct aux ports n'est pas possible sur cet ordinateur.");
    // Other codes, such as EINVAL for an index outside the map, get the system's own text.
    return SystemErrorText(code);
}
