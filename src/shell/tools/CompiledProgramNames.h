#pragma once
// The names beside a compiled program that no data file may take: the files the compile writes
// there itself, and what Qt and the system's loader read beside a program. A data file under
// such a name would be read as that: a "qt.conf" points Qt at plugins from anywhere, a library
// beside the program can take the place of one it needs. Names compare as the compiled
// program's resolver compares them (FileNameKey), so "ſprache.ini" is its language file.

#include <QString>
#include <QStringList>

// The browser engine's module, which the browser element loads from beside the program.
QString BrowserModuleName();

// The files and folders the compile writes beside the program of this name.
QStringList CompileOwnNames(const QString& programName);

// Whether Qt or the system's loader reads a file or folder of this name beside a program:
// "qt.conf", "qt6.conf", "plugins" and Qt's plugin folders, shared libraries ("lib*.so*"). A user
// library's own file (userLibrary) may have a library's name without a version ("libuser.so"),
// which the compiled program loads itself and the loader never looks for.
bool ReadBesideProgram(const QString& name, bool userLibrary);
