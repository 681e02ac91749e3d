// The program's start makes no device: no USB HID device is listed and no maker's library is
// loaded, even where the settings name one that is there.
#include "MainWindowTestSupport.h"

#include "fakes/FakeLibraryFile.h"
#include "platform/HidAccess.h"

#include <QApplication>

#include <dlfcn.h>

namespace {

using StartWithoutDevices = MainWindowFixture;

// A HID system that only counts what is asked of it.
class TCountingHidSystem : public IHidSystem {
public:
    int Calls = 0;
    bool Available() override
    {
        ++Calls;
        return true;
    }
    std::vector<THidDeviceEntry> Enumerate(uint16_t, uint16_t) override
    {
        ++Calls;
        return {};
    }
    std::unique_ptr<IHidDevice> Open(const QString&) override
    {
        ++Calls;
        return nullptr;
    }
};

// Whether the process has the shared object loaded.
bool Loaded(const char* file)
{
    void* handle = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

TEST_F(StartWithoutDevices, NeitherCreationNorFirstShowTouchesAnyDevice)
{
    // A maker's library that its devices load as soon as one is made.
    ASSERT_FALSE(Loaded(FAKE_CH341_LIBRARY));
    UseLibraryFile(QStringLiteral("CH341DLL.dll"), QString::fromLocal8Bit(FAKE_CH341_LIBRARY));
    TCountingHidSystem hid;
    SetHidSystem(&hid);

    TForm1& f = Make();
    f.show();
    QApplication::processEvents();
    SetHidSystem(nullptr);

    EXPECT_EQ(hid.Calls, 0);
    EXPECT_FALSE(Loaded(FAKE_CH341_LIBRARY));
}

} // namespace
