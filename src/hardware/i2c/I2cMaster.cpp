/*
 * Plays a command sequence as a queue of small line operations, one per tick. Calculate watches
 * the edges of "|NOW" and "CLK": the first has StartSequence fill m_operations through Unroll, the
 * second, or the internal clock, has Tick carry out the operation at m_next and Remove step past
 * it. The pointer g_runner is shared by all masters and keeps a second sequence from starting
 * until the running one has emptied its queue. SimReset must come before a run, as it reserves the
 * buffers and queues the release of both lines.
 */
#include "hardware/i2c/I2cMaster.h"

#include "hardware/i2c/I2cDlg.h"
#include "hardware/i2c/I2cSequence.h"
#include "platform/Clock.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include <algorithm>

namespace {

// The master whose sequence runs; none when no sequence runs.
const TBT_I2C_Master* g_runner = nullptr;

} // namespace

const TComponentDescription TBT_I2C_Master::Description{
    .Name = "TBT_I2C_Master", .Prefix = {"I2CM"}, .HelpContext = 18757,
    .TypeName = {"I²C Master"}, .Caption = {"I²C Master"},
    .Inputs = {6}, .Outputs = {5}, .InputNames = "SDA SCL ADR $WR CLK |NOW",
    .OutputNames = "ERR BSY $RD /SCL /SDA", .Category = TPaletteCategory::AllgemeinPC};

TBT_I2C_Master::TBT_I2C_Master()
{
    Describe(Description);
    Editable = true;
}

TBT_I2C_Master::~TBT_I2C_Master()
{
    // A pointer left behind would keep every other master from starting.
    if (g_runner == this)
        g_runner = nullptr;
}

bool TBT_I2C_Master::SequenceRunning()
{
    return g_runner != nullptr;
}

void TBT_I2C_Master::SimReset()
{
    m_lastClock = false;
    m_lastNow = false;
    m_operations.clear();
    m_next = 0;
    // The longest sequence the list can make (with data to send), unrolled into the queue itself
    // and cleared again so that it keeps the room and no step allocates.
    int32_t counter = 0;
    // The one-character text makes each SEND DATA BYTE count, as an empty one would unroll to
    // nothing. The local counter leaves m_loopCounter alone.
    i2c::Unroll(Steps, 0, u"x", Loops, counter, m_operations);
    const size_t longest = m_operations.size();
    m_operations.clear();
    m_operations.reserve(longest + 2);
    // A received byte takes 25 operations.
    const qsizetype receivable = qsizetype(longest / 25 + 1);
    m_received = QString();
    m_received.reserve(receivable);
    m_shown = QString();
    m_shown.reserve(receivable);
    // Once the queue is empty, this makes Tick put the empty text on "$RD", clearing what an
    // earlier run left there.
    m_receivedNew = true;
    // Both lines are released by the first two ticks without g_runner being set, so a start is
    // still possible meanwhile and replaces these operations.
    m_operations.push_back(i2c::kSclRelease);
    m_operations.push_back(i2c::kSdaRelease);
    SetOutputDigital(kErr, false);
    SetOutputDigital(kBsy, false);
    m_waiting = false;
    m_waitStart = 0;
    g_runner = nullptr;
    m_loopCounter = 0;
}

void TBT_I2C_Master::StartSequence()
{
    // Address, text and loop count are taken once here; changes at the inputs do not touch a
    // running sequence.
    const uint8_t address = i2c::AddressByte(GetInputValue(kAdr));
    // resize keeps the room (clear would free it).
    m_received.resize(0);
    m_receivedNew = true;
    m_operations.clear();
    m_next = 0;
    i2c::Unroll(Steps, address, GetInputText(kWr), Loops, m_loopCounter, m_operations);
    // A list without line operations, such as loop markers alone, must not claim the bus: Remove
    // would never be called to give it back.
    if (!m_operations.empty())
        g_runner = this;
}

void TBT_I2C_Master::Calculate()
{
    const bool now = GetInputDigital(kNow);
    // Only the change from high to low starts. The level is stored even if the start is dropped,
    // so a dropped start is not made up for later.
    if (now != m_lastNow) {
        m_lastNow = now;
        // A start edge while any master runs a sequence is dropped.
        if (!now && !g_runner)
            StartSequence();
    }
    const bool clock = GetInputDigital(kClk);
    // With the internal clock an edge of "CLK" adds no second tick. As the start is handled
    // before, the first operation can go out in the same call.
    bool tick = InternalClock;
    if (clock != m_lastClock) {
        m_lastClock = clock;
        tick = true;
    }
    if (tick)
        Tick();
}

