#pragma once

// Replacement files prepared before, kept in a folder between runs: a pack run again after a
// few of its files changed runs the picture tools on those files only. A result is found by
// a hash of everything it depends on: the file's bytes, the kinds of entry, the options, the
// fit asked for and the tools with their versions. The folder is bounded; the results used
// longest ago are dropped first. Safe to use on several threads at once.

#include "Replacement.h"

#include <QMutex>
#include <QString>

#include <optional>

namespace glyphsmith {

class PreparationCache {
public:
    static constexpr std::int64_t kDefaultBound = 256LL * 1024 * 1024;

    // The folder the program keeps its results in: "prepared" in the user's cache folder.
    static QString DefaultFolder();

    explicit PreparationCache(QString folder, std::int64_t bound = kDefaultBound);

    // The preparation of `request` from a file of these bytes made before, or nothing. A
    // kept result that is damaged counts as none and is dropped.
    std::optional<PreparedReplacement> Find(const ReplacementRequest& request, const QByteArray& file);
    // Keeps a preparation that went through; a result that cannot be written is not kept.
    void Store(const ReplacementRequest& request, const QByteArray& file, const PreparedReplacement& prepared);

    // The name of the result of `request` for a file of these bytes.
    static QString KeyOf(const ReplacementRequest& request, const QByteArray& file);

private:
    // Drops the oldest results until the folder holds at most `bound_` bytes.
    void Trim();

    QString folder_;
    std::int64_t bound_;
    QMutex mutex_;
    std::optional<std::int64_t> held_; // the bytes in the folder, counted on the first store
};

// What the tools at `paths` are: each one's path, size, time and the version it reports,
// asked once per run of the program.
QString ToolsIdentity(const PictureToolPaths& paths);

} // namespace glyphsmith
