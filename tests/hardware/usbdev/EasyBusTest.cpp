// The EasyBus device through a fake library whose exchange can be held on a latch: an edge
// while an exchange is pending is absorbed, "BSY" spans the exchange, the turn passes between
// devices, and the transfer thread is stopped and joined before its device goes.
#include "hardware/usbdev/UsbDevTestSupport.h"

#include "hardware/usbdev/EasyBus.h"

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <thread>

namespace {

class EasyBusTest : public UsbDevFixture {
protected:
    // Outputs VAL, INT, PRI, |TRG; inputs VAL, INT, PRI, BSY.
    enum { Val, Int, Pri, Trg };
    enum { Bsy = 3 };

    void SetUp() override
    {
        UsbDevFixture::SetUp();
        UseLibraryFile(QStringLiteral("B32E.drv"), bus.File);
        Releases.push_back([] { EasyBusLib().Free(); });
    }
    void Hold(bool on) { bus.Set("hold", on ? 1 : 0); }
    int Waiting() { return bus.Function<int()>("FakeEasyBus_Waiting")(); }
    // Waits (in real time, bounded) until the fake's exchange is blocked on the latch.
    bool ExchangeUnderWay()
    {
        for (int i = 0; i < 2000 && Waiting() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Waiting() > 0;
    }
    // Steps until the device has taken an answer (its VAL pin became value).
    bool StepUntilAnswer(TEasyBus& device, Extended value, TEasyBus* partner = nullptr)
    {
        for (int i = 0; i < 2000; ++i) {
            if (partner)
                partner->MachEsJetzt();
            device.MachEsJetzt();
            if (device.GetInputValue(Val) == value)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    size_t Transmits()
    {
        size_t n = 0;
        for (const auto& call : bus.Calls())
            n += call.rfind("EBTransmit", 0) == 0 ? 1 : 0;
        return n;
    }
    // Starts a run whose first exchange is held on the latch.
    void StartHeldExchange(TEasyBus& device)
    {
        device.SimStart();
        Edge(device, true);
        Hold(true);
        Edge(device, false);
        ASSERT_TRUE(ExchangeUnderWay());
    }
    // Releases the latch after 50 ms, from another thread.
    std::thread ReleaseLater()
    {
        return std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Hold(false);
        });
    }
    static void Edge(TEasyBus& device, bool high)
    {
        device.SetValue(Trg, high ? 5.0L : 0.0L);
        device.MachEsJetzt();
    }

    TFakeVendorLibrary bus{FAKE_EASYBUS_LIBRARY};
};

} // namespace

TEST_F(EasyBusTest, EdgeWhilePendingIsAbsorbedAndBusySpansTheExchange)
{
    bus.Set("answer", 10);
    TEasyBus device;
    device.BaseAddress = 7;
    device.ComNumber = 3;
    device.FunctionCode = 1;
    device.SetValue(Val, 1.5L);
    device.SetValue(Int, 2.5L); // halves to even: 2
    device.SetValue(Pri, 3.0L);
    device.SimStart();
    EXPECT_EQ(bus.Calls(), std::vector<std::string>{"EBOpenCom 3 4800 8"});
    Edge(device, true); // a rising edge and a steady level start nothing
    Edge(device, true);
    EXPECT_EQ(device.GetInputValue(Bsy), 0.0L);

    Hold(true);
    Edge(device, false); // falling: BSY at once, the exchange starts in the same step
    EXPECT_EQ(device.GetInputValue(Bsy), 5.0L);
    ASSERT_TRUE(ExchangeUnderWay());
    Edge(device, true);
    Edge(device, false); // absorbed
    EXPECT_EQ(device.GetInputValue(Bsy), 5.0L);
    Hold(false);
    ASSERT_TRUE(StepUntilAnswer(device, 11.5L));
    EXPECT_EQ(device.GetInputValue(Int), 12.0L);
    EXPECT_EQ(device.GetInputValue(Pri), 13.0L);
    EXPECT_EQ(device.GetInputValue(Bsy), 5.0L); // still high in the collecting step
    device.MachEsJetzt();
    EXPECT_EQ(device.GetInputValue(Bsy), 0.0L);
    for (int i = 0; i < 20; ++i)
        device.MachEsJetzt();
    EXPECT_EQ(Transmits(), 1u);
    EXPECT_EQ(bus.Calls()[1], "EBTransmit 7 1 3 1.500000 2");
    device.SimStop();
    EXPECT_EQ(bus.Calls().back(), "EBCloseCom");
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(EasyBusTest, IdleDevicePassesItsTurnWithinOneStepAndAPendingOneWaitsForItsPartner)
{
    TEasyBus first, second;
    first.BaseAddress = 1;
    second.BaseAddress = 2;
    second.ComNumber = 4;
    second.ConverterType = 0;
    first.SimStart();
    second.SimStart();
    EXPECT_EQ(bus.Calls(), (std::vector<std::string>{"EBOpenCom 0 4800 8", "EBOpenCom 4 4800 0"}));
    Edge(first, true);
    Edge(second, true);

    Hold(true);
    second.SetValue(Trg, 0.0L);
    first.MachEsJetzt();  // holds the turn with nothing to do: passes it
    second.MachEsJetzt(); // starts at once
    ASSERT_TRUE(ExchangeUnderWay());
    Edge(first, false); // pending, but the partner's exchange runs
    for (int i = 0; i < 5; ++i) {
        first.MachEsJetzt();
        second.MachEsJetzt();
    }
    EXPECT_EQ(first.GetInputValue(Bsy), 5.0L);
    EXPECT_EQ(Transmits(), 1u);

    bus.Set("answer", 1); // before the release: the held exchange reads it as it ends
    Hold(false);
    ASSERT_TRUE(StepUntilAnswer(second, 1.0L, &first));
    ASSERT_TRUE(StepUntilAnswer(first, 1.0L, &second));
    const auto calls = bus.Calls();
    EXPECT_EQ(calls[2].rfind("EBTransmit 2 ", 0), 0u);
    EXPECT_EQ(calls[3].rfind("EBTransmit 1 ", 0), 0u);
    first.SimStop();
    second.SimStop();
    EXPECT_EQ(bus.Calls().back(), "EBCloseCom");
    EXPECT_EQ(bus.Calls()[bus.Calls().size() - 2], "EBCloseCom");
}

TEST_F(EasyBusTest, RunStopAndFreeingWaitForTheExchangeUnderWay)
{
    // Run stop: the line is closed only after the exchange ended.
    {
        TEasyBus device;
        StartHeldExchange(device);
        std::thread release = ReleaseLater();
        device.SimStop();
        release.join();
        EXPECT_EQ(bus.Calls().back(), "EBCloseCom");
        EXPECT_EQ(device.GetInputValue(Bsy), 0.0L);
    }
    // A device freed during a run joins its thread first.
    bus.ClearCalls();
    auto device = std::make_unique<TEasyBus>();
    StartHeldExchange(*device);
    std::thread release = ReleaseLater();
    device.reset();
    release.join();
    EXPECT_EQ(Waiting(), 0);
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(EasyBusTest, ExchangeThatNeverEndsKeepsTheLineOpenAndIsTold)
{
    TEasyBus device;
    StartHeldExchange(device);
    device.SimStop(); // gives up after its bound
    QCoreApplication::processEvents(); // the box comes after the step
    EXPECT_EQ(messages.Requests().size(), 1u);
    EXPECT_NE(bus.Calls().back(), "EBCloseCom");
    // Let the library's call end, so that the thread can leave before the library goes.
    Hold(false);
    for (int i = 0; i < 2000 && Waiting() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST_F(EasyBusTest, MissingLibraryIsToldOnceAndNothingIsCalled)
{
    NoLibraries();
    EasyBusLib().Free();
    TEasyBus device;
    device.SimPrepare();
    device.SimStart();
    Edge(device, true);
    Edge(device, false);
    device.SimStart();
    device.SimStop();
    EXPECT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(bus.Calls().empty());
}
