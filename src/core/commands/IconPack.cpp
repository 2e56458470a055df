// What the review, its budget and the summary of a batch say.
#include "IconPack.h"

#include "../base/Error.h"
#include "../base/Translation.h"
#include "../editing/EditSession.h"
#include "../editing/SpaceCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace glyphsmith {

namespace {

// At most this many problems of each sort are listed in the box; the log has them all.
constexpr std::size_t kListedProblems = 10;

} // namespace

QString PackStateText(PackState state)
{
    switch (state) {
    case PackState::WillReplace: return Tr("will replace");
    case PackState::Unchanged: return Tr("unchanged");
    case PackState::NotMatched: return Tr("not matched");
    case PackState::KindCannotBeReplaced: return Tr("kind cannot be replaced");
    case PackState::NotPng: return Tr("not a PNG");
    case PackState::CannotBeRead: return Tr("cannot be read");
    case PackState::NotAFile: return Tr("not a file");
    case PackState::Hidden: return Tr("hidden");
    case PackState::Superseded: return Tr("another file wins");
    }
    return QString();
}

QString PackRow::Text() const
{
    switch (state) {
    case PackState::NotPng:
    case PackState::CannotBeRead:
    case PackState::NotAFile: return PackStateText(state) + QStringLiteral(": ") + detail;
    case PackState::Superseded: return Tr("skipped: %1 replaces the same picture").arg(detail);
    case PackState::WillReplace:
        return detail.isEmpty() ? PackStateText(state) : PackStateText(state) + QStringLiteral(": ") + detail;
    default: return PackStateText(state);
    }
}

QString PackReview::FilePath(const PackRow& row) const { return QDir(folder).filePath(row.fileName); }

int PackReview::Count(PackState state) const
{
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [state](const PackRow& r) { return r.state == state; }));
}

int PackReview::FileCount() const
{
    int files = 0;
    for (std::size_t k = 0; k < rows.size(); ++k)
        files += k == 0 || rows[k].fileName != rows[k - 1].fileName ? 1 : 0;
    return files;
}

QString PackReview::TotalsText() const
{
    // Those to replace, then every other state there is.
    QStringList counts{
        QStringLiteral("%1 %2").arg(Count(PackState::WillReplace)).arg(PackStateText(PackState::WillReplace))};
    for (const PackState state :
         {PackState::Unchanged, PackState::NotMatched, PackState::KindCannotBeReplaced, PackState::NotPng,
          PackState::CannotBeRead, PackState::NotAFile, PackState::Hidden, PackState::Superseded})
        if (Count(state) > 0)
            counts.append(QStringLiteral("%1 %2").arg(Count(state)).arg(PackStateText(state)));
    return TrN("%1 file: %2", "%1 files: %2", FileCount()).arg(FileCount()).arg(counts.join(QStringLiteral(", ")));
}

QStringList PackReview::SkippedLines() const
{
    QStringList lines;
    for (const PackRow& row : rows)
        if (row.Skipped())
            lines.append(row.fileName + QStringLiteral(": ") + row.Text());
    return lines;
}

QString PackBudget::Text() const
{
    QString text = Tr("New data: about %1 bytes; free: %2 bytes").arg(newBytes).arg(freeBytes);
    if (fitSaving)
        text += QLatin1Char('\n') + Tr("Reducing colors to fit saves up to %1 bytes").arg(*fitSaving);
    if (!mayNotPlace.isEmpty()) {
        constexpr qsizetype kNamed = 5;
        QString names = mayNotPlace.mid(0, kNamed).join(QStringLiteral(", "));
        if (mayNotPlace.size() > kNamed)
            names += QStringLiteral(", ") + Tr("%1 more").arg(mayNotPlace.size() - kNamed);
        text += QLatin1Char('\n') + Tr("May not place, short by about %1 bytes: %2").arg(bytesShort).arg(names);
    }
    return text;
}

PackBudget EstimatePackBudget(EditSession& session, const PackReview& review)
{
    PackBudget budget;
    for (const TFreeBlock& block : session.FreeBlocks)
        budget.freeBytes += block.Length;
    if (session.Options.FitColors)
        budget.fitSaving = 0;
    QSet<QPair<QString, std::int32_t>> counted; // (file, original entry)
    std::vector<SupposedEntry> supposed;
    for (const PackRow& row : review.rows) {
        if (row.state != PackState::WillReplace)
            continue;
        const TfnImage& original = session.OriginalImages.at(static_cast<std::size_t>(row.picture));
        if (counted.contains({row.fileName, original.OrigOffset}))
            continue;
        counted.insert({row.fileName, original.OrigOffset});
        const std::int64_t bytes = QFileInfo(review.FilePath(row)).size();
        budget.newBytes += bytes;
        try {
            session.GetImagePicture(row.picture); // measures the entry
            session.ForgetImagePicture(row.picture);
        } catch (const GlyphError&) {
            continue; // an entry that cannot be read is refused in its turn
        }
        // The data the picture would get: the size rule refuses more than its entry holds,
        // and fitting brings it down to what its own freed entry takes.
        std::int64_t data = bytes;
        if (!session.HasGlobalDeletedPicture() && data > original.Size) {
            if (!budget.fitSaving)
                continue;
            data = std::max(0, original.Size - 1);
        }
        if (budget.fitSaving)
            *budget.fitSaving += std::max<std::int64_t>(0, bytes - original.Size);
        supposed.push_back({row.picture, data});
    }
    budget.estimate = CheckSpace(session, supposed);
    for (const SpaceVerdict::Unplaced& u : budget.estimate.unplaced)
        budget.mayNotPlace.append(session.PictureLabel(u.picture));
    budget.bytesShort = budget.estimate.BytesShort();
    return budget;
}

QString PackReplaceSummary::Text(const EditSession& session) const
{
    QStringList lines;
    lines.append(
        stopped ? TrN("Stopped after %1 of %2 picture; %3 replaced.", "Stopped after %1 of %2 pictures; %3 replaced.",
                      planned)
                      .arg(done)
                      .arg(planned)
                      .arg(replaced)
                : TrN("Replaced %1 of %2 picture.", "Replaced %1 of %2 pictures.", planned).arg(replaced).arg(planned));
    if (unchanged > 0)
        lines.append(Tr("%1 unchanged, left as they are.").arg(unchanged));
    const auto list = [&](const std::vector<PackProblem>& problems, const QString& heading) {
        if (problems.empty())
            return;
        lines.append(heading);
        for (std::size_t k = 0; k < problems.size() && k < kListedProblems; ++k)
            lines.append(
                (problems[k].fileName.isEmpty() ? QString() : problems[k].fileName + QStringLiteral(" \u2192 "))
                + session.PictureLabel(problems[k].picture) + QStringLiteral(": ") + problems[k].reason);
        if (problems.size() > kListedProblems)
            lines.append(Tr("...and %1 more; the log lists them all.").arg(problems.size() - kListedProblems));
    };
    list(
        reduced,
        TrN("Reduced to fit, %1 picture:", "Reduced to fit, %1 pictures:", qint64(reduced.size())).arg(reduced.size()));
    list(refusals, Tr("Refused %1:").arg(refusals.size()));
    list(toolFailures,
         Tr("The picture tools failed on %1 of them; those replacements went on:").arg(toolFailures.size()));
    list(warnings, Tr("Warnings on %1 of them:").arg(warnings.size()));
    list(unplaced, Tr("The new image fits its entry but not the free space: %1 bytes short. Delete an image or "
                      "reduce colors.")
                       .arg(bytesShort));
    return lines.join(QStringLiteral("\n\r"));
}

} // namespace glyphsmith
