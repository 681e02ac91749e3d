#pragma once
// Game controllers through the joystick layer. TJoystickDevice is what the joystick and the
// game pad share: BaseAddress holds the joystick number (0 = none, n = the system's joystick
// n - 1), the "Joystick" row, the INI key and the run-start check. TJoystick offers three axes
// as analogue inputs (-100 .. +100) and four buttons as digital inputs.

#include "hardware/framework/device/IoInterface.h"

struct TJoystickState;

// Whether joystick number n (1-based) answers now.
bool JoystickAnswers(int32_t number);
// The numbers of the joysticks that answer now, ascending.
std::vector<int32_t> PresentJoysticks();

// The polling of one port: disabled for the run when its joystick does not answer at run
// start, otherwise one read at most every 25 ms.
struct TJoystickPoll {
    bool Disabled = true;
    uint32_t LastPoll = 0;
    void Start(int32_t number);
    // Reads joystick number into state when a poll is due; false otherwise.
    bool Read(int32_t number, TJoystickState& state);
};

class TJoystickDevice : public TIOInterface {
public:
    // "Kein", then "Joystick #n" for the joysticks that answer; JoystickNumbers holds the
    // number of each entry (0 for "Kein").
    QStringList JoystickList;
    std::vector<int32_t> JoystickNumbers;

    void getKonfigData() override;
    void ApplySettings() override;
    // A chosen joystick that does not answer is reported; the run goes on without it.
    void SimStart() override;
    void writeToIni(TIniFile& ini, const QString& section) override;
    void readFromIni(TIniFile& ini, const QString& section) override;

private:
    int32_t m_choice = 0;
};

class TJoystickAInPort : public TAInPort {
public:
    TV_CLASS_NAME(TJoystickAInPort)
    TJoystickAInPort();
    TJoystickPoll Poll;
    void SimStart() override;
    void MachEsJetzt() override;
};

class TJoystickDInPort : public TDInPort {
public:
    TV_CLASS_NAME(TJoystickDInPort)
    TJoystickDInPort();
    TJoystickPoll Poll;
    void SimStart() override;
    void MachEsJetzt() override;
};

class TJoystick : public TJoystickDevice {
public:
    TV_CLASS_NAME(TJoystick)
    static const TDeviceDescription Description;
    TJoystick();
};
