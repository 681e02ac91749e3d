// Accepted: nothing brought in here, though it opens the shared namespace.
namespace fixture_shared {
int Four();
} // namespace fixture_shared
