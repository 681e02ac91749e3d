#pragma once
// The base of every device on a COM port, and the table of serial-port objects they share: one
// object per COM number 0..100, used by every device set to that number. A device that moves to
// another number takes its line settings along and closes the old number's object; ports that
// still hold that object keep a valid (closed) object until their next PropagateAddress.

#include "hardware/framework/device/IoInterface.h"
#include "hardware/transport/ComPort.h"

#include <array>
#include <memory>

inline constexpr int32_t kComTableSize = 101;

// The object of COM n (0..100), made when missing; nullptr outside the range.
std::shared_ptr<TCate> ComTableEntry(int32_t n);
// Whether entry n holds an object.
bool ComTableHas(int32_t n);
// Empties the table (at program start and end); objects still held elsewhere live on closed.
void FreeComTable();

// Line-setting values of the open settings dialog, shared by every serial device.
struct TSerialDialogValues {
    int32_t Baud = 6;
    int32_t Parity = 0;
    int32_t Databits = 4;
    int32_t Stopbits = 0;
};
TSerialDialogValues& SerialDialogValues();
// "Kein", then COM 1 .. COM 99, each with the device it stands for ("COM 5 (/dev/ttyUSB0)").
QStringList ComList();

// A port whose pins talk through the shared object of its device.
class TSerialPort : public TIOPort {
public:
    TV_CLASS_NAME(TSerialPort)
    std::shared_ptr<TCate> Comm;
};

class TSerialDOutPort : public TSerialPort {
public:
    TV_CLASS_NAME(TSerialDOutPort)
    TSerialDOutPort();
};

class TSerialDInPort : public TSerialPort {
public:
    TV_CLASS_NAME(TSerialDInPort)
    TSerialDInPort();
};

// A device whose ports talk through one shared serial protocol object.
class TSerialInterface : public TIOInterface {
public:
    TV_CLASS_NAME(TSerialInterface)
    static const TDeviceDescription Description;
    TSerialInterface();

    int16_t ComNumber = 0;
    int32_t DlgComNumber = 0;

    // The shared object of ComNumber; a new one is prepared by PreparePort.
    TCate& GetCate();
    std::shared_ptr<TCate> SharedCate();
    // Moves the device to COM n (0..100; others are ignored), taking the line settings along.
    void SetComPort(int32_t n);
    // PrepareLine on the shared object of a COM port. "Kein" (0) has no line to prepare: its
    // object holds what a device without a port offers in its dialog and takes along to the
    // port it is moved to, 9600 baud 8N1 unless the user chose otherwise, and no device puts
    // its own fixed settings there.
    void PreparePort();
    // Closes the shared object (devices with fixed line settings put them on it instead).
    virtual void PrepareLine();

    void PropagateAddress() override;
    // Opens the shared port (once for every device on it). A port that does not open is
    // reported to the user once per run, and the device runs without it.
    void SimStart() override;
    void SimStop() override;
    void ResetPins() override;
    void getKonfigData() override;
    void ApplySettings() override;
    void MakeInfoLines() override;
    void writeToIni(TIniFile& ini, const QString& section) override;
    void readFromIni(TIniFile& ini, const QString& section) override;

    // The device's name as its boxes show it: the name the user gave it, or, while it bears
    // the name a new device gets (in any language: a project made in another language stores
    // it so), that name in the program's language.
    QString ShownName() const;

protected:
    // Reports a failure of the shared port to the user (once per run and port).
    void ReportPortFailure(const QString& reason);
    // Names the device as a new one is named, in the program's language.
    void NameAsNew(const char* german, const char* english, const char* french);

private:
    std::array<const char*, 3> m_newName{};
};
