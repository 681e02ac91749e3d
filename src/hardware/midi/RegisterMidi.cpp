/*
 * Registers the three MIDI device classes and gives the hardware dialog two functions that supply
 * the input and output names.
 */
#include "hardware/midi/RegisterMidi.h"

#include "hardware/framework/device/HardwareDlg.h"
#include "hardware/framework/device/RegisterDevice.h"
#include "hardware/midi/MidiAdministrator.h"
#include "hardware/midi/MidiInterface.h"

void RegisterMidiDevices(TClassRegistry& registry)
{
    RegisterDevice<TMIDIInterface>(registry);
    RegisterDevice<TMIDIReceiveInterface>(registry);
    RegisterDevice<TMIDIThruInterface>(registry);

    // The hardware dialog lists the devices present now; it adds "Kein" itself.
    THardwareDialogSources& sources = HardwareDialogSources();
    sources.MidiInputs = [] {
        ListMidiDevices();
        // The list is refreshed before the names are read; mid(1) leaves out the first entry.
        return MidiInDeviceNames().mid(1);
    };
    sources.MidiOutputs = [] {
        ListMidiDevices();
        return MidiOutDeviceNames().mid(1);
    };
}
