#pragma once

#include <QStringList>

#include <cstddef>
#include <cstdint>

// One function per entry point that reads outside input. libFuzzer calls them through the
// fuzz targets; the regression test replays saved inputs through them. Each returns 0;
// a broken promise (an edit that leaves state behind after a failed load, a patch that
// fails its own check) aborts, so both the fuzzer and the test see it.
namespace glyphsmith::fuzz {

// What the last run of an entry point said, in order: every message its commands showed
// ("caption: text") and every failure it met ("Failed: why"), each on one line (its line
// breaks written " | "), the scratch folder written SCRATCH. The regression test holds each
// saved input to the outcome stated beside it.
QStringList LastOutcome();

// First byte even: the rest is a RAW firmware; odd: an MBN file. The image table is read
// and every picture decoded.
int FuzzFirmware(const std::uint8_t* data, std::size_t size);
// First two bytes: the length of a names file that follows; the rest is the firmware
// searched for its names table.
int FuzzNames(const std::uint8_t* data, std::size_t size);
// A project file (after one byte: 'I' when the rest is the file's inflated items) loaded
// over the demo firmware's editing state, then patched. A load that fails must leave the
// state as it was.
int FuzzProject(const std::uint8_t* data, std::size_t size);
// A PNG file (after one byte of options) as the replacement of a packed and a PNG picture.
int FuzzReplace(const std::uint8_t* data, std::size_t size);
// A sequence of edits, undos and redos on the demo firmware, then the patch, which must
// pass its check and equal the patch of the same net edits done directly.
int FuzzPatch(const std::uint8_t* data, std::size_t size);
// A VKP patch opened as edits on the demo firmware: a patch that does not open leaves the
// state as it was; one that opens makes a patch that passes its check, and undoing it
// brings back the state from before.
int FuzzVkp(const std::uint8_t* data, std::size_t size);
// A pack's manifest read: one that reads writes back to the same entries.
int FuzzManifest(const std::uint8_t* data, std::size_t size);
// A VKP patch of the demo firmware ported to its next version: a port that carries nothing
// leaves the state as it was; one that carries makes a patch that passes its check, and
// undoing it brings back the state from before.
int FuzzPort(const std::uint8_t* data, std::size_t size);

} // namespace glyphsmith::fuzz
