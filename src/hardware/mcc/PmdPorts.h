#pragma once
// The ports of the PMD modules (PMD-1008, 1208LS/FS, 1408FS, 1608FS, 1024) on the Universal
// Library. Every port passes its BaseAddress (the InstaCal board number) with each call, does
// nothing while the library is not loaded, keeps its pins when a call fails, and pauses 2 ms
// after each exchange while the circuit keeps stepping.

#include "hardware/transport/VendorLibraryDevice.h"

#include <array>

class TPmdPort : public TDriverPort {
public:
    TV_CLASS_NAME(TPmdPort)

    // Configures the port's direction in the module (outside the step; results not examined);
    // nothing for a port of a fixed direction.
    virtual void ApplyDirection() {}

protected:
    int32_t Board() const { return BaseAddress; }
    static bool Ready();
    void Pause() { Wait(2.0); }
};

// How an analogue port converts between raw values and volts.
enum class TPmdConversion : uint8_t {
    PinRange,  // over the pin's raw range, in the program
    Library,   // by the library (cbToEngUnits, cbFromEngUnits)
};

// Eight single-ended inputs, or four differential ones whose range the user chooses.
class TPMD1008_AInPort : public TPmdPort {
public:
    TV_CLASS_NAME(TPMD1008_AInPort)
    TPMD1008_AInPort();
    TPmdConversion Conversion = TPmdConversion::PinRange;

    // Rebuilds the pins for the mode; nothing when they fit it already.
    void SetDiffInputs(bool differential);
    void MachEsJetzt() override;
};

class TPMD1008_AOutPort : public TPmdPort {
public:
    TV_CLASS_NAME(TPMD1008_AOutPort)
    TPMD1008_AOutPort();
    TPmdConversion Conversion = TPmdConversion::PinRange;
    int32_t RangeCode = 101; // the library's output range

    void MachEsJetzt() override;
};

class TPMD1008_IO_IN0bis3 : public TPmdPort {
public:
    TV_CLASS_NAME(TPMD1008_IO_IN0bis3)
    TPMD1008_IO_IN0bis3();
    void MachEsJetzt() override;
};

class TPMD1008_IO_OUT0bis3 : public TPmdPort {
public:
    TV_CLASS_NAME(TPMD1008_IO_OUT0bis3)
    TPMD1008_IO_OUT0bis3();
    void MachEsJetzt() override;
};

// The direction of the four auxiliary lines, from pins: high = input, low = output. A line is
// configured only when its pin changed; the state outlives the run.
class TPMD1008_DIR0bis3 : public TPmdPort {
public:
    TV_CLASS_NAME(TPMD1008_DIR0bis3)
    TPMD1008_DIR0bis3();
    void MachEsJetzt() override;

    int32_t LastMask = -1;
    std::array<bool, 4> LineIsInput{true, true, true, true};
};

// An 8-bit port (A or B): read in every step as input, written when it changed as output (and
// in the first step of every run).
class TPmdBytePort : public TPmdPort {
public:
    TV_CLASS_NAME(TPmdBytePort)
    TPmdBytePort(char letter, int32_t portNumber);
    void ApplyDirection() override;
    void SimStart() override;
    void MachEsJetzt() override;

    uint16_t LastWritten = 0;

private:
    int32_t m_port;
};

class TPMD1008_PortA : public TPmdBytePort {
public:
    TV_CLASS_NAME(TPMD1008_PortA)
    TPMD1008_PortA();
};

class TPMD1008_PortB : public TPmdBytePort {
public:
    TV_CLASS_NAME(TPMD1008_PortB)
    TPMD1008_PortB();
};

// Port C as the library sees it: two 4-bit halves, the high one at C7..C4.
class TPMD1008_PortC : public TPmdPort {
public:
    TV_CLASS_NAME(TPMD1008_PortC)
    TPMD1008_PortC();
    void ApplyDirection() override;
    void SimStart() override;
    void MachEsJetzt() override;

    uint16_t LastHigh = 0;
    uint16_t LastLow = 0;
};

// "/RES": the event counter restarts from 0 when the pin falls during a run.
class TPMD1008_Control : public TPmdPort {
public:
    TV_CLASS_NAME(TPMD1008_Control)
    TPMD1008_Control();
    void SimStart() override;
    void MachEsJetzt() override;

    bool LastReset = false;
};

class TPMD1008_Counter : public TPmdPort {
public:
    TV_CLASS_NAME(TPMD1008_Counter)
    TPMD1008_Counter();
    void MachEsJetzt() override;
};

// The PMD-1608FS's eight inputs, each with its range (16 bits over the range).
class TPMD1608_AInPort : public TPmdPort {
public:
    TV_CLASS_NAME(TPMD1608_AInPort)
    TPMD1608_AInPort();
    void MachEsJetzt() override;
};

// Eight auxiliary lines, each an input or an output (the pin's IsOutput, chosen in the pin
// editor): pins prefix + n, descriptions text + n.
class TPmdLinePort : public TPmdPort {
public:
    TV_CLASS_NAME(TPmdLinePort)
    TPmdLinePort(const QString& name, const char* text, const char* prefix);
    // Every line's direction.
    void ApplyDirection() override;
};

// The PMD-1608FS's lines; outputs are written in every step.
class TPMD1608_DPort : public TPmdLinePort {
public:
    TV_CLASS_NAME(TPMD1608_DPort)
    TPMD1608_DPort();
    void MachEsJetzt() override;
};