void TBT_I2C_Master::Remove()
{
    // Moving an index instead of erasing at the front keeps each tick cheap however long the queue
    // is.
    ++m_next;
    if (m_next >= m_operations.size()) {
        m_operations.clear();
        m_next = 0;
        // Only the master whose sequence ran ends it (not one releasing its lines at run start).
        if (g_runner == this)
            g_runner = nullptr;
    }
}

void TBT_I2C_Master::Tick()
{
    // The received text appears and "BSY" falls on the first tick that finds the queue empty, one
    // tick after the last operation.
    if (m_next >= m_operations.size()) {
        if (m_receivedNew) {
            m_received.swap(m_shown);
            SetOutputText(kRd, m_shown);
            m_receivedNew = false;
        }
        SetOutputDigital(kBsy, false);
        // Another master's sequence: this one keeps its lines released.
        if (g_runner && g_runner != this) {
            SetOutputDigital(kSclOut, false);
            SetOutputDigital(kSdaOut, false);
        }
        return;
    }
    SetOutputDigital(kBsy, true);
    const uint8_t operation = m_operations[m_next];
    switch (operation) {
    case i2c::kSclLow:
        SetOutputDigital(kSclOut, true);
        break;
    case i2c::kSclRelease:
        SetOutputDigital(kSclOut, false);
        break;
    case i2c::kSdaLow:
        SetOutputDigital(kSdaOut, true);
        break;
    case i2c::kSdaRelease:
        SetOutputDigital(kSdaOut, false);
        break;
    case i2c::kWaitAck: {
        // A low data line is the acknowledge. It also clears an "ERR" left by an earlier timeout.
        if (!GetInputDigital(kSda)) {
            m_waiting = false;
            SetOutputDigital(kErr, false);
            break;
        }
        const uint32_t now = Clock().TickCount();
        // The first tick that finds the line high starts the timing. With a start at 5000 the
        // operation stays queued up to tick 6000, and at 6001 "ERR" rises and the sequence goes
        // on.
        if (!m_waiting) {
            m_waiting = true;
            m_waitStart = now;
        }
        if (now - m_waitStart <= kAckTimeoutMs)
            return; // the operation stays
        // Timed out: the next wait starts afresh.
        m_waiting = false;
        SetOutputDigital(kErr, true);
        break;
    }
    default: {
        // Codes 4 to 11 stand for bits 0 to 7; code 11 samples bit 7.
        const int bit = operation - i2c::kSampleBit0;
        if (bit < 0 || bit > 7)
            break;
        // Each bit is set or cleared, so the eight samples replace the previous byte completely
        // and nothing needs resetting in between.
        if (GetInputDigital(kSda))
            m_receiveByte = uint8_t(m_receiveByte | (1u << bit));
        else
            m_receiveByte = uint8_t(m_receiveByte & ~(1u << bit));
        // Bit 0 is sampled last, so the byte is complete here and becomes one character of the
        // same code.
        if (bit == 0)
            m_received += QChar(m_receiveByte);
        break;
    }
    }
    Remove();
}

int TBT_I2C_Master::EditProperties()
{
    TI2C_Dlg dialog;
    // The dialog edits a copy, so that cancelling leaves the block as it was.
    dialog.Steps = Steps;
    dialog.SetInternalClock(InternalClock);
    dialog.SetLoops(Loops);
    const int result = ShowModal(dialog);
    if (result == mrOk) {
        Steps = dialog.Steps;
        InternalClock = dialog.InternalClock();
        Loops = dialog.Loops();
    }
    return result;
}

void TBT_I2C_Master::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    DrawSymbolCaption(canvas, SymbolCaption(), MarkColor());
}

void TBT_I2C_Master::WriteData(TWriter& writer)
{
    // The order of the fields is the stored format: ReadData must take them in the same order,
    // with the count ahead of the steps.
    TGrundBT::WriteData(writer);
    writer.WriteBoolean(InternalClock);
    writer.WriteInteger(Loops);
    writer.WriteInteger(int32_t(Steps.size()));
    for (int32_t step : Steps)
        writer.WriteInteger(step);
}

void TBT_I2C_Master::ReadData(TReader& reader, uint8_t version)
{
    TGrundBT::ReadData(reader, version);
    InternalClock = reader.ReadBoolean();
    // Neither the loop count nor the step codes are range-checked here: Unroll clamps the one and
    // skips codes it does not know.
    Loops = reader.ReadInteger();
    const int32_t count = reader.ReadCount("I2C steps", 1);
    Steps.clear();
    for (int32_t i = 0; i < count; ++i)
        Steps.push_back(reader.ReadInteger());
}
