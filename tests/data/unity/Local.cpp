// Accepted: inside a function.
int Sum()
{
    using namespace fixture_names;
    return One + Two;
}
