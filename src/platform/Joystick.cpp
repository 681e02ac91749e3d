/*
 * Keeps a running picture of up to 16 Linux joystick devices and hands out a copy of it on
 * request. A slot's device is opened by the first read that asks for it and then stays open; each
 * read drains the queued change events into the slot's stored state before copying it out. A
 * failed read closes the device, so that a later one opens it afresh. Callers come in through one
 * accessor, which prefers an installed replacement.
 */
#include "platform/Joystick.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

IJoystickSystem* g_joystickSystem = nullptr;

constexpr int32_t kSlots = 16;

uint16_t AxisRaw(int16_t value)
{
    // Moves the signed range up by half: -32768 gives 0, 0 gives 32768 and 32767 gives 65535.
    return uint16_t(int32_t(value) + 32768);
}

// The hat's two axes (-1, 0, 1 each; y negative is forward) as an angle in 1/100 degree.
uint32_t PovOf(int hatX, int hatY)
{
    static constexpr uint32_t kAngle[3][3] = {
        {31500, 27000, 22500}, // left: forward, centre, back
        {0, 65535, 18000},
        {4500, 9000, 13500},
    };
    // Both values must be -1..1, which Sign() ensures; -1 and -1 pick row 0, column 0: 31500,
    // forward left.
    return kAngle[hatX + 1][hatY + 1];
}

int Sign(int16_t value)
{
    return (value > 0) - (value < 0);
}

class TLinuxJoysticks : public IJoystickSystem {
public:
    ~TLinuxJoysticks() override
    {
        for (auto& slot : m_slots)
            if (slot.Fd >= 0)
                ::close(slot.Fd);
    }
    int32_t SlotCount() override { return kSlots; }
    bool Read(int32_t index, TJoystickState& state) override
    {
        if (index < 0 || index >= kSlots)
            return false;
        TSlot& slot = m_slots[size_t(index)];
        if (slot.Fd < 0) {
            char name[32];
            std::snprintf(name, sizeof name, "/dev/input/js%d", index);
            slot.Fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (slot.Fd < 0)
                return false;
            // What answers now may be another device, so no axis or held button of the earlier one
            // is carried over.
            slot.State = TJoystickState{};
            slot.HatX = slot.HatY = 0;
            // Which absolute axis each axis number reports; without the map the first
            // three are taken as X, Y and Z.
            slot.Map.fill(0xFF);
            if (::ioctl(slot.Fd, JSIOCGAXMAP, slot.Map.data()) < 0)
                for (uint8_t k = 0; k < 3; ++k)
                    slot.Map[k] = k;
        }
        // The device reports changes; the state is what they add up to.
        js_event e{};
        ssize_t n;
        while ((n = ::read(slot.Fd, &e, sizeof e)) == sizeof e) {
            // After opening, the driver reports the present positions as events with the INIT bit;
            // masked off, they set the starting state like any change.
            const uint8_t type = e.type & ~JS_EVENT_INIT;
            if (type == JS_EVENT_AXIS) {
                TJoystickState& st = slot.State;
                switch (e.number < slot.Map.size() ? slot.Map[e.number] : 0xFF) {
                case ABS_X: st.X = AxisRaw(e.value); break;
                case ABS_Y: st.Y = AxisRaw(e.value); break;
                case ABS_Z: case ABS_THROTTLE: st.Z = AxisRaw(e.value); break;
                case ABS_RZ: case ABS_RUDDER: st.R = AxisRaw(e.value); break;
                case ABS_RX: st.U = AxisRaw(e.value); break;
                case ABS_RY: st.V = AxisRaw(e.value); break;
                case ABS_HAT0X: slot.HatX = Sign(e.value); break;
                case ABS_HAT0Y: slot.HatY = Sign(e.value); break;
                default: break;
                }
                // An event tells of one hat axis only, so the angle is taken from both stored
                // ones.
                st.Pov = PovOf(slot.HatX, slot.HatY);
            } else if (type == JS_EVENT_BUTTON && e.number < 32) {
                if (e.value)
                    slot.State.Buttons |= 1u << e.number;
                else
                    slot.State.Buttons &= ~(1u << e.number);
            }
        }
        // EAGAIN is the usual end of the loop: the queue is empty and the device was opened
        // non-blocking.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            ::close(slot.Fd); // unplugged: tried again at the next read
            slot.Fd = -1;
            return false;
        }
        state = slot.State;
        return true;
    }

private:
    struct TSlot {
        int Fd = -1;
        TJoystickState State;
        std::array<uint8_t, ABS_CNT> Map{};
        int HatX = 0;
        int HatY = 0;
    };
    std::array<TSlot, kSlots> m_slots;
};

} // namespace

IJoystickSystem& JoystickSystem()
{
    // Constructed at the first call even with a replacement installed, but it opens no device
    // before its first Read().
    static TLinuxJoysticks real;
    return g_joystickSystem ? *g_joystickSystem : real;
}

void SetJoystickSystem(IJoystickSystem* system)
{
    g_joystickSystem = system;
}
