#pragma once

// What a picture shows, as a hash of its pixels: the way a picture is found again in
// another version of the firmware, whatever its place, id, kind or stored bytes there.

#include "PictureRecord.h"
#include "PngPicture.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace glyphsmith {

// The hash of a picture's width, height and pixels as the phone shows them: the colours of a
// fully transparent pixel, which show nothing, are not part of it.
struct PictureHash {
    static constexpr std::size_t kBytes = 20;
    std::array<std::uint8_t, kBytes> bytes{};

    bool operator==(const PictureHash&) const = default;
    // Lowercase hexadecimal, as a pack's manifest holds it.
    QString Text() const;
    // Nothing for text that is not kBytes bytes in hexadecimal.
    static std::optional<PictureHash> FromText(const QString& text);
};

inline std::size_t qHash(const PictureHash& hash, std::size_t seed = 0) noexcept
{
    return qHashBits(hash.bytes.data(), hash.bytes.size(), seed);
}

PictureHash HashOfPicture(const PngPicture& picture);

// What an original picture of a firmware shows.
struct PictureContent {
    // The hash of its picture. An entry of unknown kind, whose blank stands for no picture of
    // its own, has a hash of its header that no picture's equals. Nothing for a picture that
    // cannot be decoded.
    std::optional<PictureHash> hash;
    // The decoded picture's size; 0 when it cannot be decoded.
    int width = 0;
    int height = 0;
};
// The content of `record`, whose entry lies in `firmware` from `picBase`, decoded as `picture`.
PictureContent ContentOf(Bytes firmware, std::int64_t picBase, const TfnImage& record, const PngPicture& picture);
// The same, decoding a copy of record `index` of `images`. Touches nothing but its own copy,
// so it runs on any thread.
PictureContent ContentOfPicture(Bytes firmware, std::int64_t picBase, const TimArray& images, int index);

} // namespace glyphsmith
