// Accepted: inside a function and a class; an alias declaration names something new.
using Number = int;

int Sum()
{
    using namespace fixture_names;
    return One + Two;
}

struct Derived : fixture_names::Base {
    using Base::Base;
};
