/*
 * Registers a factory that touches the library only when a control is asked for, and yields
 * nullptr unless the library loads and the needed entries are present.
 */
#include "hardware/transport/LibraryControl.h"

#include <algorithm>
#include <vector>

void RegisterLibraryControl(const QString& classId, TVendorLibrary& library,
                            std::initializer_list<const TVendorEntry*> needed,
                            std::function<std::unique_ptr<IActiveXControl>()> make)
{
    // Set before the early return, so a control registered earlier gets the library's name too.
    SetActiveXControlLibrary(classId, library.WindowsName());
    // A control registered before (another backend, or the stand-in of a test) is kept.
    if (ActiveXControlRegistered(classId))
        return;
    // The entry pointers are copied because the initializer list's array ends with the call; the
    // library is held by reference and must outlive the registration.
    RegisterActiveXControl(classId, [&library, entries = std::vector<const TVendorEntry*>(needed),
                                     make = std::move(make)]() -> std::unique_ptr<IActiveXControl> {
        if (!library.Load())
            return nullptr;
        if (!std::all_of(entries.begin(), entries.end(),
                         [](const TVendorEntry* entry) { return entry->Present(); }))
            return nullptr;
        return make();
    });
}
