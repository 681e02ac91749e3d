#pragma once
// Measurement Computing's Universal Library ("cbw32.dll"), through which the Meilhaus PMD and
// RedLab USB modules are driven: one binding for the whole program, loaded by the first such
// device and released at program end. Every call takes the module's InstaCal board number
// first and returns the library's error code (0 = no error).

#include "platform/VendorLibrary.h"


#include <array>
#include <cstdint>

class TCbwLibrary : public TVendorLibrary {
public:
    TCbwLibrary() : TVendorLibrary(QStringLiteral("cbw32.dll"), true) {}

    TVendorFunction<int32_t(int32_t infoType, int32_t board, int32_t device, int32_t item,
                            int32_t value)>
        cbSetConfig{*this, "cbSetConfig"};
    TVendorFunction<int32_t(int32_t board, int32_t channel, int32_t gain, uint16_t* raw)> cbAIn{
        *this, "cbAIn"};
    TVendorFunction<int32_t(int32_t board, int32_t channel, int32_t range, float* volts,
                            int32_t options)>
        cbVIn{*this, "cbVIn"};
    TVendorFunction<int32_t(int32_t board, int32_t channel, int32_t range, uint16_t raw)> cbAOut{
        *this, "cbAOut"};
    TVendorFunction<int32_t(int32_t board, int32_t portType, int32_t bit, uint16_t* value)>
        cbDBitIn{*this, "cbDBitIn"};
    TVendorFunction<int32_t(int32_t board, int32_t portType, int32_t bit, uint16_t value)>
        cbDBitOut{*this, "cbDBitOut"};
    TVendorFunction<int32_t(int32_t board, int32_t portType, int32_t bit, int32_t direction)>
        cbDConfigBit{*this, "cbDConfigBit"};
    TVendorFunction<int32_t(int32_t board, int32_t port, int32_t direction)> cbDConfigPort{
        *this, "cbDConfigPort"};
    TVendorFunction<int32_t(int32_t board, int32_t port, uint16_t* value)> cbDIn{*this, "cbDIn"};
    TVendorFunction<int32_t(int32_t board, int32_t port, uint16_t value)> cbDOut{*this, "cbDOut"};
    TVendorFunction<int32_t(int32_t board, int32_t counter, uint32_t value)> cbCLoad32{
        *this, "cbCLoad32"};
    TVendorFunction<int32_t(int32_t board, int32_t counter, uint32_t* count)> cbCIn32{
        *this, "cbCIn32"};
    TVendorFunction<int32_t(int32_t board, int32_t channel, int32_t scale, float* temperature,
                            int32_t options)>
        cbTIn{*this, "cbTIn"};
    // Resolved only: no driver of the program scans in the background.
    TVendorFunction<int32_t(int32_t board, int32_t lowChannel, int32_t highChannel, int32_t count,
                            int32_t* rate, int32_t gain, void* buffer, int32_t options)>
        cbAInScan{*this, "cbAInScan"};
    TVendorFunction<int32_t(int32_t board, int32_t port, int32_t count, int32_t* rate,
                            void* buffer, int32_t options)>
        cbDInScan{*this, "cbDInScan"};
    TVendorFunction<int32_t(int32_t board, int32_t function)> cbStopBackground{
        *this, "cbStopBackground"};
    TVendorFunction<int32_t(void* buffer, uint16_t* values, int32_t first, int32_t count)>
        cbWinBufToArray{*this, "cbWinBufToArray"};
    TVendorFunction<int32_t(uint16_t* values, void* buffer, int32_t first, int32_t count)>
        cbWinArrayToBuf{*this, "cbWinArrayToBuf"};
    TVendorFunction<void*(int32_t points)> cbWinBufAlloc{*this, "cbWinBufAlloc"};
    TVendorFunction<int32_t(void* buffer)> cbWinBufFree{*this, "cbWinBufFree"};
    TVendorFunction<int32_t(int32_t board, int16_t* status, int32_t* count, int32_t* index,
                            int32_t function)>
        cbGetStatus{*this, "cbGetStatus"};
    TVendorFunction<int32_t(int32_t board, int32_t range, uint16_t raw, float* value)>
        cbToEngUnits{*this, "cbToEngUnits"};
    TVendorFunction<int32_t(int32_t board, int32_t range, float value, uint16_t* raw)>
        cbFromEngUnits{*this, "cbFromEngUnits"};
};

// The one binding of the program.
TCbwLibrary& CbwLib();
// Loads the library (silently); true when it is there.
bool LoadCbwLibrary();

// The library's own constants that the drivers pass.
namespace cbw {
constexpr int32_t kBoardInfo = 2;       // information type of cbSetConfig
constexpr int32_t kAdChannels = 7;      // configuration item: number of A/D channels
constexpr int32_t kPortA = 10, kPortB = 11, kPortCLow = 12, kPortCHigh = 13;
constexpr int32_t kOutput = 1, kInput = 2;
constexpr int32_t kAuxPort = 1;         // port type of the auxiliary digital lines
constexpr int32_t kCounter = 1;
constexpr int32_t kUni5Volts = 101;     // analogue output range 0 to 5 V
constexpr int32_t kUni5VoltsFs = 114;   // the same on the FS modules
constexpr int32_t kFilterOption = 1024; // temperature read option "Filter"
constexpr int32_t kFirstCjcChannel = 128;
} // namespace cbw

// One entry of an analogue input range list: its text, the gain code passed with a reading
// and the pin's range ±Volts.
struct TCbwRange {
    const char* Text;
    int32_t Gain;
    double Volts;
};

// The eight input ranges of the PMD modules, by the range index the pin keeps.
const std::array<TCbwRange, 8>& PmdRanges();
// The four input ranges of the PMD-1608FS.
const std::array<TCbwRange, 4>& Pmd1608Ranges();
