#include "ProjectFile.h"

#include "../base/Error.h"
#include "../base/SystemFiles.h"
#include "../base/Translation.h"
#include "../codec/Inflate.h"

#include <QList>

#include <zlib.h>

namespace glyphsmith {

namespace {

constexpr qsizetype kLengthField = 10;

QByteArray BoolText(bool value) { return value ? "-1" : "0"; }

std::int32_t ParseInt(const QByteArray& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw GlyphError(Tr("'%1' is not a valid integer value").arg(QString::fromLatin1(text)));
    return value;
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

// Splits the record text into fields: trim everything up to a space from both ends of
// what is left, then cut at the first NUL. Empty fields and leading blanks vanish.
QList<QByteArray> SplitFields(const QByteArray& text)
{
    QList<QByteArray> fields;
    qsizetype begin = 0, end = text.size();
    for (;;) {
        while (begin < end && IsBlankOrControl(text[begin]))
            ++begin;
        while (end > begin && IsBlankOrControl(text[end - 1]))
            --end;
        if (begin >= end)
            return fields;
        const qsizetype nul = text.indexOf('\0', begin);
        if (nul >= 0 && nul < end) {
            fields.append(text.mid(begin, nul - begin));
            begin = nul + 1;
        } else {
            fields.append(text.mid(begin, end - begin));
            return fields;
        }
    }
}

} // namespace

QString DamagedProjectText(const QString& detail) { return Tr("The project file is damaged: %1").arg(detail); }

QByteArray ProjectItem(const QByteArray& payload)
{
    const QByteArray digits = QByteArray::number(payload.size());
    QByteArray item(1, static_cast<char>(digits.size()));
    item += digits;
    item += QByteArray(kLengthField - 1 - digits.size(), ' ');
    return item + payload;
}

QByteArray ProjectInt(std::int32_t value) { return ProjectItem(QByteArray::number(value)); }

QByteArray ImageRecordText(const TfnImage& r)
{
    const QList<QByteArray> fields{QByteArray(1, KindOf(r.Kind).projectCode),
                                   QByteArray::number(r.Offset),
                                   QByteArray::number(r.Size),
                                   QByteArray::number(r.NewSize),
                                   QByteArray::number(r.Width),
                                   QByteArray::number(r.Height),
                                   BoolText(r.Deleted()),
                                   BoolText(r.Changed()),
                                   r.Name.left(10).toLocal8Bit(),
                                   QByteArray::number(r.OrigOffset)};
    return fields.join('\0');
}

void ParseImageRecordText(const QByteArray& text, TfnImage& r)
{
    const QList<QByteArray> f = SplitFields(text);
    if (f.size() < 10)
        throw GlyphError(Tr("Error loading image"));
    // A code of no kind leaves the kind as it was.
    if (const std::optional<TImageKind> kind = KindOfProjectCode(f[0]))
        r.Kind = *kind;
    r.Offset = ParseInt(f[1]);
    r.Size = ParseInt(f[2]);
    r.NewSize = ParseInt(f[3]);
    r.Width = ParseInt(f[4]);
    r.Height = ParseInt(f[5]);
    // A deleted picture takes the shared empty entry whatever its second mark says.
    r.State = ParseInt(f[6]) != 0   ? PictureState::Deleted
              : ParseInt(f[7]) != 0 ? PictureState::Replaced
                                    : PictureState::Unchanged;
    r.Name = QString::fromLocal8Bit(f[8]).left(10);
    r.OrigOffset = ParseInt(f[9]);
}

QByteArray ProjectItemReader::ReadProjectItem()
{
    if (data_.size() - pos_ < kLengthField)
        throw GlyphError(DamagedProjectText(Tr("it ends in the middle of an item")));
    const int digits = static_cast<unsigned char>(data_[pos_]);
    if (digits < 1 || digits > 9)
        throw GlyphError(DamagedProjectText(Tr("an item's length field is broken")));
    qint64 length = 0;
    for (int i = 1; i <= digits; ++i) {
        const char c = data_[pos_ + i];
        if (c < '0' || c > '9')
            throw GlyphError(DamagedProjectText(Tr("an item's length field is broken")));
        length = length * 10 + (c - '0');
    }
    pos_ += kLengthField;
    // The length must be there in the file; it is never taken on trust.
    if (length > data_.size() - pos_)
        throw GlyphError(DamagedProjectText(Tr("it ends in the middle of an item")));
    QByteArray payload = data_.mid(pos_, static_cast<qsizetype>(length));
    pos_ += static_cast<qsizetype>(length);
    return payload;
}

std::int32_t ProjectItemReader::ReadInt() { return ParseInt(ReadProjectItem()); }

std::int32_t ProjectItemReader::ReadVersion()
{
    bool ok = false;
    const int value = ReadProjectItem().toInt(&ok, 10);
    return ok ? value : 0;
}

QByteArray InflateProjectFile(const QByteArray& file)
{
    try {
        const Bytes bytes(reinterpret_cast<const std::uint8_t*>(file.constData()),
                          static_cast<std::size_t>(file.size()));
        InflateResult inflated = InflateAt(bytes, 0, file.size(), kMaxProjectContentBytes);
        if (inflated.capped)
            throw GlyphError(Tr("it is far larger than any project"));
        return std::move(inflated.bytes);
    } catch (const GlyphError& e) {
        throw GlyphError(DamagedProjectText(e.message()));
    }
}

QByteArray BuildProjectFile(const QString& firmwareFileName, const TimArray& working, std::int32_t globalDeletedOffset,
                            std::int32_t globalDeletedIndex)
{
    QByteArray items = ProjectInt(kProjectFormatVersion) + ProjectItem(SystemFileName(firmwareFileName));
    QByteArray records;
    std::int32_t count = 0;
    for (const TfnImage& r : working) {
        if (!r.Changed())
            continue;
        ++count;
        records += ProjectItem(ImageRecordText(r));
        records += r.NewData.isEmpty() ? ProjectInt(0) : ProjectItem(r.NewData);
    }
    items += ProjectInt(count) + records + ProjectInt(globalDeletedOffset) + ProjectInt(globalDeletedIndex);
    // What is written must read back: no project is saved that its reader would refuse.
    if (items.size() > kMaxProjectContentBytes)
        throw GlyphError(Tr("The project would hold %1 bytes, more than the %2 a project may hold: cancel some of "
                            "the replacements and save it again.")
                             .arg(items.size())
                             .arg(kMaxProjectContentBytes));
    const Bytes bytes(reinterpret_cast<const std::uint8_t*>(items.constData()), static_cast<std::size_t>(items.size()));
    return CompressToBytes(bytes, Z_DEFAULT_COMPRESSION);
}

} // namespace glyphsmith
