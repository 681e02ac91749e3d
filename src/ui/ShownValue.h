#pragma once
// A value a dialog shows, kept beside the value as it was shown. The run steps while a person's
// dialog stands, and a step, a web submit or a settings file may change what the dialog shows
// meanwhile; on OK the caller takes only the values the person changed, so the others stay as
// they are now. (The rows of the property sheet write back only what the person changed, so a
// copy bound to a row stays as shown unless he changed it.)

#include <utility>

template <class T>
class TShown {
public:
    explicit TShown(T shown)
        : Value(shown), m_shown(std::move(shown))
    {
    }

    // The dialog's copy: bound to its row, changed by the person.
    T Value;

    bool Changed() const { return !(Value == m_shown); }
    const T& Shown() const { return m_shown; }
    // Puts the person's value into `target` when he changed it; whether he did.
    template <class U>
    bool TakeInto(U& target) const
    {
        if (!Changed())
            return false;
        target = Value;
        return true;
    }

private:
    T m_shown;
};
