#pragma once
// A file name as a project stores it ("Data\Ton.wav", "C:\Messung\bild.bmp", "/home/u/a.txt")
// turned into the path of a file of that name in a folder of the program's own: what a
// compiled program's folder holds is compared and written only by the path this gives.

#include <QString>

// folder + the stored name without its folders ("\" and "/" both separate them). Empty when
// that is no file name: nothing after the last separator, "." or "..", or a NUL or another
// control character anywhere in the stored name (the system would cut a name at its NUL and
// write another file than the one compared).
QString PathInFolder(const QString& folder, const QString& stored);
