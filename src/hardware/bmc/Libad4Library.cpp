/*
 * Implements the LIBADX control role with calls into the LIBAD4 library. Open obtains the handle
 * that the other methods pass on; while it is negative, reads return 0 and writes do not reach the
 * library. Both ways of writing digital levels meet in Write, which sends the remembered levels of
 * a whole channel.
 */
#include "hardware/bmc/Libad4Library.h"

#include "hardware/transport/LibraryControl.h"

#include <map>

namespace {

class TLibad4Control : public ILibadxControl {
public:
    ~TLibad4Control() override { Close(); }

    bool Open(const QString& address) override
    {
        // The pool opens the control and its first device opens it again by the same text.
        if (m_handle >= 0 && address == m_address)
            return true;
        // Drops the old handle together with the remembered levels and directions, which belong to
        // the device opened before.
        Close();
        const QByteArray name = address.toLocal8Bit();
        // A call that yields no result becomes -1 and is treated like a failed open.
        m_handle = Libad4Lib().ad_open.Call(name.constData()).value_or(-1);
        if (m_handle >= 0)
            m_address = address;
        return m_handle >= 0;
    }
    void Close() override
    {
        if (m_handle >= 0)
            Libad4Lib().ad_close.Call(m_handle);
        m_handle = -1;
        m_address.clear();
        m_levels.clear();
        m_outputs.clear();
    }
    float AnalogIn(int32_t index, int32_t range) override
    {
        float volts = 0.0f;
        // Type and number share one value: input 3 becomes 0x01000003.
        if (m_handle >= 0)
            Libad4Lib().ad_analog_in.Call(m_handle, libad::kAnalogIn | index, range, &volts);
        return volts;
    }
    void AnalogOut(int32_t index, int32_t range, float value) override
    {
        if (m_handle >= 0)
            Libad4Lib().ad_analog_out.Call(m_handle, libad::kAnalogOut | index, range, value);
    }
    int32_t DigitalIn(int32_t index) override
    {
        uint32_t data = 0;
        if (m_handle >= 0)
            Libad4Lib().ad_digital_in.Call(m_handle, libad::kDigitalIo | index, &data);
        return int32_t(data);
    }
    void DigitalOut(int32_t index, int32_t value) override
    {
        m_levels[index] = uint32_t(value);
        Write(index);
    }
    bool DigitalInLine(int32_t index, int32_t line) override
    {
        return line >= 0 && line < 32 && (uint32_t(DigitalIn(index)) >> line & 1u) != 0;
    }
    void DigitalOutLine(int32_t index, int32_t line, bool value) override
    {
        if (line < 0 || line >= 32)
            return;
        uint32_t& levels = m_levels[index];
        levels = value ? levels | 1u << line : levels & ~(1u << line);
        Write(index);
    }
    void DigitalDirection(int32_t index, int32_t value) override
    {
        m_outputs[index] = true; // the caller chose the lines itself
        if (m_handle >= 0)
            Libad4Lib().ad_set_line_direction.Call(m_handle, libad::kDigitalIo | index,
                                                   uint32_t(value));
    }

private:
    void Write(int32_t index)
    {
        if (m_handle < 0)
            return;
        const int32_t channel = libad::kDigitalIo | index;
        // A channel not seen before reads as false here, so its lines become outputs (mask 0)
        // before the first levels go out.
        if (!m_outputs[index]) {
            Libad4Lib().ad_set_line_direction.Call(m_handle, channel, 0u);
            m_outputs[index] = true;
        }
        Libad4Lib().ad_digital_out.Call(m_handle, channel, m_levels[index]);
    }

    int32_t m_handle = -1;
    QString m_address;
    std::map<int32_t, uint32_t> m_levels; // written levels per digital channel
    std::map<int32_t, bool> m_outputs;    // channels whose direction was set
};

} // namespace

TLibad4Library& Libad4Lib()
{
    static TLibad4Library library;
    return library;
}

void RegisterLibad4Library()
{
    TLibad4Library& library = Libad4Lib();
    RegisterLibraryControl(kLibadxClassId, library, {&library.ad_open, &library.ad_close},
                           [] { return std::make_unique<TLibad4Control>(); });
}
