#pragma once
// A maker's ActiveX control played on this system by the maker's library: the control of the
// class identifier is made by `make` when the library loads with the entries the binding needs,
// and the driver-needed message names the library.

#include "platform/ActiveXControl.h"
#include "platform/VendorLibrary.h"

#include <functional>
#include <initializer_list>
#include <memory>

void RegisterLibraryControl(const QString& classId, TVendorLibrary& library,
                            std::initializer_list<const TVendorEntry*> needed,
                            std::function<std::unique_ptr<IActiveXControl>()> make);
