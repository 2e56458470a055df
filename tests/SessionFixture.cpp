#include "SessionFixture.h"

#include "core/base/FileTypes.h"

namespace glyphsmith::test {

QString DescribeEditState(const EditSession& s)
{
    QString out = QStringLiteral("need %1/%2/%3 deleted %4/%5 blocks")
                      .arg(s.NeedCount)
                      .arg(s.NeedBytes)
                      .arg(s.NeedLargest)
                      .arg(s.GlobalDeletedOffset)
                      .arg(s.GlobalDeletedIndex);
    for (const TFreeBlock& b : s.FreeBlocks)
        out += QStringLiteral(" %1+%2").arg(b.Offset).arg(b.Length);
    for (std::size_t i = 0; i < s.WorkingImages.size(); ++i) {
        const TfnImage& r = s.WorkingImages[i];
        out += QStringLiteral("\n#%1 %2 kind %3 at %4 size %5/%6 %7x%8 %9%10 from %11 entry %12")
                   .arg(i)
                   .arg(r.Name)
                   .arg(int(r.Kind))
                   .arg(r.Offset)
                   .arg(r.Size)
                   .arg(r.NewSize)
                   .arg(r.Width)
                   .arg(r.Height)
                   .arg(r.Deleted ? QStringLiteral("D") : QString(), r.Replaced ? QStringLiteral("R") : QString())
                   .arg(r.OrigOffset)
                   .arg(QString::fromLatin1(r.NewData.toHex()));
        if (r.Fit)
            out += QStringLiteral(" fit %1/%2").arg(r.Fit->colors).arg(r.Fit->quality);
    }
    return out;
}

std::string Said(const Outcome& outcome) { return outcome.AllText().toStdString(); }

PatchMade WritePatch(EditSession& session, const QString& target)
{
    return MakeVkpPatch(session, {GuessFirmwareVersion(session.FirmwareFileName).value_or(QStringLiteral("test")),
                                  NamedAs(target, FileType::Patch), true});
}

} // namespace glyphsmith::test
