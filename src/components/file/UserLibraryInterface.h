#pragma once
// The entry points a user library exports (all optional, looked up by name and then by the
// name with a leading "_"), with C linkage. The plain forms take arrays of 101 80-bit values
// packed 10 bytes apart (element i at byte offset 10*i; TvGetExtended and TvSetExtended read
// and write one), the forms beginning with "C" arrays of 101 doubles; arrays are passed as the
// address of element 0. User[100] holds the component's number. Texts are the 101
// buffers of 1001 bytes (zero-terminated, at most 1000 characters) shared by inputs and
// outputs; a pin name is written into a 256-byte buffer, length-prefixed for InputName and
// OutputName, zero-terminated for GetInputName and GetOutputName.

#include <stdint.h>
#include <string.h>

#define TAVRINOL_USER_VALUES 101
#define TAVRINOL_TEXT_SIZE 1001
#define TAVRINOL_NAME_SIZE 256

#ifdef __cplusplus
extern "C" {
#endif

// One 80-bit value as the arrays hold it: the x87 extended format in 10 bytes, little-endian.
typedef struct {
    uint8_t Bytes[10];
} TvExtended;

static inline long double TvGetExtended(const TvExtended* values, int i)
{
    long double value = 0;
    memcpy(&value, values[i].Bytes, sizeof values[i].Bytes);
    return value;
}

static inline void TvSetExtended(TvExtended* values, int i, long double value)
{
    memcpy(values[i].Bytes, &value, sizeof values[i].Bytes);
}

typedef uint8_t (*TvCount)(void);                                 // NumInputs, NumOutputs
typedef uint8_t (*TvCountEx)(TvExtended* user);                  // NumInputsEx, NumOutputsEx
typedef uint8_t (*TvCCountEx)(double* user);                      // CNumInputsEx, CNumOutputsEx
typedef void (*TvName)(int32_t channel, char* name);              // (Get)InputName, (Get)OutputName
typedef void (*TvInit)(TvExtended* outputs, TvExtended* user);  // InitValues
typedef void (*TvCInit)(double* outputs, double* user);           // CInitValues
typedef void (*TvConfigure)(TvExtended* user);                   // Configure
typedef void (*TvCConfigure)(double* user);                       // CConfigure
// SimStart, SimStop, Calculate
typedef void (*TvCall)(TvExtended* inputs, TvExtended* outputs, TvExtended* user);
// CSimStart, CSimStop, CCalculate
typedef void (*TvCCall)(double* inputs, double* outputs, double* user);
typedef void (*TvCallEx)(TvExtended* inputs, TvExtended* outputs, TvExtended* user,
                         char** texts);                          // CalculateEx
typedef void (*TvCCallEx)(double* inputs, double* outputs, double* user,
                          char** texts);                         // CCalculateEx

#ifdef __cplusplus
}
#endif
