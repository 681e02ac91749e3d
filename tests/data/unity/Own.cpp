// Accepted: in a namespace of the file's own, also below its first line and nested.
namespace own_test {

int Three();
using namespace fixture_names;
using fixture_names::One;
namespace names = fixture_names;

namespace {
using fixture_names::Two;
} // namespace

const char* text = "using namespace fixture_names;"; // not code
/* using namespace fixture_names; */

} // namespace own_test
