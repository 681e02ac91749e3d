// Compiles: its one name comes from the precompiled header, made before it is checked.
int Fine()
{
    return TFromPch().value;
}
