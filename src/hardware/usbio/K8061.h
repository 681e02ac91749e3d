#pragma once
// The Velleman K8061 USB interface board through its maker's library: 8 analog inputs, 8
// digital inputs, 8 analog outputs, 8 digital outputs and one PWM output; up to eight boards,
// chosen by their address 0..7. Outputs are sent when they change and in a run's first step.

#include "hardware/transport/VendorLibraryDevice.h"

#include <array>

// The ports of the board: each does nothing while the library is not loaded and ends its
// exchange with a 2 ms pause in which the circuit keeps stepping.
class TK8061_Port : public TIOPort {
public:
    TV_CLASS_NAME(TK8061_Port)

protected:
    static bool Ready();
    int32_t Address() const { return BaseAddress; }
    void Pause() { Wait(2.0); }
};

class TK8061_AInPort : public TK8061_Port {
public:
    TV_CLASS_NAME(TK8061_AInPort)
    TK8061_AInPort();
    void MachEsJetzt() override;
};

class TK8061_DInPort : public TK8061_Port {
public:
    TV_CLASS_NAME(TK8061_DInPort)
    TK8061_DInPort();
    void MachEsJetzt() override;
};

// All eight values go out in one call whenever one of them changed.
class TK8061_AOutPort : public TK8061_Port {
public:
    TV_CLASS_NAME(TK8061_AOutPort)
    TK8061_AOutPort();
    void SimStart() override;
    void MachEsJetzt() override;

private:
    std::array<int32_t, 8> m_lastRaw{};
};

class TK8061_DOutPort : public TK8061_Port {
public:
    TV_CLASS_NAME(TK8061_DOutPort)
    TK8061_DOutPort();
    void SimStart() override;
    void MachEsJetzt() override;

private:
    int32_t m_lastWord = -1;
};

class TK8061_PWMPort : public TK8061_Port {
public:
    TV_CLASS_NAME(TK8061_PWMPort)
    TK8061_PWMPort();
    void SimStart() override;
    void MachEsJetzt() override;

private:
    int32_t m_lastRaw = -1;
};

class TK8061 : public TVendorLibraryDevice {
public:
    TV_CLASS_NAME(TK8061)
    static const TDeviceDescription Description;
    TK8061();

    void getKonfigData() override;
    void ApplySettings() override;
    void SimStart() override;
    void SimStop() override;
    void writeToIni(TIniFile& ini, const QString& section) override;
    void readFromIni(TIniFile& ini, const QString& section) override;

private:
    bool m_opened = false;
};
