/*
 * Passes three kinds of byte container to the port's one write call as pointer and 32-bit count;
 * the guard also keeps an empty container's pointer out of it.
 */
#include "hardware/transport/WriteBytes.h"

#include "hardware/transport/ComPort.h"

void WriteBytes(TCate* comm, const std::vector<uint8_t>& bytes)
{
    if (comm && !bytes.empty())
        comm->Write(bytes.data(), int32_t(bytes.size()));
}

void WriteBytes(TCate* comm, const QByteArray& bytes)
{
    if (comm && !bytes.isEmpty())
        comm->Write(bytes.constData(), int32_t(bytes.size()));
}

void WriteBytes(TCate* comm, std::initializer_list<uint8_t> bytes)
{
    if (comm && bytes.size() > 0)
        comm->Write(bytes.begin(), int32_t(bytes.size()));
}
