#pragma once
// A game controller with six axes (-100 .. +100, Y negated), the point-of-view hat as four
// direction signals and an angle, and its buttons as one number (button 1 = 1, button 2 = 2,
// button 3 = 4, ...). Each of the three ports polls at most every 25 ms.

#include "hardware/joystick/Joystick.h"

class TGamePadAchsenPort : public TAInPort {
public:
    TV_CLASS_NAME(TGamePadAchsenPort)
    TGamePadAchsenPort();
    TJoystickPoll Poll;
    void SimStart() override;
    void MachEsJetzt() override;
};

class TGamePadSteuerPort : public TDInPort {
public:
    TV_CLASS_NAME(TGamePadSteuerPort)
    TGamePadSteuerPort();
    TJoystickPoll Poll;
    void SimStart() override;
    void MachEsJetzt() override;
};

class TGamePadButtonPort : public TDInPort {
public:
    TV_CLASS_NAME(TGamePadButtonPort)
    TGamePadButtonPort();
    TJoystickPoll Poll;
    void SimStart() override;
    void MachEsJetzt() override;
};

class TGamePad : public TJoystickDevice {
public:
    TV_CLASS_NAME(TGamePad)
    static const TDeviceDescription Description;
    TGamePad();
};
