// Refused: at file scope.
#include "Names.h"

using namespace fixture_names;
