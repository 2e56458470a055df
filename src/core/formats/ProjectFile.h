#pragma once

#include "../codec/PictureRecord.h"

#include <QByteArray>
#include <vector>

namespace glyphsmith {

// The project format version this program writes.
inline constexpr int kProjectFormatVersion = 203;

// One item: a 10-byte length field (the number of digits as a byte, the digits, spaces)
// and the payload.
QByteArray ProjectItem(const QByteArray& payload);
QByteArray ProjectInt(std::int32_t value);

// A working record as text: ten fields joined by NUL bytes.
QByteArray ImageRecordText(const TfnImage& record);
// Fills `record` from its text; GlyphError when fields are missing or not numbers.
// A kind code that is not known leaves the record's Kind as it was.
void ParseImageRecordText(const QByteArray& text, TfnImage& record);

// Reads the items of an inflated project one after another; every length is checked
// against the bytes really present.
class ProjectItemReader {
public:
    explicit ProjectItemReader(QByteArray data)
        : data_(std::move(data))
    {
    }
    QByteArray ReadProjectItem();
    std::int32_t ReadInt();     // GlyphError when the payload is not a number
    std::int32_t ReadVersion(); // a payload that is not a number counts as 0

private:
    QByteArray data_;
    qsizetype pos_ = 0;
};

// The project file, inflated; GlyphError with the reason when it is no zlib stream.
QByteArray InflateProjectFile(const QByteArray& file);

// The whole project file for these records, compressed. GlyphError when it would hold more
// than a project may (kMaxProjectContentBytes), which no reader would take back.
QByteArray BuildProjectFile(const QString& firmwareFileName, const TimArray& working, std::int32_t globalDeletedOffset,
                            std::int32_t globalDeletedIndex);

// What a cut-off or damaged project file says.
QString DamagedProjectText(const QString& detail);

} // namespace glyphsmith
