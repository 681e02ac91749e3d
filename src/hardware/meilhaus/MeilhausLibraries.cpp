/*
 * Gives each card library one object, built on the first call of its accessor and kept until the
 * program ends; C++ makes that first construction safe between threads.
 */
#include "hardware/meilhaus/MeilhausLibraries.h"

TMe4000Library& Me4000Lib()
{
    static TMe4000Library library;
    return library;
}

TMe630Library& Me630Lib()
{
    static TMe630Library library;
    return library;
}

TMe9xLibrary& Me9xLib()
{
    static TMe9xLibrary library;
    return library;
}

TMe1400Library& Me1400Lib()
{
    static TMe1400Library library;
    return library;
}

TMe1000Library& Me1000Lib()
{
    static TMe1000Library library;
    return library;
}

TMe8100Library& Me8100Lib()
{
    static TMe8100Library library;
    return library;
}
