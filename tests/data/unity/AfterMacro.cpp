// Refused: after a macro call without ";" at file scope.
#include "Names.h"

FIXTURE_DESCRIBE(One, "one", {"One"})
using namespace fixture_names;
