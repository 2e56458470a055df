// Every command of glyphsmith-cli with its arguments and options. Parsing, --help, the
// manual page and the shell completion are all made from this table.
#include "CommandLine.h"
#include "Commands.h"

namespace glyphsmith::cli {

namespace {

const ArgumentInfo kFirmware{"FIRMWARE", ValueKind::Firmware,
                             "The firmware: a RAW dump of the phone's flash, or an MBN file (BABE container). "
                             "It is only read."};
const ArgumentInfo kPicture{"PICTURE", ValueKind::Picture,
                            "#N (the picture's index), a hexadecimal id (the first picture with that id), or a "
                            "readable name when names are loaded."};

const OptionInfo kNames{"names", "FILE", ValueKind::NamesFile,
                        "Read readable names from this names file. Without it, IconsHash.xml is read where the "
                        "program's files are, when there is one."};
const OptionInfo kJson{"json", "", ValueKind::None, "Print JSON instead of a table."};
const OptionInfo kForce{"force", "", ValueKind::None, "Overwrite existing files."};
const OptionInfo kQuiet{"quiet", "", ValueKind::None,
                        "Show no progress count. Without it, a count of the work done is kept on one line of "
                        "standard error while that is a terminal."};
const OptionInfo kVersion{"version", "TEXT", ValueKind::Text,
                          "The firmware version for the patch's first line. Without it, the version is the part "
                          "of the firmware's file name before \"_MAIN\"."};
const OptionInfo kNoCache{"no-cache", "", ValueKind::None,
                          "Prepare every replacement file anew. Without it, files prepared before by the same tools "
                          "with the same options are taken from the user's cache folder, which holds at most 256 "
                          "MiB."};
const OptionInfo kNoPreview{"no-preview", "", ValueKind::None, "Write no preview picture beside the patch."};
const OptionInfo kGoneByName{"gone-by-name", "", ValueKind::None,
                             "Let a file whose original is gone from the firmware replace the pictures its name "
                             "names, as a file the manifest does not list does. Without it, such a file replaces "
                             "nothing."};
const OptionInfo kFit{"fit", "", ValueKind::None,
                      "Turn on \"Reduce colors to fit\": a replacement that leaves too little space for the edits to "
                      "be placed is reduced to a palette of at most 256 colors (pngquant) at falling quality until "
                      "they place; of a batch, the largest pictures first, while the edits do not place. One line "
                      "is printed for each picture reduced. Needs pngquant."};

} // namespace

const std::vector<CommandInfo>& Commands()
{
    static const std::vector<CommandInfo> commands{
        {"info",
         "Show where the image table lies and what it holds.",
         {kFirmware},
         {kNames, kJson},
         {"Prints the firmware's size and image base, the image table's start, picture count, picture base and "
          "offset table, and with names the names table and how many pictures got a readable name."},
         {{"info demo/demo_MAIN.raw", "The image table of the demo firmware:"}},
         RunInfo},
        {"list",
         "List every picture of the firmware.",
         {kFirmware},
         {kNames, kJson},
         {"Prints one row per picture: its index, id, kind (PNG, PKI packed, BWI black and white, UNK unknown), "
          "offset from the picture base, size, width, height and readable name. A picture that cannot be decoded "
          "shows its error in place of the name. The JSON gives the same: the id as \"name\", the readable name "
          "as \"readable\", and the kind in the same words."},
         {{"list demo/demo_MAIN.mbn --json", "Every picture of an MBN firmware as JSON:"}},
         RunList},
        {"match",
         "Show what a folder of pictures would replace, changing nothing.",
         {kFirmware, {"DIR", ValueKind::Folder, "The folder of PNG files: a pack."}},
         {kNames, kJson, kGoneByName},
         {"A file finds its picture by what the picture showed first. The folder's manifest (glyphsmith-pack.json, "
          "written by export-all) names each file's original: the file replaces the picture that shows it, in this "
          "firmware or another version of it, whatever its place, id or name there. A file the manifest does not "
          "list, or a folder without one, finds the picture that its own picture is, where it is one of the "
          "firmware's (an unchanged file), unless its name names a picture of its size.",
          "Otherwise a file's name without \".png\" (in any letter case) names the pictures it replaces: a "
          "readable name when names are loaded, or an id in hexadecimal, letter case and leading zeros aside. A "
          "file replaces every picture it names; nothing is guessed.",
          "A file whose original no picture of the firmware shows is gone: it replaces nothing, unless "
          "--gone-by-name lets it replace the pictures its name names. A file whose original several pictures show, "
          "that neither the original's place, id nor readable name tells apart, is ambiguous: it replaces nothing, "
          "and those pictures are named.",
          "Each file that names pictures is read: a file whose picture is the picture there now, as its entry "
          "would store it, is unchanged and replaces nothing. When several files would replace one picture, or "
          "pictures that share one entry, the first of them by name wins and the others are skipped.",
          "Prints one row for each entry of the folder and picture it names, sorted by name (letter case "
          "ignored first) and each file's pictures in table order, as \"patch --replace-dir\" replaces them: the "
          "file, the picture's index, id, kind and readable name, and the state: will replace, unchanged, not "
          "matched, kind cannot be replaced (black and white or unknown), not a PNG, cannot be read, not a file "
          "(a folder, a link to one or to nothing, a special file), hidden, skipped for another file, gone or "
          "ambiguous, with the reason, and how the file found its picture: by content, name or id. The totals "
          "follow."},
         {{"match demo/demo_MAIN.raw theme --names demo/IconsHash.xml", "What the folder theme would replace:"}},
         RunMatch},
        {"export",
         "Write one picture as a PNG file.",
         {kFirmware, kPicture, {"OUT.png", ValueKind::Png, "The PNG file to write (\".png\" is put on its name)."}},
         {{"raw", "", ValueKind::None,
           "Write PNG pictures exactly as the firmware stores them (red and blue exchanged); without it they come "
           "out in the colors the phone shows."},
          kForce,
          kNames},
         {"Writes the picture as the phone shows it, whatever its kind in the firmware."},
         {{"export demo/demo_MAIN.raw '#7' seven.png", "Picture #7 as seven.png:"}},
         RunExport},
        {"export-all",
         "Write every picture as a PNG file into a folder.",
         {kFirmware, {"OUTDIR", ValueKind::Folder, "The folder to write into; it is made when it is missing."}},
         {{"raw", "", ValueKind::None, "Write PNG pictures exactly as the firmware stores them."},
          kForce,
          kNames,
          kQuiet},
         {"Names each file NAME.png, NAME being the picture's readable name with names, else its id: the folder "
          "is a pack that \"match\" and \"patch --replace-dir\" read, in this firmware or another. Beside the "
          "files it writes glyphsmith-pack.json, the pack's manifest: for each file, the picture it came from (its "
          "index, id, readable name, kind and size) and a hash of what that picture shows, by which an edited file "
          "finds its picture in another version of the firmware. A picture "
          "whose plain name would name other pictures too gets its id appended (NAME_121D.png), and a number "
          "after that where it still clashes (NAME_121D_2.png); \"match\" reads each file back as the one "
          "picture it was written for. Every character that could steer a path or that "
          "a file system refuses becomes \"_\". When files of these names are in the folder already, nothing is "
          "written without --force. A picture that cannot be written is reported and the others are still "
          "written; the command then ends with exit code 1."},
         {{"export-all demo/demo_MAIN.raw pictures --names demo/IconsHash.xml", "Every picture by its name:"}},
         RunExportAll},
        {"make-demo",
         "Write the demo firmware and its names file.",
         {{"OUTDIR", ValueKind::Folder, "The folder to write demo_MAIN.raw, demo_MAIN.mbn and IconsHash.xml into."}},
         {{"pictures", "N", ValueKind::Number, "The number of pictures (at most 5000)."},
          {"size", "BYTES", ValueKind::Number, "The size of the firmware in bytes."},
          {"seed", "N", ValueKind::Number, "The seed of the drawings."},
          {"names-seed", "N", ValueKind::Number,
           "The seed of the ids and readable names. Demos made with the same names seed have the same ids and "
           "readable names at the same places, whatever their other options (where one has fewer pictures, at "
           "the places both have): each file of a pack exported from one names the picture at the same place "
           "in the other."},
          kForce},
         {"The demo firmware is the program's own: a few hundred pictures of every kind that it draws itself, a "
          "names table and a matching names file, as a RAW dump and as an MBN file."},
         {{"make-demo demo", "The demo firmware in the folder demo:"}},
         RunMakeDemo},
        {"patch",
         "Apply edits and write a VKP patch with its preview picture.",
         {kFirmware,
          {"OUT.vkp", ValueKind::Patch,
           "The patch to write (\".vkp\" is put on its name); it may be left out with --save-project.", true}},
         {{"replace", "PICTURE=FILE.png", ValueKind::PictureFile, "Replace the picture with the PNG file.", true},
          kGoneByName,
          {"replace-dir", "DIR", ValueKind::Folder,
           "Replace every picture a file of the folder finds, as \"match\" shows, after every other edit. "
           "Unchanged files are left alone, and so are the pictures another edit of the command line names; "
           "every file skipped is named with its reason in a warning (files that name no picture are counted "
           "when they are many, and listed in a file the warning names). A picture refused, or left out so "
           "that the others fit the free space, is named in a warning and does not stop the others.",
           true},
          {"delete", "PICTURE", ValueKind::Picture, "Delete the picture.", true},
          {"restore", "PICTURE", ValueKind::Picture, "Restore the picture's original.", true},
          {"link", "PICTURE=HEXOFFSET", ValueKind::PictureOffset,
           "Point the picture at the entry at this place (hexadecimal): an offset from the picture base, a position "
           "in the firmware file where no picture lies at that offset, or a phone address at or above the image base.",
           true},
          {"restore-all", "", ValueKind::None, "Discard every edit made so far.", true},
          {"apply-vkp", "IN.vkp", ValueKind::Patch,
           "Open a VKP patch as edits: the pictures it changes become deleted, linked or replaced, in place of the "
           "edits made so far. A patch whose old bytes differ from the firmware goes on only with --force.",
           true},
          kVersion,
          {"raw", "", ValueKind::None,
           "Turn off \"Fix colors and optimize image\": replacement files are taken in the firmware's channel "
           "order and no optimiser runs."},
          kFit,
          {"min-quality", "N", ValueKind::Number, "The lowest quality (0-100) --fit goes down to; 60 unless given.",
           false, "fit"},
          kNoCache,
          kQuiet,
          {"all-graphics", "", ValueKind::None, "List every byte of the patched range, changed or not."},
          kNames,
          {"log", "FILE", ValueKind::AnyFile, "Write the log of the run to this file."},
          {"force", "", ValueKind::None,
           "Overwrite existing files, and go on with a patch given to --apply-vkp whose old bytes differ from the "
           "firmware."},
          {"yes", "", ValueKind::None, "Answer Yes to the questions an edit or a project asks."},
          {"project", "IN.imt", ValueKind::Project, "Load this project before the edits."},
          {"save-project", "OUT.imt", ValueKind::Project, "Save the edits as a project (\".imt\" is put on its name)."},
          {"verbose", "", ValueKind::None, "Print the log on standard error as the run goes."},
          kNoPreview},
         {"Judges the edits as a set: the edits named one by one are applied in the order given, exactly as the "
          "desktop program's commands would, and the folders of --replace-dir after them, as one batch, wherever "
          "they stand; --delete before or after --replace-dir gives the same patch. Then it places the new data "
          "into the space the edits freed, and writes the VKP patch and its preview OUT_preview.png. "
          "The patch's lines are addressed from the firmware's image base. Before the patch is written it is "
          "checked: applied to the firmware it must give every edited picture and leave every other one alone; "
          "a patch that fails is not written and any older file of that name is kept.",
          "A replacement of any size is taken that some span could hold; only more than every span the entries "
          "could give is refused (\"Image is too big, can't replace\"). A refused edit (that one, \"Not enough "
          "free blocks\", \"Nothing to write\", ...) prints its text after \"error: \" and leaves no patch "
          "behind: the edits named one by one must all place, and the error names each picture that does not fit "
          "the free space with the bytes it lacks. Of --replace-dir, the pictures refused and those left out so "
          "that the others place (the fewest, then the fewest bytes) are named in warnings with the reason, the "
          "rest goes into the patch, and the command exits with 3: done in part."},
         {{"patch demo/demo_MAIN.raw my.vkp --delete '#0' --replace '#7=icon.png' --log my.log",
           "Delete picture #0, replace #7 with icon.png and keep the log:"},
          {"patch demo/demo_MAIN.raw theme.vkp --names demo/IconsHash.xml --replace-dir theme",
           "Replace the pictures the folder theme names:"},
          {"patch demo/demo_MAIN.raw --delete '#3' --save-project work.imt", "Keep edits in a project:"},
          {"patch demo/demo_MAIN.raw my.vkp --project work.imt", "Make the patch of a project:"}},
         RunPatch},
        {"port",
         "Carry a patch made for one firmware to another version of it.",
         {{"FROM_FIRMWARE", ValueKind::Firmware, "The firmware the patch was made for. It is only read."},
          {"PATCH.vkp", ValueKind::Patch, "The patch to carry over."},
          {"TO_FIRMWARE", ValueKind::Firmware, "The firmware to carry it to. It is only read."},
          {"OUT.vkp", ValueKind::Patch,
           "The patch to write for TO_FIRMWARE (\".vkp\" is put on its name); without it, nothing is written.", true}},
         {kVersion,
          {"force", "", ValueKind::None,
           "Overwrite existing files, and carry a patch whose old bytes differ from FROM_FIRMWARE."},
          kNoPreview,
          kNames,
          kFit,
          kNoCache,
          kQuiet},
         {"Reads the patch as edits of FROM_FIRMWARE, as \"patch --apply-vkp\" does, and finds each picture it "
          "deletes, links or replaces in TO_FIRMWARE by what its original shows there, whatever its place, id or "
          "name: pictures lie elsewhere in another version, under other ids, often without readable names. Where "
          "several pictures show it, its place, id and readable name tell which; where nothing tells, or none "
          "shows it, the edit is not carried. A link is carried where the picture it links to is found too.",
          "The same edits are then made there: the replacements from the patch's own pictures, every pixel kept "
          "(a PNG entry into a PNG entry byte for byte), and placed into the space the edits free, as "
          "\"patch --replace-dir\" places a folder: with --fit reduced while they do not place, and what still "
          "does not place left out. The report on standard output names every edit of the patch: carried, to "
          "which picture, and found by content; or not, and why. Bytes the patch changes outside the pictures "
          "are never carried.",
          "With OUT.vkp the patch for TO_FIRMWARE is written and checked as \"patch\" writes it, with its preview. "
          "The command exits with 3 when some edit was not carried, and with 1 when none was."},
         {{"port old_MAIN.raw theme.vkp new_MAIN.raw new-theme.vkp",
           "Carry theme.vkp, made for old_MAIN.raw, to new_MAIN.raw:"}},
         RunPort},
        {"restore-patch",
         "Write the patch that puts the original picture area back.",
         {kFirmware, {"OUT.vkp", ValueKind::Patch, "The patch to write (\".vkp\" is put on its name)."}},
         {kVersion, kForce},
         {"Writes every byte from the offset table to the end of the last picture entry as the firmware holds "
          "them, whatever was edited before."},
         {{"restore-patch demo/demo_MAIN.raw restore.vkp", "The restore patch of the demo firmware:"}},
         RunRestorePatch},
        {"inspect-vkp",
         "Show what a VKP patch does to the firmware's pictures, changing nothing.",
         {kFirmware, {"IN.vkp", ValueKind::Patch, "The patch to read."}},
         {kNames, kJson},
         {"Reads the patch as the flashers of the platform do, applies it to a copy of the firmware and lists the "
          "pictures it deletes, links and replaces, the lines whose old bytes differ from the firmware, the lines "
          "without old bytes (not checked), the lines that write bytes an earlier line wrote, and the bytes it "
          "changes outside the pictures."},
         {{"inspect-vkp demo/demo_MAIN.raw theme.vkp --names demo/IconsHash.xml",
           "What theme.vkp does to the demo firmware, with readable names:"}},
         RunInspectVkp},
    };
    return commands;
}

} // namespace glyphsmith::cli
