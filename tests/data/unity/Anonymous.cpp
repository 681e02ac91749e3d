// Refused: an anonymous namespace is one for the whole batch.
namespace {
using namespace fixture_names;
} // namespace
