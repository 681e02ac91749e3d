#pragma once
// Flip-flops: the plain RS flip-flop, the level-clocked RS flip-flop, the transparent D latch
// and the master-slave RS, JK and D flip-flops with low-active asynchronous set and reset.
//
// This unit also holds TBTSequential, what the storing components (flip-flops, counters,
// registers, shift registers) share: words spread over pins.

#include "core/engine/ReportedChanges.h"
#include "core/model/ChangeCount.h"
#include "core/model/GrundBT.h"

#include <bit>
#include <cstdint>
#include <vector>

class TBTSequential : public TGrundBT {
public:
    TV_CLASS_NAME(TBTSequential)

protected:
    explicit TBTSequential(const TComponentDescription& description);

    // The number on inputs first .. first+width-1, the first input being bit 0.
    int32_t ReadWord(int first, int width) const
    {
        int32_t v = 0;
        for (int k = 0; k < width; ++k)
            if (GetInputDigital(first + k))
                v |= int32_t(1) << k;
        return v;
    }
    // The low width bits of value on outputs first .. first+width-1, most significant first.
    void WriteWord(int first, int width, int32_t value)
    {
        const uint32_t bits = static_cast<uint32_t>(value);
        for (int k = 0; k < width; ++k)
            SetOutputDigital(first + width - 1 - k, ((bits >> k) & 1u) != 0);
    }

    // What UpdateWord keeps between its calls.
    struct TShownWord {
        uint64_t wiring = ~uint64_t(0);  // PinWiringCount at the last call
        uint32_t sharedBits = 0;         // bits of the word on pins that others write too
    };
    // The same for outputs that show shown now (the last word written there): the pins whose
    // bit stays are left alone, unless others write them too (a shared net, a text pin) or the
    // wiring changed since the last call (an output may have been inverted).
    void UpdateWord(int first, int width, int32_t shown, int32_t value, TShownWord& word)
    {
        if (PinWiringCount.Get() != word.wiring) {
            RewriteWord(first, width, value, word);
            return;
        }
        const uint32_t bits = static_cast<uint32_t>(value);
        const uint32_t write = ((static_cast<uint32_t>(shown) ^ bits) | word.sharedBits)
                               & (width >= 32 ? ~0u : (1u << width) - 1u);
        // Only the bits to write: a counting step changes one or two of them mostly.
        for (uint32_t left = write; left != 0; left &= left - 1) {
            const int k = std::countr_zero(left);
            SetOutputDigital(first + width - 1 - k, ((bits >> k) & 1u) != 0);
        }
    }

    // UpdateWord after a change of the wiring: which bits others write too, and every bit.
    void RewriteWord(int first, int width, int32_t value, TShownWord& word);

    // Every output low.
    void ClearOutputs()
    {
        for (int i = 0; i < OutputCount; ++i)
            SetOutputDigital(i, false);
    }

};

// What every flip-flop shares: the state, the two complementary outputs ("/Q" first, then "Q")
// and the state key "Q"; a run starts, and a state file without the key loads, with the
// class's initial state.
class TBTFlipFlop : public TBTSequential {
public:
    TV_CLASS_NAME(TBTFlipFlop)
    void SimReset() override;
    void SaveSettings(TIniFile& ini, const QString& boardName) override;
    bool LoadSettings(TIniFile& ini, const QString& boardName, bool checkOnly) override;

protected:
    TBTFlipFlop(const TComponentDescription& description, bool initialState)
        : TBTSequential(description), InitialState(initialState)
    {
    }
    // "Q" := q, "/Q" := not q.
    void ShowState(bool q)
    {
        SetOutputDigital(1, q);
        SetOutputDigital(0, !q);
    }

    bool State = false; // the level of "Q"
    const bool InitialState;
};

// Master-slave flip-flops: the clock level of the last step and the asynchronous inputs "/S"
// (input 0) and "/R" (last input), both active low, reset winning. The clock is input 2. They
// report their changes: the gates reading them are left out while nothing changed.
class TBTMasterSlaveFF : public TBTFlipFlop, public TReportedChanges {
public:
    TV_CLASS_NAME(TBTMasterSlaveFF)
    void Paint(TCanvas& canvas) override; // the clock wedge at input 2
    // The internal flags return to their initial values with the state.
    void SimReset() override;
    // The internal flags are kept beside "Q"; a loaded state is shown at once, because
    // Calculate writes the outputs only on a change.
    void SaveSettings(TIniFile& ini, const QString& boardName) override;
    bool LoadSettings(TIniFile& ini, const QString& boardName, bool checkOnly) override;

protected:
    using TBTFlipFlop::TBTFlipFlop;

