// Narrowed in braces: gcc warns, clang refuses.
int Narrowed(long value)
{
    char c{value};
    return c;
}
