// The stored settings of the devices whose settings are a list of members, pinned down byte for
// byte: the device's own part of its record (after the interface record and its ports), read
// back and written again, its entries in the hardware settings file and what loading them
// gives, and its settings rows with the part after an unchanged OK. The fixtures are what the
// devices wrote while their settings were written by hand; a device whose fields are declared
// anew must give the same bytes, keys and rows.
// TAVRINOL_PRINT_SETTINGS_FIXTURES=1 prints the table's fixtures as the code now writes them
// (and fails: it checks nothing).

#include "hardware/VendorLibraryTestSupport.h"

#include "comm/modbus/ModbusRtu.h"
#include "comm/tcp/PureTcp.h"
#include "comm/tcp/ValueLink.h"
#include "components/ComponentTestSupport.h"
#include "hardware/framework/device/BtHardware.h"
#include "hardware/labjack/LabJackU3.h"
#include "hardware/labjack/LabJackUDLibrary.h"
#include "hardware/modules/UsbModuleBus.h"
#include "hardware/usbdev/Ch341A.h"
#include "hardware/usbdev/Ch341Library.h"
#include "hardware/usbdev/KorvanAdc.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include <cstdio>
#include <functional>

namespace {

// Takes each listed device through one loop that gathers five strings: its own record bytes, the
// bytes left after an out-of-range record, its settings file entries, its dialog rows and its
// bytes after OK. Cases() supplies the functions that set a device up, and the fixture table holds
// the expected strings at the same index. OwnPart() cuts off what BasePart() writes, so the bytes
// of the ports stay out of the fixtures. The dialog step works on the same device as the earlier
// steps, so it has to come after them. In printing mode the strings are printed instead of
// compared.
bool Printing()
{
    // Only the presence of the variable counts, so setting it to 0 prints as well.
    return qEnvironmentVariableIsSet("TAVRINOL_PRINT_SETTINGS_FIXTURES");
}

// The cast is to a reference, so a case whose class name and settings function do not belong
// together throws std::bad_cast instead of writing into the wrong object.
template <class T>
T& As(TIOInterface& d)
{
    return dynamic_cast<T&>(d);
}

// The interface record and its ports, which the device's own part follows.
QByteArray BasePart(TIOInterface& device)
{
    QByteArray base;
    QBuffer buffer(&base);
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(buffer);
    // The qualified name switches off virtual dispatch: only the interface's share is written, not
    // the device's own fields, which a plain call to an override would add.
    device.TIOPort::writeToStream(writer);
    for (const auto& port : device.Ports)
        port->writeToStream(writer);
    return base;
}

// The device's part of its record.
QByteArray OwnPart(TIOInterface& device)
{
    const QByteArray base = BasePart(device);
    const QByteArray record = StoreRecord(device);
    // The cut below goes by length alone, so it is right only if the full record begins with
    // exactly these bytes. An ASSERT cannot be used here because the function returns a value.
    EXPECT_TRUE(record.startsWith(base));
    return record.mid(base.size());
}

// The device's entries in the hardware settings file, "key=value" joined by "|".
QString SavedIni(TIOInterface& device)
{
    TIniFile ini = TIniFile::InMemory();
    device.writeToIni(ini, QStringLiteral("1.HW1"));
    return ini.ReadSectionValues(QStringLiteral("1.HW1")).join(u'|');
}

// One device of the table. `settings` and `other` may be empty and are tested before the call;
// `wild` is called without a test, so a case has to supply it.
struct TCase {
    const char* cls;
    std::function<void(TIOInterface&)> settings;  // non-default settings
    std::function<void(TIOInterface&)> other;     // other settings, which loading the file overwrites
    std::function<void(TWriter&)> wild;            // an own part with values out of range
};

// The expected strings for the case at the same position in Cases(). The hex text has to be in
// lower case, since it is compared as text with what toHex() gives.
struct TFixture {
    const char* cls;
    const char* own;     // the device's part of its record, hex
    const char* wild;    // the part `wild` gives once read and written again
    const char* ini;     // its hardware settings entries; those of a device loaded from them,
                         // and of one loaded from a file without them
    const char* rows;    // the dialog's rows after `settings`
    const char* edited;  // the device's part after the dialog's OK, nothing changed
};

// Builds the table anew on each call. A device added here needs its fixture at the same position,
// and its `wild` function has to write the values in the order in which the device reads them,
// because the record carries no field names.
std::vector<TCase> Cases()
{
    auto tcp = [](TIOInterface& d) {
        // TPureTCP and TTCP both use this part, so the cast goes to their common TTcpDevice. In
        // the dialog rows, mode 1 is the second type, Server.
        auto& t = As<TTcpDevice>(d);
        t.Mode = 1;
        t.Host = QStringLiteral("192.168.1.20");
        t.Port = 5020;
    };
    // Mode, host and port of a TCP device, out of range.
    auto wildTcp = [](TWriter& w) {
        // Mode 7 lies beyond the two types Client and Server, and 70000 is above 65535, the
        // highest TCP port. The host is an ordinary string, there to keep the port in its place.
        w.WriteInteger(7);
        w.WriteString(QStringLiteral("h"));
        w.WriteInteger(70000);
    };
    auto integers = [](std::vector<int32_t> values) {
        // The list is captured by value because the returned function runs long after this call's
        // parameter is gone.
        return [values](TWriter& w) {
            for (int32_t v : values)
                w.WriteInteger(v);
        };
    };
    return {
        {"TCH341A", [](TIOInterface& d) { As<TCH341A>(d).FunctionIndex = 3; }, nullptr,
         integers({-4})},
        {"TKORVAN_ADC",
         [](TIOInterface& d) {
             // Both values lie inside the dialog's ranges, 1..5200 and 0..1000, so an unchanged OK
             // can hand them back as they are. The out-of-range part uses 0 and 5000, one below
             // the first range and one above the second.
             As<TKORVAN_ADC>(d).RefCmp = 3300;
             As<TKORVAN_ADC>(d).RequestDelay = 25;
         },
         nullptr, integers({0, 5000})},
        {"TCompulab_USB",
         [](TIOInterface& d) {
             // The two flags differ, so a mix-up between them would show in the bytes and in the
             // two mode rows.
             As<TCompulab_USB>(d).AnalogLow = true;
             As<TCompulab_USB>(d).AnalogHigh = false;
         },
         nullptr,
         [](TWriter& w) {
             // A boolean has no value out of range, so this part just holds the reverse of the
             // settings above.
             w.WriteBoolean(false);
             w.WriteBoolean(true);
         }},
        {"TModbusRTU_ReadRegs",
         [](TIOInterface& d) {
             auto& m = As<TModbusRTU>(d);
             m.UnitId = 17;
             m.StartAddress = 40001;
             m.ResponseTimeout = 750;
             m.ComNumber = 4;
             // The line settings are positions in the dialog's lists, not the values themselves:
             // baud 3 is 1200, parity 2 is Even, data bits 1 is 5. Stop bits 1 is the entry "1,5",
             // whose own comma looks like a separator in the rows fixture.
             m.Line.Baud = 3;
             m.Line.Parity = 2;
             m.Line.DataBits = 1;
             m.Line.StopBits = 1;
         },
         [](TIOInterface& d) { As<TModbusRTU>(d).ComNumber = 9; },
         integers({300, 0, 30000, 100, 99, 9, -1, 3})},
        {"TPureTCP",
         [&](TIOInterface& d) {
             tcp(d);
             As<TPureTCP>(d).ReadTimeout = 1234;
         },
         [](TIOInterface& d) { As<TTcpDevice>(d).Host = QStringLiteral("10.0.0.1"); },
         [&](TWriter& w) {
             wildTcp(w);
             for (int32_t v : {3, 0})
                 w.WriteInteger(v);
             for (int k = 0; k < 3; ++k)
                 w.WriteString(QString());
             w.WriteInteger(-5);
         }},
        {"TLabJack_U3",
         [](TIOInterface& d) {
             auto& u = As<TLabJack_U3>(d);
             u.DeviceAddress = QStringLiteral("3");
             u.TimerCount = 2;
             // Positions in the dialog's lists again: 9 is EIO1, after FIO0 to FIO7 and EIO0, and
             // clock base 4 is "4 MHz / Divisor", one of the entries that name the divisor set
             // next.
             u.PinOffset = 9;
             u.ClockBase = 4;
             u.Divisor = 17;
             u.TimerMode[0] = 3;
             u.TimerMode[1] = 12;
             u.CounterEnabled[0] = true;
         },
         nullptr,
         [](TWriter& w) {
             w.WriteString(QStringLiteral("x"));
             // In the order of the settings above: 9 timers where 2 is the limit, pin offset 99 of
             // 16 entries, clock base -3, divisor 0 below its minimum of 1, then timer modes 50
             // and -1 around a list that runs from 0 to 13.
             for (int32_t v : {9, 99, -3, 0, 50, -1})
                 w.WriteInteger(v);
             w.WriteBoolean(true);
             w.WriteBoolean(true);
         }},
        {"TTCP",
         [&](TIOInterface& d) {
             tcp(d);
             As<TTCP>(d).Channel = 7;
         },
         nullptr,
         [&](TWriter& w) {
             wildTcp(w);
             // The channel row ends at 255, so 300 is past its upper end.
             w.WriteInteger(300);
             w.WriteInteger(0);
         }},
    };
}

// What the devices wrote while their settings were written by hand, in the order of Cases().
const std::vector<TFixture> kFixtures = {
    {"TCH341A", "0203",
     "02fc",
     "Name=CH341A|Basisadresse=0000;Name=CH341A|Basisadresse=0000;Name=CH341A|Basisadresse=0000",
     "help 39550|"
     "15TSpinPropEditor:Device=0[0..255]|"
     "16TComboPropEditor:Function=3{MemWriteAddr0,MemWriteAddr1,MemReadAddr0,MemReadAddr1,EPPWriteData,EPPWriteAddr,EPPReadData,EPPReadAddr,EPPSetAddr,GetStatus,GetInput,SetOutput,Set_D5_D0,StreamI2C,ReadI2C,WriteI2C,ReadEEPROM,WriteEEPROM,SetStream,BitStreamSPI,StreamSPI4,StreamSPI3}|"
     "16TCheckPropEditor:Editable at run-time=0",
     "0203"},
    {"TKORVAN_ADC", "03e40c0219",
     "0200038813",
     "Name=USB ADC|Basisadresse=0000;Name=USB ADC|Basisadresse=0000;Name=USB ADC|Basisadresse=0000",
     "help 39550|"
     "15TSpinPropEditor:Device=0[0..255]|"
     "18TCaptionPropEditor:Options|"
     "15TSpinPropEditor:REFCMP [mV]=3300[1..5200]|"
     "15TSpinPropEditor:Request Delay [ms]=25[0..1000]|"
     "16TCheckPropEditor:Editable at run-time=0",
     "03e40c0219"},
    {"TCompulab_USB", "0908",
     "0809",
     "Name=CompuLAB USB|Device=0000;Name=CompuLAB USB|Device=0000;Name=CompuLAB USB|Device=0000",
     "help 37450|"
     "16TComboPropEditor:Device=0{None,CompuLAB USB #1,CompuLAB USB #2,CompuLAB USB #3,CompuLAB USB #4,CompuLAB USB #5,CompuLAB USB #6,CompuLAB USB #7,CompuLAB USB #8,CompuLAB USB #9}|"
     "18TCaptionPropEditor:Mode|"
     "16TComboPropEditor:DI0 .. DI3=1{Digital,Analog}|"
     "16TComboPropEditor:DI4 .. DI7=0{Digital,Analog}|"
     "16TCheckPropEditor:Editable at run-time=0",
     "0908"},
    {"TModbusRTU_ReadRegs", "021104419c000003ee0202040203020202010201",
     "03ff00020103204e0263020e020402000202",
     "Name=Modbus/RTU-Read Holding Registers|COM=4;Name=Modbus/RTU-Read Holding Registers|COM=4;Name=Modbus/RTU-Read Holding Registers|COM=9",
     "help 36010|"
     "16TComboPropEditor:COM=4{None,COM 1 (/dev/ttyS0) – present,COM 2 (/dev/ttyS1),COM 3 (/dev/ttyS2),COM 4 (/dev/ttyS3),COM 5 (/dev/ttyS4),COM 6 (/dev/ttyS5),COM 7 (/dev/ttyS6),COM 8 (/dev/ttyS7),COM 9 (/dev/ttyS8),COM 10 (/dev/ttyS9),COM 11 (/dev/ttyS10),COM 12 (/dev/ttyS11),COM 13 (/dev/ttyS12),COM 14 (/dev/ttyS13),COM 15 (/dev/ttyS14),COM 16 (/dev/ttyS15),COM 17 (/dev/ttyS16),COM 18 (/dev/ttyS17),COM 19 (/dev/ttyS18),COM 20 (/dev/ttyS19),COM 21 (/dev/ttyS20),COM 22 (/dev/ttyS21),COM 23 (/dev/ttyS22),COM 24 (/dev/ttyS23),COM 25 (/dev/ttyS24),COM 26 (/dev/ttyS25),COM 27 (/dev/ttyS26),COM 28 (/dev/ttyS27),COM 29 (/dev/ttyS28),COM 30 (/dev/ttyS29),COM 31 (/dev/ttyS30),COM 32 (/dev/ttyS31),COM 33 (/dev/ttyS32),COM 34 (/dev/ttyS33),COM 35 (/dev/ttyS34),COM 36 (/dev/ttyS35),COM 37 (/dev/ttyS36),COM 38 (/dev/ttyS37),COM 39 (/dev/ttyS38),COM 40 (/dev/ttyS39),COM 41 (/dev/ttyS40),COM 42 (/dev/ttyS41),COM 43 (/dev/ttyS42),COM 44 (/dev/ttyS43),COM 45 (/dev/ttyS44),COM 46 (/dev/ttyS45),COM 47 (/dev/ttyS46),COM 48 (/dev/ttyS47),COM 49 (/dev/ttyS48),COM 50 (/dev/ttyS49),COM 51 (/dev/ttyS50),COM 52 (/dev/ttyS51),COM 53 (/dev/ttyS52),COM 54 (/dev/ttyS53),COM 55 (/dev/ttyS54),COM 56 (/dev/ttyS55),COM 57 (/dev/ttyS56),COM 58 (/dev/ttyS57),COM 59 (/dev/ttyS58),COM 60 (/dev/ttyS59),COM 61 (/dev/ttyS60),COM 62 (/dev/ttyS61),COM 63 (/dev/ttyS62),COM 64 (/dev/ttyS63),COM 65 (/dev/ttyS64),COM 66 (/dev/ttyS65),COM 67 (/dev/ttyS66),COM 68 (/dev/ttyS67),COM 69 (/dev/ttyS68),COM 70 (/dev/ttyS69),COM 71 (/dev/ttyS70),COM 72 (/dev/ttyS71),COM 73 (/dev/ttyS72),COM 74 (/dev/ttyS73),COM 75 (/dev/ttyS74),COM 76 (/dev/ttyS75),COM 77 (/dev/ttyS76),COM 78 (/dev/ttyS77),COM 79 (/dev/ttyS78),COM 80 (/dev/ttyS79),COM 81 (/dev/ttyS80),COM 82 (/dev/ttyS81),COM 83 (/dev/ttyS82),COM 84 (/dev/ttyS83),COM 85 (/dev/ttyS84),COM 86 (/dev/ttyS85),COM 87 (/dev/ttyS86),COM 88 (/dev/ttyS87),COM 89 (/dev/ttyS88),COM 90 (/dev/ttyS89),COM 91 (/dev/ttyS90),COM 92 (/dev/ttyS91),COM 93 (/dev/ttyS92),COM 94 (/dev/ttyS93),COM 95 (/dev/ttyS94),COM 96 (/dev/ttyS95),COM 97 (/dev/ttyS96),COM 98 (/dev/ttyS97),COM 99 (/dev/ttyS98)}|"
     "18TCaptionPropEditor:Parameters|"
     "16TComboPropEditor:Baud=3{110,300,600,1200,2400,4800,9600,14400,19200,38400,56000,57600,115200,128000,256000}|"
     "16TComboPropEditor:Data=1{4,5,6,7,8}|"
     "16TComboPropEditor:Parity=2{None,Odd,Even,Mark,Space}|"
     "16TComboPropEditor:Stop=1{1,1,5,2}|"
     "18TCaptionPropEditor:Function 03 Read Holding Registers|"
     "15TSpinPropEditor:Start address=40001[1..65536]|"
     "15TSpinPropEditor:Channels=1[1..64]|"
     "18TCaptionPropEditor:Options|"
     "15TSpinPropEditor:Response timeout [ms]=750[0..20000]|"
     "16TCheckPropEditor:Editable at run-time=0",
     "021104419c000003ee0202040203020202010201"},
    {"TPureTCP", "0201060c3139322e3136382e312e3230039c1302000201060231330600060003d204",
     "0201060168037011020302010600060006000200",
     "Name=$TCP|ADDRESS=192.168.1.20;Name=$TCP|ADDRESS=192.168.1.20;Name=$TCP|ADDRESS=0",
     "help 35990|"
     "18TCaptionPropEditor:TCP|"
     "16TComboPropEditor:Type=1{Client,Server}|"
     "15TEditPropEditor:Host=192.168.1.20|"
     "15TEditPropEditor:Port [TCP]=5020|"
     "18TCaptionPropEditor:RX|"
     "16TComboPropEditor:Synchronisation=0{Separator,Fixed (n Bytes)}|"
     "15TSyncPropEditor:Separator|"
     "15TSpinPropEditor:Fixed (n Bytes)=1[1..1000]|"
     "18TCaptionPropEditor:TX|"
     "15TSyncPropEditor:Frame|"
     "18TCaptionPropEditor:Options|"
     "16TCheckPropEditor:Editable at run-time=0",
     "0201060c3139322e3136382e312e3230039c1302000201060231330600060003d204"},
    {"TLabJack_U3", "06013302020209020402110203020c0908",
     "0601780202020f02000201020d02000909",
     "Name=LabJack U3|ADDRESS=3;Name=LabJack U3|ADDRESS=3;Name=LabJack U3|ADDRESS=0",
     "help 35500|"
     "18TCaptionPropEditor:Local ID|"
     "15TEditPropEditor:Address (->LJControlPanel)=3|"
     "18TCaptionPropEditor:Timers|"
     "15TSpinPropEditor:Number of timers enabled=2[0..2]|"
     "16TComboPropEditor:Pin offset=9{FIO0,FIO1,FIO2,FIO3,FIO4,FIO5,FIO6,FIO7,EIO0,EIO1,EIO2,EIO3,EIO4,EIO5,EIO6,EIO7}|"
     "18TCaptionPropEditor:Timer clock|"
     "16TComboPropEditor:Base=4{4 MHz,12 MHz,48 MHz,1 MHz / Divisor,4 MHz / Divisor,12 MHz / Divisor,48 MHz / Divisor}|"
     "15TSpinPropEditor:Divisor=17[1..255]|"
     "18TCaptionPropEditor:Timer mode|"
     "16TComboPropEditor:Timer 0=3{16-bit PWM output,8-bit PWM output,Period input (32-bit, rising edges),Period input (32-bit, falling edges),Duty cycle input,Firmware counter input,Firmware counter input (with debounce),Frequency output,Quadrature input,Timer stop input (odd timers only),System timer low read (default mode),System timer high read,Period input (16-bit, rising edges),Period input (16-bit, falling edges)}|"
     "16TComboPropEditor:Timer 1=12{16-bit PWM output,8-bit PWM output,Period input (32-bit, rising edges),Period input (32-bit, falling edges),Duty cycle input,Firmware counter input,Firmware counter input (with debounce),Frequency output,Quadrature input,Timer stop input (odd timers only),System timer low read (default mode),System timer high read,Period input (16-bit, rising edges),Period input (16-bit, falling edges)}|"
     "18TCaptionPropEditor:Counter|"
     "16TCheckPropEditor:Counter 0 enabled=1|"
     "16TCheckPropEditor:Counter 1 enabled=0|"
     "16TCheckPropEditor:Editable at run-time=0",
     "06013302020209020402110203020c0908"},
    {"TTCP", "0201060c3139322e3136382e312e3230039c1302070200",
     "020106016803701103ff000200",
     "Name=Tavrinol TCP|Basisadresse=0D3D;Name=Tavrinol TCP|Basisadresse=0D3D;Name=Tavrinol TCP|Basisadresse=0000",
     "help 35990|"
     "16TComboPropEditor:Type=1{Client,Server}|"
     "15TEditPropEditor:Port [TCP]=5020|"
     "15TEditPropEditor:Host=192.168.1.20|"
     "18TCaptionPropEditor:Transmission|"
     "15TSpinPropEditor:Channel=7[0..255]|"
     "16TComboPropEditor:Signal=0{Analog,Digital}|"
     "16TCheckPropEditor:Editable at run-time=0",
     "0201060c3139322e3136382e312e3230039c1302070200"},
};

// The makers' libraries of the CH341 and LabJack devices are the fakes, so that their dialogs
// open.
class DeviceRecordsTest : public VendorLibraryFixture {
protected:
    void SetUp() override
    {
        VendorLibraryFixture::SetUp();
        UseLibraryFile(QStringLiteral("CH341DLL.dll"), ch341.File);
        UseLibraryFile(QStringLiteral("LabJackUD.dll"), labjack.File);
        // Freeing is only registered here, since the dialogs still need both libraries while the
        // test runs.
        Releases.push_back([] {
            Ch341Lib().Free();
            LabJackUDLib().Free();
        });
    }
    TFakeVendorLibrary ch341{FAKE_CH341_LIBRARY};
    TFakeVendorLibrary labjack{FAKE_LABJACKUD_LIBRARY};
};

} // namespace

