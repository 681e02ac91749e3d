#pragma once
// A device's fault during a run (a failing library call, a module that vanished), told to the
// user once per run after the step, and kept for the component's hint.

#include <QString>

class TRunFault {
public:
    // Tells text captioned with the device name, unless a fault was told this run already.
    void Tell(const QString& deviceName, const QString& text);
    // The same with the text in German, English and French, put together only when it is told
    // (a step may report the same fault in every call).
    void Tell(const QString& deviceName, const char* german, const char* english,
              const char* french);
    // A new run: the next fault is told again.
    void Reset() { m_told = false; m_text.clear(); }
    const QString& Text() const { return m_text; }

private:
    bool m_told = false;
    QString m_text;
};
