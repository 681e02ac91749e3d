#pragma once
// File names as the program stores them (Windows style: "Settings\QUORIN.INI", "C:\a\b.prj")
// turned into paths of this system.

#include <QString>

// "\" becomes "/", a drive prefix ("C:") is dropped, a relative name is taken under baseFolder
// (the current folder when baseFolder is empty), and every component is matched against what
// exists on disk: as written first, else without regard to case (FileNameKey; the first match in
// name order), but only in a folder nobody but the user and root may add names to. In another
// (/tmp, a group's folder) a name in another case may be anybody's file, and listing what others
// put there would cost what they put: there only the name as written counts. A name that exists
// as written is taken in one look. Components that do not exist are kept as written, so the
// result can name a file that is about to be created. A trailing separator is kept.
QString ResolvePath(const QString& stored, const QString& baseFolder = QString());

// The form in which the resolver compares names: Unicode case folding, so that "ſprache.ini"
// and "SPRACHE.INI" both are "sprache.ini". Two names of one key are one file to it.
QString FileNameKey(const QString& name);

// A name relative to the program folder (Ctx().ProgramFolder), resolved as above.
QString ProgramPath(const QString& relative);

// Creates the missing folders of a file about to be written, each in the folder opened above it
// (OpenInFolder), never by name: a link on the way is followed only where nobody but this user
// and root could have made it. False with *error (a text in the current language naming the
// folder, or the link and its owner) when the folder cannot be reached or made.
bool EnsureFolderFor(const QString& filePath, QString* error = nullptr);
