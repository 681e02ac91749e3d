/*
 * Keeps two lists of clients, inputs and outputs, whose entries tie a circuit device to a MIDI
 * device number and the handle its users share. The first user of a number opens it, later ones
 * copy the handle, and the last to leave closes it. Messages from the system's thread enter
 * through DispatchIn, which walks the input list under the lock that also guards Open and Close.
 * The name lists carry an extra first entry, so a list index is the device number plus one.
 */
#include "hardware/midi/MidiAdministrator.h"

#include "core/model/Translator.h"
#include "hardware/midi/MidiInterface.h"
#include "hardware/midi/MidiPort.h"

#include <algorithm>

namespace {

QStringList& OutNames()
{
    static QStringList names;
    return names;
}

QStringList& InNames()
{
    static QStringList names;
    return names;
}

} // namespace

// The client is added even when opening failed, with handle 0; later users of that device then
// share the 0 without a new attempt until the last of them has closed.
TMidiHandle TMidiAdministrator::Open(std::vector<TClient>& users, TMIDIInterface* interface,
                                     int32_t device, bool input)
{
    std::lock_guard lock(m_lock);
    auto shared = std::find_if(users.begin(), users.end(),
                               [device](const TClient& c) { return c.Device == device; });
    TMidiHandle handle = 0;
    if (shared != users.end())
        handle = shared->Handle;
    else if (input)
        handle = MidiSystem().OpenInput(device, [device](uint32_t message) {
            // The callback holds only the device number and the clients are looked up per message,
            // so users that join later are served too.
            MidiAdministrator().DispatchIn(device, message);
        });
    else
        handle = MidiSystem().OpenOutput(device);
    users.push_back({interface, device, handle});
    return handle;
}

void TMidiAdministrator::Close(std::vector<TClient>& users, TMIDIInterface* interface,
                               bool input)
{
    TMidiHandle last = 0;
    {
        std::lock_guard lock(m_lock);
        auto it = std::find_if(users.begin(), users.end(),
                               [interface](const TClient& c) { return c.Interface == interface; });
        if (it == users.end())
            return;
        // Copied first, because the erase invalidates the iterator.
        const TClient client = *it;
        users.erase(it);
        const bool shared = std::any_of(users.begin(), users.end(), [&](const TClient& c) {
            return c.Device == client.Device;
        });
        if (!shared)
            last = client.Handle;
    }
    // Closed outside the lock: closing an input waits for the system's reader thread, which
    // may itself be waiting for the lock in DispatchIn. The client is already off the list,
    // so a message still delivered reaches nobody.
    if (last == 0)
        return;
    if (input)
        MidiSystem().CloseInput(last);
    else
        MidiSystem().CloseOutput(last);
}

TMidiHandle TMidiAdministrator::OpenIn(TMIDIInterface* interface, int32_t device)
{
    return Open(m_inputs, interface, device, true);
}

void TMidiAdministrator::CloseIn(TMIDIInterface* interface)
{
    Close(m_inputs, interface, true);
}

TMidiHandle TMidiAdministrator::OpenOut(TMIDIInterface* interface, int32_t device)
{
    // Selection 0, the "Kein" entry, arrives here as -1.
    if (device < 0)
        return 0;
    return Open(m_outputs, interface, device, false);
}

void TMidiAdministrator::CloseOut(TMIDIInterface* interface)
{
    Close(m_outputs, interface, false);
}

void TMidiAdministrator::DispatchIn(int32_t device, uint32_t message)
{
    std::lock_guard lock(m_lock);
    // OfferMessage runs with the lock held and the mutex is not recursive, so a port must not open
    // or close devices from inside it.
    for (const TClient& client : m_inputs)
        if (client.Device == device && client.Interface->Port)
            client.Interface->Port->OfferMessage(message);
}

TMidiAdministrator& MidiAdministrator()
{
    static TMidiAdministrator administrator;
    return administrator;
}

void ListMidiDevices()
{
    const QString none = Translate(QStringLiteral("Kein"));
    OutNames() = QStringList{none} + MidiSystem().OutputNames();
    InNames() = QStringList{none} + MidiSystem().InputNames();
}

const QStringList& MidiOutDeviceNames()
{
    return OutNames();
}

const QStringList& MidiInDeviceNames()
{
    return InNames();
}
