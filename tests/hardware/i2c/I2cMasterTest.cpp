// The I2C master: how a sequence unrolls into line operations (address and data bytes, loops,
// acknowledges), and the component running it tick by tick with a slave answering on "SDA".
#include "common/StepAllocations.h"
#include "components/ComponentTestSupport.h"
#include "hardware/i2c/I2cMaster.h"
#include "hardware/i2c/I2cSequence.h"
#include "hardware/i2c/RegisterI2c.h"

#include <limits>

namespace i2c_master_test {
using namespace i2c;

namespace {

// The bytes a queue of operations sends: per bit a data operation, a clock release and a clock
// low, as the master writes them.
QByteArray SentBytes(const std::vector<uint8_t>& ops)
{
    QByteArray bytes;
    int bits = 0;
    uint8_t byte = 0;
    for (size_t i = 0; i + 2 < ops.size(); ++i) {
        // START, STOP and the wait for an acknowledge also begin with a data operation and a clock
        // release, but a clock low does not come third. START is 3, 1, 2, 0 and STOP 2, 1, 3, so
        // neither is taken for a bit.
        const bool data = ops[i] == kSdaLow || ops[i] == kSdaRelease;
        if (data && ops[i + 1] == kSclRelease && ops[i + 2] == kSclLow) {
            // The highest bit comes first. Bits that do not fill a byte by the end are dropped.
            byte = uint8_t(byte << 1 | (ops[i] == kSdaRelease ? 1 : 0));
            if (++bits == 8) {
                bytes += char(byte);
                bits = 0;
            }
            // Together with the loop's own step this passes the whole group of three.
            i += 2;
        }
    }
    return bytes;
}

// Unrolls into a fresh queue with a counter that starts at 0, so no case takes anything over from
// the one before.
std::vector<uint8_t> Unrolled(const std::vector<int32_t>& steps, uint8_t address,
                              const char* send, int32_t loops = 1)
{
    std::vector<uint8_t> ops;
    int32_t counter = 0;
    Unroll(steps, address, QString::fromLatin1(send), loops, counter, ops);
    return ops;
}

} // namespace

TEST(I2cSequenceTest, WriteSequenceUnrollsIntoLineOperations)
{
    const std::vector<int32_t> steps{kStart,         kSendWriteAddress, kWaitAcknowledge,
                                     kSendDataByte,  kWaitAcknowledge,  kStop};
    const std::vector<uint8_t> ops = Unrolled(steps, AddressByte(0x50), "A");
    // START 4, address 8 * 3 = 24, wait 4, data byte 24, wait 4 and STOP 3 make 63.
    EXPECT_EQ(ops.size(), 63u);
    EXPECT_EQ(std::vector<uint8_t>(ops.begin(), ops.begin() + 10),
              (std::vector<uint8_t>{3, 1, 2, 0, 3, 1, 0, 2, 1, 0})); // START, then 1, 0 of 0xA0
    // The first wait begins after START and the address byte, at 4 + 24 = 28.
    EXPECT_EQ(std::vector<uint8_t>(ops.begin() + 28, ops.begin() + 32),
              (std::vector<uint8_t>{3, 1, 12, 0}));
    EXPECT_EQ(std::vector<uint8_t>(ops.end() - 3, ops.end()), (std::vector<uint8_t>{2, 1, 3}));
    EXPECT_EQ(SentBytes(ops), QByteArray("\xA0\x41"));

    // A character beyond Latin-1 goes out as '?'.
    std::vector<uint8_t> euro;
    int32_t counter = 0;
    // Called directly, because the helper takes its text as Latin-1 and could not pass this
    // character.
    Unroll({kSendDataByte}, 0, u"\u20AC", 1, counter, euro);
    EXPECT_EQ(SentBytes(euro), QByteArray("?"));
}

TEST(I2cSequenceTest, StepsAndLoopsSendTheirBytes)
{
    struct TCase {
        const char* what;
        std::vector<int32_t> steps;
        const char* send;
        int32_t loops;
        QByteArray bytes;
        size_t operations;
    };
    // The operation counts catch what the bytes cannot show. "ABB" is 3 * 24 = 72, with B repeated
    // once the text is used up; START between two bytes adds 4 to 48. Two loop starts give 15,
    // five STOPs of 3 operations, so the unrolling comes to an end.
    const TCase cases[] = {
        {"loop repeats the last byte", {kLoopStart, kSendDataByte, kLoopEnd}, "AB", 3, "ABB", 72},
        {"read address", {kSendReadAddress}, "", 1, "\xA1", 24},
        {"empty text sends nothing", {kSendDataByte, kSendDataByte}, "", 1, "", 0},
        {"start rewinds the text", {kSendDataByte, kStart, kSendDataByte}, "XY", 1, "XX", 52},
        {"receive and acknowledges", {kReceiveDataByte, kAcknowledge, kNoAcknowledge}, "", 1, "", 31},
        {"loop of zero runs once", {kLoopStart, kStop, kLoopEnd}, "", 0, "", 3},
        {"two stored loop starts end", {kLoopStart, kStop, kLoopStart, kStop, kLoopEnd}, "", 4, "", 15},
        {"unknown codes are skipped", {42, -1, kStop}, "", 1, "", 3},
    };
    for (const TCase& c : cases) {
        const std::vector<uint8_t> ops = Unrolled(c.steps, AddressByte(0x50), c.send, c.loops);
        EXPECT_EQ(SentBytes(ops), c.bytes) << c.what;
        EXPECT_EQ(ops.size(), c.operations) << c.what;
    }
}

TEST(I2cSequenceTest, AddressIsClampedRoundedAndShifted)
{
    // The address is limited to 0 to 127, rounded half to even and shifted left by one: 200 gives
    // 127 * 2 = 254, 62.5 gives 62 * 2 = 124 and 63.5 gives 64 * 2 = 128. NaN counts as 0.
    const std::pair<Extended, int> cases[] = {
        {0x50, 0xA0}, {-3, 0}, {200, 254}, {62.5L, 124}, {63.5L, 128},
        {std::numeric_limits<Extended>::quiet_NaN(), 0}};
    for (const auto& [adr, byte] : cases)
        EXPECT_EQ(AddressByte(adr), byte) << double(adr);
}

namespace {

class I2cMasterTest : public TTimedComponentTest<RegisterI2cComponents> {
protected:
    // The drivers are built on the component's pins. Members are destroyed in reverse order, so
    // `in` goes before the component it refers to; keep it declared last.
    struct TMaster {
        std::unique_ptr<TBT_I2C_Master> c;
        std::unique_ptr<TDrivers> in;
    };
    TMaster Make(std::vector<int32_t> steps, bool internalClock = true)
    {
        // The drivers need the finished component, so they start as null and are filled in below.
        TMaster m{Create<TBT_I2C_Master>(), nullptr};
        m.c->Steps = std::move(steps);
        m.c->InternalClock = internalClock;
        m.in = std::make_unique<TDrivers>(*m.c);
        m.in->pins[TBT_I2C_Master::kAdr]->Value = 0x50;
        m.c->SimReset();
        return m;
    }
    static bool Out(const TMaster& m, int i) { return m.c->Outputs[size_t(i)]->Value > 2.5L; }
    // A falling |NOW in this step (the input was high in the step before).
    void Trigger(TMaster& m)
    {
        m.in->Set(TBT_I2C_Master::kNow, true);
        m.c->Calculate();
        // Only the input falls here. The caller's next Calculate sees the edge, starts the
        // sequence and, with the internal clock, already runs its first operation.
        m.in->Set(TBT_I2C_Master::kNow, false);
    }
};

} // namespace

TEST_F(I2cMasterTest, InternalClockRunsOneOperationPerStepAndReceives)
{
    TMaster m = Make({kStart, kReceiveDataByte, kReceiveDataByte, kStop});
    // A slave that puts the next bit of 0x5A, 0xC3 on the data line whenever the clock is
    // released.
    const QByteArray answer("\x5A\xC3");
    int bit = -1;
    bool clockPulled = false;
    Trigger(m);
    int busySteps = 0;
    // No sequence runs before the first Calculate, so the added term lets step 0 in. The limit of
    // 100 keeps a sequence that does not end from hanging the test.
    for (int step = 0; step < 100 && TBT_I2C_Master::SequenceRunning() + (step == 0); ++step) {
        m.c->Calculate();
        busySteps += Out(m, TBT_I2C_Master::kBsy);
        // The output is high while the master pulls the clock low.
        const bool pulled = Out(m, TBT_I2C_Master::kSclOut);
        // Counts only changes from pulled to released. The release inside START does not count, as
        // the clock was not pulled before it, so the first receive clock gives bit 0. STOP's
        // release makes it 16 and is left out. The bit is set after the step that released the
        // clock, in time for the master to read it in the next one.
        if (clockPulled && !pulled && ++bit < 16)
            m.in->Set(TBT_I2C_Master::kSda, (uint8_t(answer[bit / 8]) >> (7 - bit % 8)) & 1);
        clockPulled = pulled;
    }
    // START, two received bytes and STOP, with one step for each operation. A received byte takes
    // 25: three for each bit and one more.
    EXPECT_EQ(busySteps, 4 + 25 + 25 + 3);
    // BSY is still high in the step of the last operation and falls one step later.
    m.c->Calculate();
    EXPECT_FALSE(Out(m, TBT_I2C_Master::kBsy));
    EXPECT_EQ(m.c->Outputs[TBT_I2C_Master::kRd]->GetPinText(), QString::fromLatin1("\x5A\xC3"));
}

TEST_F(I2cMasterTest, EachSequenceShowsOnlyItsOwnBytes)
{
    TMaster m = Make({kReceiveDataByte});
    auto rd = [&] { return m.c->Outputs[TBT_I2C_Master::kRd]->GetPinText(); };
    // Runs a sequence with the data line held at sda; "$RD" keeps the text of the sequence
    // before until the first tick after the end.
    auto run = [&](bool sda) {
        const QString before = rd();
        m.in->Set(TBT_I2C_Master::kSda, sda);
        Trigger(m);
        m.c->Calculate(); // the start edge and the first operation
        for (int step = 0; step < 40 && TBT_I2C_Master::SequenceRunning(); ++step) {
            EXPECT_EQ(rd(), before) << step;
            m.c->Calculate();
        }
        // The sequence has ended, but "$RD" takes its new text only in this further step.
        m.c->Calculate();
        return rd();
    };
    EXPECT_EQ(run(true), QString(QChar(0xFF)));
    EXPECT_EQ(run(false), QString(QChar(0)));
    // A single character again: the third sequence does not add to the bytes of the first two.
    EXPECT_EQ(run(true), QString(QChar(0xFF)));
    m.c->Steps = {kStop};
    // A sequence that receives nothing clears the text instead of leaving the last one standing.
    EXPECT_EQ(run(true), QString());
}

TEST_F(I2cMasterTest, SequencesAllocateNothingInTheStep)
{
    TMaster m = Make({kStart, kSendWriteAddress, kAcknowledge, kSendDataByte, kSendDataByte,
                      kReceiveDataByte, kReceiveDataByte, kStop});
    TBauteilPin& wr = *m.in->pins[TBT_I2C_Master::kWr];
    wr.SetName(QStringLiteral("$WR"));
    // Set before the counting starts, because building the strings may itself allocate.
    wr.SetPinText(QStringLiteral("AB"));
    const long allocations = AllocationsOf([&] {
        for (int sequence = 0; sequence < 3; ++sequence) {
            m.in->Set(TBT_I2C_Master::kSda, sequence % 2 == 0);
            Trigger(m);
            // Without the acknowledge the list makes 129 operations, so 200 steps finish each
            // sequence before the next trigger.
            for (int step = 0; step < 200; ++step)
                m.c->Calculate();
        }
    });
    // A negative result means that nothing was counted, so it must not be compared with 0.
    if (allocations < 0)
        GTEST_SKIP() << "allocations are counted under the address sanitizer only";
    EXPECT_EQ(allocations, 0);
    // The data line is high in the sequences 0 and 2, so the last one reads two bytes of 0xFF.
    EXPECT_EQ(m.c->Outputs[TBT_I2C_Master::kRd]->GetPinText(), QString(2, QChar(0xFF)));
}

TEST_F(I2cMasterTest, ExternalClockTicksOnBothEdgesOnly)
{
    TMaster m = Make({kStop}, false);
    Trigger(m);
    m.c->Calculate(); // start edge; the clock input did not move
    EXPECT_EQ(m.c->PendingOperations(), 3u);
    // STOP's three operations need three changes of level. Repeating a level leaves the count as
    // it is, and rising and falling edges both take one.
    const std::pair<bool, size_t> edges[] = {{true, 2}, {true, 2}, {false, 1}, {false, 1}, {true, 0}};
    for (const auto& [level, pending] : edges) {
        m.in->Set(TBT_I2C_Master::kClk, level);
        m.c->Calculate();
        EXPECT_EQ(m.c->PendingOperations(), pending);
    }
    EXPECT_FALSE(TBT_I2C_Master::SequenceRunning());
}

TEST_F(I2cMasterTest, MissingAcknowledgeRaisesErrAndGoesOn)
{
    TMaster m = Make({kWaitAcknowledge, kWaitAcknowledge, kStop});
    m.in->Set(TBT_I2C_Master::kSda, true); // nobody pulls the data line low
    Trigger(m);
    m.c->Calculate(); // SDA released
    m.c->Calculate(); // SCL released
    // Two waits and STOP are 4 + 4 + 3 = 11 operations, two of them done. The time counts from the
    // first step that looks for the acknowledge, so these three steps see 0, 500 and 1000 ms, and
    // exactly 1000 is not yet too long.
    for (int i = 0; i < 3; ++i) {
        StepAfter(*m.c, 500 * kMs);
        EXPECT_EQ(m.c->PendingOperations(), 9u) << i; // still waiting
    }
    StepAfter(*m.c, 1 * kMs); // more than 1000 ms
    EXPECT_TRUE(Out(m, TBT_I2C_Master::kErr));
    // The wait is given up and its operation taken off the queue; the sequence itself goes on.
    EXPECT_EQ(m.c->PendingOperations(), 8u);
    for (int i = 0; i < 3; ++i)
        m.c->Calculate(); // SCL low, then the second wait's SDA and SCL released
    // The second wait starts afresh instead of timing out at once.
    StepAfter(*m.c, 10 * kMs);
    EXPECT_EQ(m.c->PendingOperations(), 5u);
    m.in->Set(TBT_I2C_Master::kSda, false); // acknowledged
    m.c->Calculate();
    // An acknowledge that does arrive clears the error of the wait before it.
    EXPECT_FALSE(Out(m, TBT_I2C_Master::kErr));
    EXPECT_EQ(m.c->PendingOperations(), 4u);
}

TEST_F(I2cMasterTest, OneSequenceAtATimeAmongAllMasters)
{
    TMaster first = Make({kStop});
    TMaster second = Make({kStop});
    first.in->Set(TBT_I2C_Master::kNow, true);
    second.in->Set(TBT_I2C_Master::kNow, true);
    // Both masters see their input high first, so both have a falling edge in the next round.
    first.c->Calculate();
    second.c->Calculate();
    first.in->Set(TBT_I2C_Master::kNow, false);
    second.in->Set(TBT_I2C_Master::kNow, false);
    // The running state is shared by all masters. The first one calculated takes it, and the
    // second finds it taken in the same round.
    first.c->Calculate();
    second.c->Calculate(); // dropped, not remembered
    EXPECT_EQ(first.c->PendingOperations(), 2u);
    EXPECT_EQ(second.c->PendingOperations(), 0u);
    EXPECT_FALSE(Out(second, TBT_I2C_Master::kSclOut));
    first.c->Calculate();
    first.c->Calculate();
    // The way is free now, but the second master needs a new falling edge to start.
    second.c->Calculate();
    EXPECT_FALSE(TBT_I2C_Master::SequenceRunning());
    EXPECT_EQ(second.c->PendingOperations(), 0u);

    // An empty list starts nothing.
    TMaster empty = Make({});
    Trigger(empty);
    empty.c->Calculate();
    EXPECT_FALSE(TBT_I2C_Master::SequenceRunning());
}

TEST_F(I2cMasterTest, RecordKeepsSequenceLoopsAndClock)
{
    auto c = Create<TBT_I2C_Master>();
    EXPECT_EQ(PinNames(c->Inputs), QStringList({"SDA", "SCL", "ADR", "$WR", "CLK", "|NOW"}));
    EXPECT_EQ(PinNames(c->Outputs), QStringList({"ERR", "BSY", "$RD", "/SCL", "/SDA"}));
    // Seven loops and the external clock differ from what a new component has, so a value lost in
    // the record would be noticed.
    c->Steps = {kStart, kLoopStart, kSendDataByte, kLoopEnd, kStop};
    c->Loops = 7;
    c->InternalClock = false;
    auto copy = Create<TBT_I2C_Master>();
    ASSERT_TRUE(Read(*copy, Write(*c)));
    EXPECT_EQ(copy->Steps, c->Steps);
    EXPECT_EQ(copy->Loops, 7);
    EXPECT_FALSE(copy->InternalClock);
}

} // namespace i2c_master_test
