// A fuzz target's object that defines functions of the library again.
inline int Shared()
{
    return 3;
}

int DefinedTwice()
{
    return 4 + Shared();
}

int HiddenTwice()
{
    return 6;
}
