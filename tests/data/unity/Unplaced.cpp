// Refused: braces that pair up only once the build chooses a branch.
#ifdef FIXTURE
void Run(int) {
#else
void Run() {
#endif
}
