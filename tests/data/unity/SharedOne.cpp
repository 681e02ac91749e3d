// Refused: a namespace that another source (SharedTwo.cpp) opens too.
namespace fixture_shared {
using namespace fixture_names;
} // namespace fixture_shared
