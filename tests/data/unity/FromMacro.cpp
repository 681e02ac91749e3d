// Refused: a macro that brings names in, expanded at file scope, also through another macro;
// accepted inside a function, and a macro of an alias declaration.
#define FIXTURE_USE_NAMES using namespace fixture_names;
#define FIXTURE_USE_ALL FIXTURE_USE_NAMES
#define FIXTURE_ALIAS(name) using name = int;

FIXTURE_ALIAS(Number)
FIXTURE_USE_ALL

int Sum()
{
    FIXTURE_USE_NAMES
    return One;
}
