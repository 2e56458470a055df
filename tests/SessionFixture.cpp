#include "SessionFixture.h"

#include "core/base/FileTypes.h"

namespace glyphsmith::test {

QString DescribeRecord(const TfnImage& r)
{
    QString out = QStringLiteral("%1 kind %2 at %3 size %4/%5 %6x%7 %8%9 from %10 entry %11")
                      .arg(r.Name)
                      .arg(int(r.Kind))
                      .arg(r.Offset)
                      .arg(r.Size)
                      .arg(r.NewSize)
                      .arg(r.Width)
                      .arg(r.Height)
                      .arg(r.Deleted() ? QStringLiteral("D") : QString(), r.Changed() ? QStringLiteral("R") : QString())
                      .arg(r.OrigOffset)
                      .arg(QString::fromLatin1(r.NewData.toHex()));
    if (r.Fit)
        out += QStringLiteral(" fit %1/%2").arg(r.Fit->colors).arg(r.Fit->quality);
    return out;
}

QString DescribeRecords(const EditSession& s, Shown shown)
{
    QString out = QStringLiteral("deleted %1/%2").arg(s.GlobalDeletedOffset()).arg(s.GlobalDeletedIndex());
    for (std::size_t i = 0; i < s.WorkingImages().size(); ++i)
        out += QStringLiteral("\n#%1 ").arg(i)
               + (shown == Shown::ChangedRecords && !s.IsChanged(static_cast<int>(i))
                      ? QStringLiteral("-")
                      : DescribeRecord(s.WorkingImages()[i]));
    return out;
}

QString DescribeEditState(const EditSession& s, Shown shown)
{
    QString out = QStringLiteral("need %1/%2/%3 blocks").arg(s.NeedCount()).arg(s.NeedBytes()).arg(s.NeedLargest());
    for (const TFreeBlock& b : s.FreeBlocks())
        out += QStringLiteral(" %1+%2").arg(b.Offset).arg(b.Length);
    return out + QLatin1Char('\n') + DescribeRecords(s, shown);
}

std::string Said(const Outcome& outcome) { return outcome.AllText().toStdString(); }

PatchMade WritePatch(EditSession& session, const QString& target)
{
    return MakeVkpPatch(session, {GuessFirmwareVersion(session.FirmwareFileName()).value_or(QStringLiteral("test")),
                                  NamedAs(target, FileType::Patch), true});
}

} // namespace glyphsmith::test
