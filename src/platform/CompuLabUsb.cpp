/*
 * Routes opening through one process-wide, replaceable function.
 */
#include "platform/CompuLabUsb.h"

namespace {

TCompuLabUsbOpener& Opener()
{
    static TCompuLabUsbOpener opener;
    return opener;
}

} // namespace

std::unique_ptr<ICompuLabUsb> OpenCompuLabUsb(int number)
{
    // Calling an empty std::function would throw, so it is tested first.
    return Opener() ? Opener()(number) : nullptr;
}

void SetCompuLabUsbOpener(TCompuLabUsbOpener opener)
{
    Opener() = std::move(opener);
}
