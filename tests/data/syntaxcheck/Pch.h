// What every compile of the fixture reads precompiled, as the program's batches read Qt's
// headers: none of its sources includes it.
struct TFromPch {
    int value = 1;
};
