#pragma once
// The I2C bus master block: it drives the bus through two outputs ("/SCL", "/SDA": high pulls
// the line low) and reads the data line back on "SDA"; the circuit connects them to a port
// card or another device that drives the real lines. A falling edge on "|NOW" unrolls the
// command sequence (edited in its dialog) into line operations, one carried out per tick: every
// step with the internal clock, else every edge of "CLK". The bytes to send come from "$WR",
// the received ones leave on "$RD". One sequence runs at a time among all I2C masters.

#include "core/model/GrundBT.h"

#include <QString>
#include <cstdint>
#include <vector>

class TBT_I2C_Master : public TGrundBT {
public:
    TV_CLASS_NAME(TBT_I2C_Master)
    static const TComponentDescription Description;
    TBT_I2C_Master();
    ~TBT_I2C_Master() override;

    enum TInput { kSda = 0, kScl, kAdr, kWr, kClk, kNow };
    enum TOutput { kErr = 0, kBsy, kRd, kSclOut, kSdaOut };
    // An acknowledge not given within this time raises "ERR"; the sequence goes on.
    static constexpr uint32_t kAckTimeoutMs = 1000;

    std::vector<int32_t> Steps; // the command sequence (i2c::TStep codes)
    bool InternalClock = true;
    int32_t Loops = 1;

    // Whether a sequence of any I2C master runs.
    static bool SequenceRunning();
    // The operations still queued.
    size_t PendingOperations() const { return m_operations.size() - m_next; }

    void SimReset() override;
    void Calculate() override;
    int EditProperties() override;
    void Paint(TCanvas& canvas) override;
    void WriteData(TWriter& writer) override;
    void ReadData(TReader& reader, uint8_t version) override;

private:
    void StartSequence();
    void Tick();
    // Removes the oldest operation; the last one ends the sequence.
    void Remove();

    std::vector<uint8_t> m_operations; // taken from m_next on
    size_t m_next = 0;
    bool m_lastClock = false;
    bool m_lastNow = false;
    uint8_t m_receiveByte = 0;
    // The bytes of the running sequence, and the text "$RD" shows. They swap when the text is
    // shown, so that the next sequence fills a buffer the pin no longer holds: both keep their
    // room, and no step allocates.
    QString m_received;
    QString m_shown;
    bool m_receivedNew = false; // a sequence started since "$RD" was last set
    bool m_waiting = false;
    uint32_t m_waitStart = 0;
    int32_t m_loopCounter = 0;
};