    // An internal flag, its key in the state file and its initial value.
    struct TMemoryFlag {
        const char* key;
        bool* flag;
        bool initial;
    };
    virtual std::vector<TMemoryFlag> Memory() = 0;
    // What "/S" (q true) or "/R" (q false) does to the internal flags besides the state.
    virtual void Preset(bool) {}

    // The step: "/S" and "/R" override; otherwise the class takes its data inputs on the
    // rising clock edge (takeInputs()) and shows the state nextState() gives on the falling
    // one. The outputs are written only on a change. Each class runs it from its Calculate
    // with the place of its "/R" (its last input) and its own two, called directly. A step
    // without a clock edge and with "/S" and "/R" inactive changes nothing.
    template <int ResetInput, class TTakeInputs, class TNextState>
    void Step(TTakeInputs takeInputs, TNextState nextState)
    {
        const bool clock = GetInputDigital(2);
        const bool setHigh = GetInputDigital(0);
        const bool resetHigh = GetInputDigital(ResetInput);
        const bool edge = clock != PrevClock;
        PrevClock = clock;
        if (setHigh && resetHigh) {
            if (!edge)
                return;
            if (clock) {
                takeInputs();
                return;
            }
            Show(nextState());
            return;
        }
        Force(setHigh, resetHigh);
    }

    // "/S" (setHigh false) or "/R" (resetHigh false) active: the state they force, reset
    // winning, with what they do to the internal flags.
    void Force(bool setHigh, bool resetHigh);
    // The state q, its outputs written and its readers marked when it changed.
    void Show(bool q)
    {
        if (q == State)
            return;
        State = q;
        ShowState(q);
        MarkReadersDue();
    }

    bool PrevClock = false; // clock level of the last step; a run start leaves it alone
};

class TBTRSFF : public TBTFlipFlop {
public:
    TV_CLASS_NAME(TBTRSFF)
    TBTRSFF();
    static const TComponentDescription Description;
    void Calculate() override;
};

// Level-clocked RS flip-flop: "1S" and "1R" act while "C1" is high; both high hold.
class TBTRSFFZ : public TBTFlipFlop {
public:
    TV_CLASS_NAME(TBTRSFFZ)
    TBTRSFFZ();
    static const TComponentDescription Description;
    void Calculate() override;
};

// Transparent D latch: Q follows "1D" while "C1" is high.
class TBTDFFZ : public TBTFlipFlop {
public:
    TV_CLASS_NAME(TBTDFFZ)
    TBTDFFZ();
    static const TComponentDescription Description;
    void Calculate() override;
};

// Master-slave RS: the master takes "1S"/"1R" on the rising edge, Q shows it on the falling one.
class TBTRSFFF final : public TBTMasterSlaveFF {
public:
    TV_CLASS_NAME(TBTRSFFF)
    TBTRSFFF();
    static const TComponentDescription Description;
    void Calculate() override
    {
        Step<4>([this] { TakeInputs(); }, [this] { return NextState(); });
    }

private:
    std::vector<TMemoryFlag> Memory() override;
    void Preset(bool q) override { Master = q; }
    void TakeInputs()
    {
        if (GetInputDigital(1))
            Master = true;
        if (GetInputDigital(3))
            Master = false;
    }
    bool NextState() const { return Master; }
    bool Master = false;
};

// Master-slave JK: J and K are taken on the rising edge and act on the falling one.
class TBTJKFF final : public TBTMasterSlaveFF {
public:
    TV_CLASS_NAME(TBTJKFF)
    TBTJKFF();
    static const TComponentDescription Description;
    void Calculate() override
    {
        Step<4>([this] { TakeInputs(); }, [this] { return NextState(); });
    }

private:
    std::vector<TMemoryFlag> Memory() override;
    void TakeInputs()
    {
        J = GetInputDigital(1);
        K = GetInputDigital(3);
    }
    // J alone sets, K alone resets, both toggle, neither holds.
    bool NextState() const { return J != K ? J : (J ? !State : State); }
    bool J = false;
    bool K = false;
};

// Master-slave D: "1D" is taken on the rising edge and shown on the falling one.
class TBTDFFF final : public TBTMasterSlaveFF {
public:
    TV_CLASS_NAME(TBTDFFF)
    TBTDFFF();
    static const TComponentDescription Description;
    void Calculate() override
    {
        Step<3>([this] { TakeInputs(); }, [this] { return NextState(); });
    }

private:
    std::vector<TMemoryFlag> Memory() override;
    void TakeInputs() { Master = GetInputDigital(1); }
    bool NextState() const { return Master; }
    bool Master = false;
};