TEST_F(DeviceRecordsTest, EveryDeviceWritesReadsSavesAndEditsItsSettingsAsBefore)
{
    // The row captions and choices in the fixtures are the texts of language 1, so it has to be
    // set before the components and their dialogs are made.
    Ctx().CurrentLanguage = 1;
    const std::vector<TCase> cases = Cases();
    if (!Printing()) {
        // The loop indexes the fixtures by the case number, so a shorter table would be read past
        // its end. Printing skips this test, which lets a new case be printed before it has a
        // fixture.
        ASSERT_EQ(cases.size(), kFixtures.size());
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const TCase& k = cases[i];
        SCOPED_TRACE(k.cls);
        std::unique_ptr<TBTHardware> hardware = CreateHardwareComponent(QString::fromLatin1(k.cls));
        ASSERT_NE(hardware, nullptr);
        TIOInterface& device = *hardware->Interface;
        if (k.settings)
            k.settings(device);

        // The record, read back into a fresh device and written again.
        const QByteArray own = OwnPart(device);
        std::unique_ptr<TBTHardware> back = CreateHardwareComponent(QString::fromLatin1(k.cls));
        LoadRecord(*back->Interface, StoreRecord(device));
        // Here the whole record is compared, interface and ports included, not just the device's
        // own part.
        EXPECT_EQ(StoreRecord(*back->Interface).toHex(), StoreRecord(device).toHex());

        // A record with values out of range, read and written again.
        QByteArray wild = BasePart(device);
        {
            QBuffer buffer(&wild);
            // Append makes the writer continue after the valid base part; without it writing would
            // begin at the front and destroy that part. The block ends the buffer's use of the
            // array before it is loaded.
            buffer.open(QIODevice::WriteOnly | QIODevice::Append);
            TWriter writer(buffer);
            k.wild(writer);
        }
        std::unique_ptr<TBTHardware> tamed = CreateHardwareComponent(QString::fromLatin1(k.cls));
        LoadRecord(*tamed->Interface, wild);
        const QByteArray wildRead = OwnPart(*tamed->Interface).toHex();

        // The hardware settings file, loaded into a device set otherwise, and a file without
        // the device's entries.
        const QString saved = SavedIni(device);
        TIniFile ini = TIniFile::InMemory();
        // The store inside SavedIni() is gone once it returns, so the entries are written again
        // into one that both steps can share.
        device.writeToIni(ini, QStringLiteral("1.HW1"));
        std::unique_ptr<TBTHardware> loaded = CreateHardwareComponent(QString::fromLatin1(k.cls));
        if (k.other)
            k.other(*loaded->Interface);
        // For TModbusRTU_ReadRegs this has to turn COM 9, set by `other`, back into 4, which
        // proves that the entry was read.
        loaded->Interface->readFromIni(ini, QStringLiteral("1.HW1"));
        std::unique_ptr<TBTHardware> kept = CreateHardwareComponent(QString::fromLatin1(k.cls));
        if (k.other)
            k.other(*kept->Interface);
        TIniFile empty = TIniFile::InMemory();
        // Missing entries do not act alike on the devices: TModbusRTU_ReadRegs keeps its COM 9,
        // while TPureTCP loses the host set by `other` and then saves ADDRESS=0.
        kept->Interface->readFromIni(empty, QStringLiteral("1.HW1"));
        const QString state =
            saved + u';' + SavedIni(*loaded->Interface) + u';' + SavedIni(*kept->Interface);

        // The settings rows, and the record after an unchanged OK.
        QString rows;
        TScopedDialogResponder responder;
        responder.Answer([&](QDialog& d) {
            // The rows have to be taken while the dialog is open; the reference capture carries
            // them out to the checks below.
            rows = RowSignature(d);
            return mrOk;
        });
        // OK writes the rows back into `device`, so the record and file texts had to be taken
        // before. In the fixtures `edited` equals `own`: an unchanged OK must not alter a byte.
        EXPECT_EQ(hardware->EditProperties(), mrOk);
        const QByteArray edited = OwnPart(device).toHex();

        if (Printing()) {
            // Prints one table entry as C++ source. The replacement ends the string literal after
            // each bar and opens a new one on the next line, as the rows stand in the table.
            std::printf("    {\"%s\", \"%s\",\n     \"%s\",\n     \"%s\",\n     \"%s\",\n     \"%s\"},\n",
                        k.cls, own.toHex().constData(), wildRead.constData(), qPrintable(state),
                        qPrintable(rows.replace(QStringLiteral("|"), QStringLiteral("|\"\n     \""))),
                        edited.constData());
            // Leaves before the fixture is looked up, as there may be none at this index yet.
            continue;
        }
        const TFixture& f = kFixtures[i];
        // Catches the two tables running out of step, which would otherwise show up only as
        // puzzling differences in the bytes.
        EXPECT_STREQ(f.cls, k.cls);
        EXPECT_EQ(own.toHex(), QByteArray(f.own));
        EXPECT_EQ(wildRead, QByteArray(f.wild));
        EXPECT_EQ(state, QString::fromUtf8(f.ini));
        // The fixture is read as UTF-8 because the COM row holds a dash outside ASCII.
        EXPECT_EQ(rows, QString::fromUtf8(f.rows));
        EXPECT_EQ(edited, QByteArray(f.edited));
    }
    // Printing checks nothing: that run must never pass.
    if (Printing())
        FAIL() << "printed the fixtures instead of checking them (TAVRINOL_PRINT_SETTINGS_FIXTURES)";
}
