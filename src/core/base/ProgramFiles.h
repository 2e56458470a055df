#pragma once

#include <QString>
#include <QStringList>

namespace glyphsmith {

// The program's title and version: "Glyphsmith v2.04" is the caption of the main window,
// the title of the application and what --version prints.
QString ProgramVersion();
QString ProgramTitle();

// The names the settings and the user data folder are kept under; both programs share them.
inline constexpr char kOrganizationName[] = "Velmor";
inline constexpr char kApplicationName[] = "Glyphsmith";
// Gives the running program those names and its version.
void SetProgramIdentity();

// Where the program's own files are looked for, in this order:
//  1. beside the executable (a portable folder, and the build folder);
//  2. the user's data folder (QStandardPaths::AppDataLocation), where a user can drop a
//     names file or a skin;
//  3. the installed data folder (share/glyphsmith, found from the executable's folder,
//     so an installation can be moved as a whole).
// Folders that do not exist are listed all the same: messages say where was looked.
QStringList DataFolders();

// Every existing file or folder called `name` in the data folders, in their order.
// Folders that add up (the languages of "locale", the skins of "Skins") use them all.
QStringList FindDataPaths(const QString& name);
// The first of them; empty when there is none.
QString FindDataFile(const QString& name);

// An external program, under its name and then with ".exe": in the data folders, with
// `besideFolder` (when given) in place of the executable's, then on PATH. Empty when it
// is nowhere.
QString FindProgram(const QString& name, const QString& besideFolder = {});

} // namespace glyphsmith
