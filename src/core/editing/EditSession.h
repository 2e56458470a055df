#pragma once

#include "../firmware/FirmwareBuffer.h"
#include "../firmware/ImageNames.h"
#include "../firmware/ImageTable.h"

#include <optional>

namespace glyphsmith {

class Host;

// The settings of the window that the commands read.
struct SessionOptions {
    bool FixColors = true;         // "Fix colors and optimize image"
    bool UseNames = false;         // "Use names"
    bool ExpertMode = false;       // "Expert mode"
    bool AllGraphicsInVkp = false; // "Include all graphics in VKP"
    QString NamesFile;             // the names file, "IconsHash.xml" beside the program
};

// The editing state of one piece of work: the firmware, its image table, the edits and
// the space they free. Commands are its methods; whatever they must ask, show or log
// goes through the host.
class EditSession {
public:
    explicit EditSession(Host& host);

    Host& host() const { return *host_; }
    SessionOptions Options;

    // The firmware as loaded; read-only for everything.
    Bytes Firmware() const { return buffer_.bytes(); }
    std::int32_t FirmwareSize() const { return buffer_.size(); }
    std::uint32_t ImageBase() const { return buffer_.imageBase(); }
    FirmwareBuffer::Origin FirmwareOrigin() const { return buffer_.origin(); }
    QString FirmwareFileName;

    TImageTableInfo TableInfo;
    TimArray OriginalImages;
    TimArray WorkingImages;
    QStringList ImageNameList;
    std::optional<TNamesMap> NamesMap;
    // Where the names table was found and how many pictures got names (-1: not searched
    // or not found).
    std::int64_t NamesTableStart = -1;
    int NamesFound = 0;
    int NamesNotFound = 0;

    std::int32_t NeedCount = 0;
    std::int32_t NeedBytes = 0;
    std::int32_t NeedLargest = 0;
    std::int32_t GlobalDeletedOffset = -1;
    std::int32_t GlobalDeletedIndex = -1;

    // Clears the tables, the names and every edit; the firmware stays loaded.
    void Reset();

    // The open command without its dialog: resets the state, loads the file and reads the
    // image table and, with "Use names" on, the names. Runs in the busy state.
    // GlyphError when the file cannot be read (the busy state then stays).
    void OpenFirmware(const QString& fileName);

    // Loads the firmware file named by FirmwareFileName; empty after a rejected MBN file.
    void LoadFirmwareFile();
    // Reads the image table of the loaded firmware; a missing or damaged table gives an
    // empty table and a warning.
    void ReadImageTable();
    // Finds the names table and fills NamesMap (absent when it is not found).
    void BuildNamesTable();
    void ReleaseNames();

    // Decoded pictures: the original of picture i, the picture a working record's entry
    // in the firmware holds, and a changed record's new entry. Cached in the records.
    std::shared_ptr<const PngPicture> GetImagePicture(int index);
    std::shared_ptr<const PngPicture> GetWorkingImagePicture(int index);
    std::shared_ptr<const PngPicture> GetNewImagePicture(int index);

    // The readable name of a picture Name when names are on and known, else empty.
    QString ReadableName(const QString& name) const;

    // The first picture with this Name (letter case ignored), or -1.
    int FindImageByName(const QString& name) const;

    int ImageCount() const { return static_cast<int>(OriginalImages.size()); }
    // The table that shows the edit state: the working one once it exists.
    const TimArray& ShownImages() const { return WorkingImages.empty() ? OriginalImages : WorkingImages; }

private:
    Host* host_;
    FirmwareBuffer buffer_;
};

} // namespace glyphsmith
