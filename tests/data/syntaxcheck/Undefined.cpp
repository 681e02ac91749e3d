// A list only declared, as a header that declares a container ahead leaves it, used as what a
// split gives: its template is never defined, so it cannot be made.
template <class T>
struct TList;

template <class T>
TList<T> Split(T);

int Count()
{
    int n = 0;
    for (int part : Split(1))
        n += part;
    return n;
}
