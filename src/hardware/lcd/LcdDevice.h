#pragma once
// A character LCD with an HD44780-compatible controller on a PC parallel port. It shows one of
// 256 screens, chosen by the eight select inputs; the screens' inserts take their values from
// eight inputs. The controller is only written: every command waits a fixed time instead of
// reading the busy flag. The control port mirrors the LCD's lines on the component's outputs,
// so the device also works without a port ("None"); from address 0x100 on the lines go to the
// port's registers too.

#include "hardware/framework/kit/StepDeadline.h"
#include "hardware/framework/device/IoInterface.h"
#include "hardware/lcd/LcdProtocol.h"
#include "hardware/lcd/LcdScreen.h"

#include <QStringView>
#include <array>
#include <deque>
#include <memory>
#include <optional>

class TLCDDlg;

inline constexpr int kLcdScreenCount = 256;

struct TOutputCommand {
    lcd::TLine Kind = lcd::TLine::Data;
    uint8_t Value = 0;  // line level 0/1 or the data byte
    int32_t Wait = 0;   // milliseconds after carrying it out
};

// The LCD's lines D0..D7, RS, R/W and E, driven by the device, and the queue of commands that
// drive them, one per step.
class TLCDControlPort : public TDInPort {
public:
    TV_CLASS_NAME(TLCDControlPort)
    TLCDControlPort();

    int32_t LcdType = lcd::kDefaultType;
    std::deque<TOutputCommand> Commands; // oldest first
    TLCDScreen Shadow;                   // what was last queued for each display line
    bool Backlight = false;

    void QueueCommand(lcd::TLine kind, uint8_t value, int32_t wait);
    void Strobe();
    void WriteCommand(uint8_t byte, int32_t wait);
    void SetAddress(uint8_t address);
    // The characters as Latin-1 bytes ('?' for any other).
    void WriteText(QStringView text);
    // Queues the set-up, which clears the display, and forgets what the lines showed.
    void InitDisplay();
    // Renders the screen (formatting the inserts that use something in changed) and queues
    // the lines that differ from what was queued before.
    void WriteScreen(TLCDScreen& screen, uint32_t changed = kRenderAll);
    std::optional<TOutputCommand> TakeCommand();

    // Whether the wait of the last command has not passed yet. The wait is a deadline the steps
    // look at, not TIOPort::Wait (which counts the ports blocking in it program-wide).
    bool CommandWaitPending() const { return !m_wait.Due(); }
    // Drives the lines (and the port from address 0x100 on); the wait is the caller's.
    void CarryOut(const TOutputCommand& command);
    // The backlight to the control register (from address 0x100 on). The register keeps the
    // bit, and every line change leaves it as it is: it is written when it changes, and once
    // after run start or a change of address.
    void WriteBacklight();

    void SimStart() override;
    void MachEsJetzt() override;

private:
    void SetControlLine(lcd::TLine line, bool level);
    TStepDeadline m_wait;
    uint16_t m_backlightAddress = 0; // where the backlight was last written; 0 = not yet
    bool m_backlightWritten = false;
};

// The eight select inputs SC0..SC7: the bits of the screen number.
class TLCDSelectScreenPort : public TDOutPort {
public:
    TV_CLASS_NAME(TLCDSelectScreenPort)
    TLCDSelectScreenPort();
    int32_t SelectedScreen() const;
};

// The eight inputs $IN0..$IN7 (value or text) and the backlight input BL.
class TLCDAnalogPort : public TDOutPort {
public:
    TV_CLASS_NAME(TLCDAnalogPort)
    TLCDAnalogPort();
};

class TLCD : public TIOInterface {
public:
    TV_CLASS_NAME(TLCD)
    static const TDeviceDescription Description;
    TLCD();
    ~TLCD() override;

    std::vector<TLCDScreen> Screens; // 256
    int32_t DialogScreen = 0;        // the screen the dialog showed last; not stored
    bool ClearOnStop = false;
    int32_t Reserved = 0;            // stored, read by nothing

    TLCDControlPort& Control() const;
    TLCDSelectScreenPort& Select() const;
    TLCDAnalogPort& Inputs() const;

    void MachEsJetzt() override;
    void SimStart() override;
    void SimStop() override;
    int32_t GrantPortAccess() override;
    QDialog* CreateDialog() override;
    int32_t ExecuteDialog() override;
    void getKonfigData() override;
    void ApplySettings() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;

private:
    // Each insert shows the input pin of its number (0..7); none outside a run.
    void AttachSources(bool attach);
    // What the screen's rendering depends on and changed since it was last rendered (insert
    // Uses bits): everything for another screen, the inputs it shows that changed, and the
    // clock when it shows the time and its last rendering is old. 0: nothing to render.
    uint32_t ChangedSinceRender(int32_t screen);

    std::unique_ptr<TLCDDlg> m_dialog;
    int32_t m_renderedScreen = -1;
    uint32_t m_clockRenderedAt = 0;
    std::array<uint32_t, kLcdScreenCount> m_screenUses{}; // per screen, its inserts' Uses
    std::array<Extended, 8> m_seenValues{};
    std::array<QString, 8> m_seenTexts;
};

// Addresses below this perform no port I/O.
inline constexpr uint16_t kLcdFirstPortAddress = 0x100;
