// A stand-in for LabJack's U12 library: the module's inputs are the test's settings ("ai0" ..
// "ai11" in millivolts, "levelsD" and "levelsIO" the input levels, "count"); every call is
// logged with its whole-number arguments and the channel and gain lists.

#include "FakeLibrarySupport.h"

FAKE_LIBRARY_TEST_SIDE

extern "C" {

void FakeLibrary_Reset()
{
    ResetShared();
}

long AISample(long* idnum, long demo, long* stateIO, long updateIO, long ledOn, long numChannels,
              long* channels, long* gains, long disableCal, long* overVoltage, float* voltages)
{
    fake::Log("AISample", *idnum, demo, *stateIO, updateIO, ledOn, numChannels, channels[0],
              channels[1], channels[2], channels[3], gains[0], gains[1], gains[2], gains[3],
              disableCal);
    for (long i = 0; i < numChannels; ++i)
        voltages[i] = float(fake::Setting("ai" + std::to_string(channels[i]))) / 1000.0f;
    *overVoltage = 0;
    return long(fake::Setting("result"));
}

long AOUpdate(long* idnum, long demo, long trisD, long trisIO, long* stateD, long* stateIO,
              long updateDigital, long resetCounter, unsigned long* count, float analogOut0,
              float analogOut1)
{
    fake::Log("AOUpdate", *idnum, demo, trisD, trisIO, *stateD, *stateIO, updateDigital,
              resetCounter, long(analogOut0 * 1000.0f), long(analogOut1 * 1000.0f));
    *stateD = (*stateD & trisD) | (fake::Setting("levelsD") & ~trisD);
    *stateIO = (*stateIO & trisIO) | (fake::Setting("levelsIO") & ~trisIO);
    *count = resetCounter ? 0ul : (unsigned long)fake::Setting("count");
    return long(fake::Setting("result"));
}

} // extern "C"
