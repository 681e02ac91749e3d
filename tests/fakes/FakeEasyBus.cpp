// A stand-in for the EasyBus library: EBTransmit answers with the values it was given changed
// by the settings ("answer": added to the floating-point value, the integer and the priority
// value). With "hold" set, EBTransmit blocks (on a latch) until the test releases it, so that a
// test sees an exchange under way. Calls are logged; the log is guarded, since EBTransmit runs
// in the device's transfer thread.

#include "FakeLibrarySupport.h"

#include <condition_variable>
#include <mutex>

namespace {

std::mutex lock;
std::condition_variable released;
bool held = false;
int waiting = 0; // transmits blocked on the latch

} // namespace

extern "C" {

const char* FakeLibrary_CallLog()
{
    std::lock_guard guard(lock);
    static std::string copy;
    copy = fake::CallLog();
    return copy.c_str();
}

void FakeLibrary_Set(const char* key, int64_t value)
{
    std::lock_guard guard(lock);
    fake::Settings()[key] = value;
    if (std::string(key) == "hold") {
        held = value != 0;
        released.notify_all();
    }
}

void FakeLibrary_ClearCalls()
{
    std::lock_guard guard(lock);
    fake::CallLog().clear();
}

void FakeLibrary_Reset()
{
    std::lock_guard guard(lock);
    ResetShared();
    held = false;
    released.notify_all();
}

// How many EBTransmit calls are blocked on the latch now.
int FakeEasyBus_Waiting()
{
    std::lock_guard guard(lock);
    return waiting;
}

int32_t EBOpenCom(int32_t com, int32_t baud, int32_t converter)
{
    std::lock_guard guard(lock);
    fake::Log("EBOpenCom", com, baud, converter);
    return 0;
}

int32_t EBCloseCom()
{
    std::lock_guard guard(lock);
    fake::Log("EBCloseCom");
    return 0;
}

int32_t EBTransmit(int32_t address, int32_t function, int32_t* priority, double* value,
                   int32_t* integer)
{
    std::unique_lock guard(lock);
    fake::Log("EBTransmit", address, function, *priority, *value, *integer);
    ++waiting;
    released.wait(guard, [] { return !held; });
    --waiting;
    const auto answer = fake::Setting("answer");
    *priority += int32_t(answer);
    *value += double(answer);
    *integer += int32_t(answer);
    return 0;
}

int32_t GetType()
{
    return 0;
}

int32_t GetUnit()
{
    return 0;
}

} // extern "C"
