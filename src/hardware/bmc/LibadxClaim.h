#pragma once
// A device's hold on the pooled LIBADX control of one address text while it runs, and the
// ports that talk to the control their device hands them.

#include "hardware/framework/device/IoPort.h"
#include "platform/ActiveXRoles.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// A port that exchanges through the LIBADX control of its device (none while not running).
class TLibadxControlPort : public TIOPort {
public:
    TV_CLASS_NAME(TLibadxControlPort)
    ILibadxControl* Control = nullptr;
};

// Gives control to every port of the list that talks to a LIBADX control.
void HandLibadxControl(const std::vector<std::unique_ptr<TIOPort>>& ports, ILibadxControl* control);

class TLibadxClaim {
public:
    TLibadxClaim() = default;
    TLibadxClaim(const TLibadxClaim&) = delete;
    TLibadxClaim& operator=(const TLibadxClaim&) = delete;
    ~TLibadxClaim() { Release(); }

    // The pooled control of address, after letting go of the one held before; nullptr when
    // this system has no LIBADX control or making it failed. The address stays held (and is
    // counted by the pool) until Release, even without a control.
    ILibadxControl* Take(const QString& address);
    // Lets the held address go; the pool closes its control when no one else holds it.
    void Release();

private:
    std::optional<QString> m_address;
};
