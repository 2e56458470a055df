#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

namespace glyphsmith {

// The program's title and version: "Glyphsmith v2.04" is the caption of the main window,
// the title of the application and what --version prints.
QString ProgramVersion();
QString ProgramTitle();
// The program's home page, "https://glyphsmith.org", and where a newer version is had.
QString ProgramHomePage();
QString DownloadPage();

// The names the settings and the user data folder are kept under; both programs share them.
inline constexpr char kOrganizationName[] = "Velmor";
inline constexpr char kApplicationName[] = "Glyphsmith";
// Gives the running program those names and its version.
void SetProgramIdentity();

// A folder is portable when the marker file "portable.ini" stands beside the program:
// then the settings and the cache are kept beside it too, and nothing of the program's
// goes into the user's folders or the registry. The folder, or empty when not portable.
inline constexpr char kPortableMarker[] = "portable.ini";
QString PortableFolder();

// The program's settings: in a portable folder the file "Glyphsmith.ini" beside the
// program, else the user's (the registry on Windows) in the default format.
std::unique_ptr<QSettings> ProgramSettings();
// The folder of the program's cache: "cache" in a portable folder, else the user's.
QString CacheFolder();

// Where the program's own files are looked for, in this order:
//  1. beside the executable (a portable folder, and the build folder);
//  2. the user's data folder (QStandardPaths::AppDataLocation), where a user can drop a
//     names file or a skin; not for a portable folder, which keeps to itself;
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
