#pragma once
// A serial line whose modem lines belong to a module model in a test: DTR, RTS and break go to
// the model, CTS (and DSR where the model has one) come from it. Bytes go nowhere unless a
// derived line says otherwise.

#include "platform/SerialLine.h"

#include <QString>

template <class Model>
class TModemLineModel : public ISerialLine {
public:
    explicit TModemLineModel(Model& model) : m_model(model) {}
    int32_t Open(const QString&) override
    {
        m_open = true;
        return 0;
    }
    void Close() override { m_open = false; }
    bool IsOpen() const override { return m_open; }
    int Descriptor() const override { return -1; }
    int32_t ApplyFrame(const TSerialFrame&) override { return 0; }
    int64_t Write(const uint8_t*, int64_t count, int32_t) override { return count; }
    int64_t Read(uint8_t*, int64_t) override { return 0; }
    int32_t InQueue() override { return 0; }
    int32_t OutQueue() override { return 0; }
    void Purge(bool, bool) override {}
    int32_t SetModemLine(TModemLine line, bool on) override
    {
        if (line == TModemLine::Dtr)
            m_model.Dtr(on);
        else
            m_model.Rts(on);
        return 0;
    }
    int32_t SetBreak(bool on) override
    {
        m_model.Break(on);
        return 0;
    }
    int32_t GetModemStatus(uint32_t& status) override
    {
        status = m_model.Cts() ? uint32_t(kModemCts) : 0u;
        if constexpr (requires { m_model.Dsr; })
            status |= m_model.Dsr ? uint32_t(kModemDsr) : 0u;
        return 0;
    }

protected:
    Model& m_model;

private:
    bool m_open = false;
};
