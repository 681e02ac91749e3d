// The library of the fuzz link check's refusal: a function a target defines again, one hidden
// from a shared library's exports that it defines again too, one it does not, and an inline one
// both make (weak, which a link takes once).
inline int Shared()
{
    return 3;
}

int DefinedTwice()
{
    return 1 + Shared();
}

[[gnu::visibility("hidden")]] int HiddenTwice()
{
    return 5;
}

int LibraryOnly()
{
    return 2;
}
