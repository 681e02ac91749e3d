/*
 * Builds each library object on first use and keeps it.
 */
#include "hardware/usbdev/Ch341Library.h"

TCh341Library& Ch341Lib()
{
    static TCh341Library library;
    return library;
}

TPellionLibrary& PellionLib()
{
    static TPellionLibrary library;
    return library;
}
