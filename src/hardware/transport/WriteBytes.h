#pragma once
// Writing bytes to a port's shared COM object.

#include <QByteArray>

#include <cstdint>
#include <initializer_list>
#include <vector>

class TCate;

// Writes the bytes; nothing without an object or without bytes.
void WriteBytes(TCate* comm, const std::vector<uint8_t>& bytes);
void WriteBytes(TCate* comm, const QByteArray& bytes);
// A few bytes written in place (no buffer is allocated).
void WriteBytes(TCate* comm, std::initializer_list<uint8_t> bytes);
