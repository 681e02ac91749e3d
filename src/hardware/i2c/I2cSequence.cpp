/*
 * Turns step codes into texts for the dialog and into line operations for the master, keeping no
 * state of its own. Unroll walks the steps once, jumping back at loop ends, and appends to the
 * caller's queue. Apart from STOP, the commands that produce operations leave the clock low, so
 * that the next one can change the data line without making a start or stop condition.
 */
#include "hardware/i2c/I2cSequence.h"

#include <algorithm>
#include <cmath>

namespace i2c {

namespace {

struct TStepTexts {
    const char* list;
    const char* button;
};

// Indexed by step code, so the rows must keep the order of TStep.
constexpr TStepTexts kTexts[kStepCount] = {
    {"START", "START"},
    {"  SEND READ ADDRESS", "SEND READ ADRESS"},
    {"  SEND WRITE ADDRESS", "SEND WRITE ADRESS"},
    {"  SEND DATA BYTE", "SEND DATA BYTE"},
    {"  RECEIVE DATA BYTE", "RECEIVE DATA BYTE"},
    {"STOP", "STOP"},
    {"  ACKNOWLEDE", "ACKNOWLEDGE"},
    {"  WAIT ACKNOWLEDGE", "WAIT ACKNOWLEDGE"},
    {"  NO ACKNOWLEDE", "NO ACKNOWLEDGE"},
    {"----- LOOP START -----", "LOOP START"},
    {"-----  LOOP END  -----", "LOOP END"},
};

// The data line is set while the clock is low and holds through the clock pulse. For 0xA0 the
// first bit gives release data, release clock, clock low; the whole byte takes 24 operations.
void SendByte(uint8_t byte, std::vector<uint8_t>& operations)
{
    for (int bit = 7; bit >= 0; --bit) {
        operations.push_back((byte >> bit) & 1 ? kSdaRelease : kSdaLow);
        operations.push_back(kSclRelease);
        operations.push_back(kSclLow);
    }
}

void Append(std::vector<uint8_t>& operations, std::initializer_list<uint8_t> codes)
{
    operations.insert(operations.end(), codes);
}

} // namespace

QString StepText(int32_t step)
{
    return step >= 0 && step < kStepCount ? QString::fromLatin1(kTexts[step].list) : QString();
}

QString StepButtonText(int32_t step)
{
    return step >= 0 && step < kStepCount ? QString::fromLatin1(kTexts[step].button) : QString();
}

uint8_t AddressByte(Extended adr)
{
    // The negated comparison also catches a value that is not a number, for which every comparison
    // is false.
    const Extended clamped = !(adr > 0) ? 0.0L : std::min<Extended>(adr, 127.0L);
    // 2.5 rounds to 2 and gives 4, 3.5 rounds to 4 and gives 8. The largest result is 254, so
    // adding 1 for reading still fits a byte.
    return uint8_t(RoundHalfEven(clamped) * 2);
}

void Unroll(const std::vector<int32_t>& steps, uint8_t address, QStringView send,
            int32_t loops, int32_t& loopCounter, std::vector<uint8_t>& operations)
{
    // The walk goes on after the last loop start, so that no loop start is walked again and
    // the counter runs down even in a stored list with two of them.
    const auto lastStart = std::find(steps.rbegin(), steps.rend(), int32_t(kLoopStart));
    qsizetype sendIndex = 0;
    // The limit is checked between steps, so the last step is completed and may pass it by up to
    // 24 operations.
    for (size_t i = 0; i < steps.size() && operations.size() < kMaxOperations; ++i) {
        switch (steps[i]) {
        case kStart:
            // Both lines are released first, so that data falls while the clock is high even in a
            // repeated start. The text begins again at its first character.
            Append(operations, {kSdaRelease, kSclRelease, kSdaLow, kSclLow});
            sendIndex = 0;
            break;
        case kSendReadAddress:
            SendByte(uint8_t(address + 1), operations);
            break;
        case kSendWriteAddress:
            SendByte(address, operations);
            break;
        case kSendDataByte:
            if (!send.isEmpty()) {
                const char16_t c = send.at(sendIndex).unicode();
                SendByte(c > 0xFF ? uint8_t('?') : uint8_t(c), operations);
                // The index stops at the last character: "AB" with three SEND DATA BYTE steps
                // sends A, B, B.
                if (sendIndex < send.size() - 1)
                    ++sendIndex;
            }
            break;
        case kReceiveDataByte:
            // The data line is released so that the other device can drive it; each bit is then
            // sampled while the clock is high.
            operations.push_back(kSdaRelease);
            for (int bit = 7; bit >= 0; --bit)
                Append(operations, {kSclRelease, uint8_t(kSampleBit0 + bit), kSclLow});
            break;
        case kStop:
            // Data rises while the clock is high, which is the stop condition, and both lines end
            // up released.
            Append(operations, {kSdaLow, kSclRelease, kSdaRelease});
            break;
        case kAcknowledge:
            Append(operations, {kSdaLow, kSclRelease, kSclLow});
            break;
        case kNoAcknowledge:
            Append(operations, {kSdaRelease, kSclRelease, kSclLow});
            break;
        case kWaitAcknowledge:
            // The wait sits between clock release and clock low, so the clock stays high until the
            // acknowledge or the timeout.
            Append(operations, {kSdaRelease, kSclRelease, kWaitAck, kSclLow});
            break;
        case kLoopStart:
            loopCounter = std::clamp(loops, 1, kMaxLoops);
            break;
        case kLoopEnd:
            // With 3 loops the counter goes 3, 2, 1, 0: two jumps back, so the body goes out three
            // times.
            if (loopCounter > 0)
                --loopCounter;
            // The reverse iterator converts to the start's own index, and the loop's ++i steps
            // past it. With the start at index 1 of five steps, rend - lastStart is 2, so i
            // becomes 1 and the walk resumes at 2.
            if (loopCounter > 0 && lastStart != steps.rend())
                i = size_t(steps.rend() - lastStart - 1); // on after the loop start
            break;
        default:
            break;
        }
    }
}

} // namespace i2c
