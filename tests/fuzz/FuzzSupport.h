#pragma once
// What every fuzz target shares: a headless application made once, boxes and dialogs answered
// without showing anything, and a scratch file that each input is written to, so that the
// readers run from a file as they do in the program.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TScopedMessageResponder;

// Makes the application and the answering layers on the first call; returns the message-box
// layer, which the targets clear after each input.
TScopedMessageResponder& FuzzSetUp();
// The input as the contents of a scratch file named "input" + suffix; returns its path.
QString WriteFuzzInput(const uint8_t* data, size_t size, const char* suffix);

// A reader that the target's corpus must get through, declared by the target at file scope and
// marked when an input went through it. The test run's driver reads the corpus once unchanged
// first and fails when a declared reader was not reached (or when the target declares none):
// a corpus that stops early fuzzes nothing behind the place where it stopped.
class TFuzzReader {
public:
    explicit TFuzzReader(const char* name);
    void Reached() { m_reached = true; }
    // A target whose proof of an effect costs time asks for it only until it was given.
    bool IsReached() const { return m_reached; }
    TFuzzReader(const TFuzzReader&) = delete;
    TFuzzReader& operator=(const TFuzzReader&) = delete;

private:
    friend std::vector<std::string> DeclaredFuzzReaders();
    friend std::vector<std::string> UnreachedFuzzReaders();
    const char* m_name;
    bool m_reached = false;
};
std::vector<std::string> DeclaredFuzzReaders();
std::vector<std::string> UnreachedFuzzReaders();
