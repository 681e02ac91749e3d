// Accepted: the first line of a namespace of the file's own.
namespace own_test {
using namespace fixture_names;

int Three() { return One + Two; }

} // namespace own_test
