// Refused only once the template is made for int, at the end of the source: a check that
// stops before that would take it.
template <class T>
int Late(T t)
{
    return t.missing();
}

int Use()
{
    return Late(1);
}
