/*
 * Serves the driver's control interface by calling the maker's library directly. Arguments are
 * widened to C's long and packed codes are spread into lists before a call; results are copied
 * back only if the library has the function. The driver gets its codes from ChannelCode and hands
 * them back to SampleFour, so packing and unpacking must stay exact opposites.
 */
#include "hardware/labjack/LabJackU12Library.h"

#include "hardware/transport/LibraryControl.h"

#include <algorithm>

namespace {

// A code of ChannelCode: four numbers of four bits each, the first in the lowest.
constexpr int kCodeBits = 4;

// 0x3210 gives 0, 1, 2, 3: the lowest four bits come first.
void Unpack(int32_t code, long numbers[4])
{
    for (int i = 0; i < 4; ++i)
        numbers[i] = (code >> (kCodeBits * i)) & 0xF;
}

class TLabJackU12LibraryControl : public ILabJackU12Control {
public:
    int32_t SampleFour(int32_t& localId, int32_t demo, int32_t& stateIO, int32_t updateIO,
                       int32_t ledOn, int32_t channelCount, int32_t channels, int32_t gains,
                       int32_t disableCalibration, int32_t& overVoltage, float volts[4]) override
    {
        // The library writes through pointers to long, which has 64 bits on 64-bit Linux, so it
        // must not be given the address of an int32_t.
        long id = localId, state = stateIO, over = 0;
        long channelList[4], gainList[4];
        Unpack(channels, channelList);
        Unpack(gains, gainList);
        // The clamp keeps the channel count within the four entries of the lists.
        const auto result = LabJackU12Lib().AISample.Call(
            &id, demo, &state, updateIO, ledOn, std::clamp<long>(channelCount, 1, 4),
            channelList, gainList, disableCalibration, &over, volts);
        // Without the function the caller's arguments stay untouched and the answer is kMissing.
        if (!result)
            return kMissing;
        localId = int32_t(id);
        stateIO = int32_t(state);
        overVoltage = int32_t(over);
        return int32_t(*result);
    }
    int32_t ChannelCode(int32_t first, int32_t second, int32_t third, int32_t fourth) override
    {
        int32_t code = 0;
        const int32_t numbers[4] = {first, second, third, fourth};
        // Numbers are cut to four bits so that none spills into its neighbour: 8, 9, 10, 11 give
        // 0xBA98.
        for (int i = 0; i < 4; ++i)
            code |= (numbers[i] & 0xF) << (kCodeBits * i);
        return code;
    }
    int32_t Update(int32_t& localId, int32_t demo, int32_t trisD, int32_t trisIO,
                   int32_t& stateD, int32_t& stateIO, int32_t updateDigital, int32_t resetCounter,
                   double& count, float analogOut0, float analogOut1) override
    {
        long id = localId, d = stateD, io = stateIO;
        unsigned long counted = 0;
        const auto result = LabJackU12Lib().AOUpdate.Call(&id, demo, trisD, trisIO, &d, &io,
                                                          updateDigital, resetCounter, &counted,
                                                          analogOut0, analogOut1);
        if (!result)
            return kMissing;
        localId = int32_t(id);
        stateD = int32_t(d);
        stateIO = int32_t(io);
        count = double(counted);
        return int32_t(*result);
    }

private:
    // What a call answers when the library lacks it (the library's own codes are small).
    static constexpr int32_t kMissing = -1;
};

} // namespace

TLabJackU12Library& LabJackU12Lib()
{
    // Constructed at the first call; later calls return the same object.
    static TLabJackU12Library library;
    return library;
}

void RegisterLabJackU12Library()
{
    TLabJackU12Library& library = LabJackU12Lib();
    RegisterLibraryControl(kLabJackU12ClassId, library, {&library.AISample, &library.AOUpdate},
                           [] { return std::make_unique<TLabJackU12LibraryControl>(); });
}
