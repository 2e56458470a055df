#pragma once

#include "core/codec/PngPicture.h"
#include "core/firmware/ImageTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace glyphsmith::demo {

// What to build. The defaults make the bundled demo: a few hundred pictures in a
// firmware of a few MiB. The benchmarks ask for 64 MiB and 3,000 pictures.
struct DemoOptions {
    int pictureCount = 320;
    std::int64_t firmwareSize = 6 * 1024 * 1024;
    std::uint64_t seed = 2020;
    // 0: the ids and readable names are drawn with everything else from the seed. Otherwise
    // they follow the pictures' places: two demos with the same names seed have the same ids
    // and readable names at the same places (at each place both have), whatever else
    // differs, as two versions of one firmware do.
    std::uint64_t namesSeed = 0;
};

// One picture as the builder made it.
struct DemoPicture {
    TImageKind kind = TImageKind::ikPacked;
    std::uint16_t id = 0;
    QString readableName; // empty when the names file does not know it
    int width = 0;
    int height = 0;
    std::int32_t offset = 0;   // offset-table value
    int sharesEntryWith = -1;  // earlier picture whose entry this one uses
    std::int32_t dataSize = 0; // data bytes after the entry's header
    std::uint64_t artSeed = 0; // what DrawDemoPicture drew it from
};

struct DemoFirmware {
    QByteArray raw;      // the firmware, as a RAW dump
    QByteArray namesXml; // a matching "IconsHash.xml"
    std::vector<DemoPicture> pictures;
    std::int64_t tableStart = 0;
    std::int64_t picBase = 0;
    std::int64_t namesTable = 0; // position of the real names table
    std::int64_t decoyRun = 0;   // position of the look-alike run before it
};

DemoFirmware BuildDemoFirmware(const DemoOptions& options = {});

// How a next version of a demo firmware differs from it, as a phone's next firmware holds its
// pictures: in percent of the first's entries.
struct NextVersionOptions {
    std::uint64_t seed = 2;
    int gonePercent = 6;        // entries of the first it no longer holds
    int newPercent = 5;         // entries of pictures the first does not hold
    int storedAnewPercent = 10; // of the PNG entries kept: the same pixels in other bytes
    int heldTwice = 1;          // entries of the first it holds twice, the copy in an entry of its own
};

// A next version of `first`: the same pictures laid out again in another order, under other
// ids and without a names table; a few gone, a few new, a few PNG entries stored anew in other
// bytes with the same pixels, and a picture held twice. Pictures that shared an entry still do.
struct NextVersion {
    DemoFirmware firmware;       // with no names file
    std::vector<int> from;       // for each of its pictures, the picture of the first it is; -1: new
    std::vector<int> gone;       // the pictures of the first it does not hold
    std::vector<int> storedAnew; // its pictures whose PNG entries hold other bytes than the first's
    std::vector<int> twice;      // the first's pictures it holds twice
};
NextVersion BuildNextVersion(const DemoFirmware& first, const NextVersionOptions& options = {});

// The same firmware in a BABE container (version 4), cut into blocks of `blockSize`.
QByteArray WrapInBabe(const QByteArray& raw, std::uint32_t imageBase, std::int64_t blockSize = 256 * 1024);

// The picture as the builder drew it, in the colours it shows.
PngPicture DrawDemoPicture(std::uint64_t seed, int width, int height, bool blackWhite);

// The files of the demo: demo_MAIN.raw, demo_MAIN.mbn and IconsHash.xml.
QStringList DemoFileNames();
// Writes them into `folder`, made when it is missing.
void WriteDemoFiles(const QString& folder, const DemoOptions& options = {});

} // namespace glyphsmith::demo
