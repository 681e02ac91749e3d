// Refused: a "{" in a branch that is never compiled opens nothing.
#if 0
namespace old {
#elif 1 // always
#else
namespace older { /* "{" */
#endif
using namespace fixture_names;
