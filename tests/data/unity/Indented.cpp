// Refused: indented, yet at file scope.
#include "Names.h"

#if defined(FIXTURE)
    using namespace fixture_names;
#endif
