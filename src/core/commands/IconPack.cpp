// What the review, its budget and the summary of a batch say.
#include "IconPack.h"

#include "../base/Error.h"
#include "../base/SystemFiles.h"
#include "../base/Translation.h"
#include "../editing/EditSession.h"
#include "../editing/SpaceCheck.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace glyphsmith {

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
    case PackState::OwnEdit: return Tr("another edit wins");
    case PackState::Gone: return Tr("gone");
    case PackState::Ambiguous: return Tr("ambiguous");
    }
    return QString();
}

QString FoundByText(FoundBy by)
{
    switch (by) {
    case FoundBy::Content: return Tr("content");
    case FoundBy::Name: return Tr("name");
    case FoundBy::Id: return Tr("id");
    }
    return QString();
}

// A count of rows of one state, in the form each language gives that number.
QString PackStateCountText(PackState state, qint64 n)
{
    // Both forms start as null and are set by the case of the state; TrN below translates the one
    // that n asks for. A new state without a case would hand it null pointers.
    PluralText text{nullptr, nullptr};
    switch (state) {
    case PackState::WillReplace: text = TrNNoop("%1 will replace", "%1 will replace"); break;
    case PackState::Unchanged: text = TrNNoop("%1 unchanged", "%1 unchanged"); break;
    case PackState::NotMatched: text = TrNNoop("%1 not matched", "%1 not matched"); break;
    case PackState::KindCannotBeReplaced:
        text = TrNNoop("%1 of a kind that cannot be replaced", "%1 of kinds that cannot be replaced");
        break;
    case PackState::NotPng: text = TrNNoop("%1 not a PNG", "%1 not PNGs"); break;
    case PackState::CannotBeRead: text = TrNNoop("%1 cannot be read", "%1 cannot be read"); break;
    case PackState::NotAFile: text = TrNNoop("%1 not a file", "%1 not files"); break;
    case PackState::Hidden: text = TrNNoop("%1 hidden", "%1 hidden"); break;
    case PackState::Superseded: text = TrNNoop("%1 where another file wins", "%1 where another file wins"); break;
    case PackState::OwnEdit: text = TrNNoop("%1 where another edit wins", "%1 where another edit wins"); break;
    case PackState::Gone: text = TrNNoop("%1 gone", "%1 gone"); break;
    case PackState::Ambiguous: text = TrNNoop("%1 ambiguous", "%1 ambiguous"); break;
    }
    return TrN(text.singular, text.plural, n).arg(n);
}

QString PackRow::Text() const
{
    // Gone and the states of the default (NotMatched, KindCannotBeReplaced and Hidden) show no
    // detail, even when the row has one.
    switch (state) {
    case PackState::NotPng:
    case PackState::CannotBeRead:
    case PackState::NotAFile: return PackStateText(state) + QStringLiteral(": ") + detail;
    case PackState::Superseded: return Tr("skipped: %1 replaces the same picture").arg(detail);
    case PackState::OwnEdit: return Tr("skipped: %1 edits the same picture").arg(detail);
    case PackState::Gone: return Tr("gone: no picture of this firmware shows its original");
    case PackState::Ambiguous: return Tr("ambiguous: %1 show its original").arg(detail);
    case PackState::Unchanged:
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

int PackReview::StaysDeleted() const
{
    // A nonempty detail is the only mark of a deleted picture among the unchanged rows, so code
    // that builds an Unchanged row must leave the detail empty when the picture is not deleted.
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const PackRow& r) {
        return r.state == PackState::Unchanged && !r.detail.isEmpty();
    }));
}

int PackReview::FileCount() const
{
    int files = 0;
    // Counts the places where the name differs from the row before, which is right only while the
    // rows of one file stand together: a.png, a.png, b.png gives 2, but a.png, b.png, a.png would
    // give 3.
    for (std::size_t k = 0; k < rows.size(); ++k)
        files += k == 0 || rows[k].fileName != rows[k - 1].fileName ? 1 : 0;
    return files;
}

QString PackReview::TotalsText() const
{
    // Those to replace, then every other state there is.
    QStringList counts{PackStateCountText(PackState::WillReplace, Count(PackState::WillReplace))};
    // A state missing from this list would be missing from the totals even when it has rows.
    // WillReplace is added above whatever its count, so "0 will replace" can be shown.
    for (const PackState state : {PackState::Unchanged, PackState::NotMatched, PackState::KindCannotBeReplaced,
                                  PackState::NotPng, PackState::CannotBeRead, PackState::NotAFile, PackState::Hidden,
                                  PackState::Superseded, PackState::OwnEdit, PackState::Gone, PackState::Ambiguous})
        if (Count(state) > 0)
            counts.append(PackStateCountText(state, Count(state)));
    return TrN("%1 file: %2", "%1 files: %2", FileCount()).arg(FileCount()).arg(counts.join(QStringLiteral(", ")));
}

// "Found by content: N, name: M, id: K", the ways none found left out; empty for none.
QString FoundCountsText(const int (&by)[3])
{
    QStringList ways;
    // Slot k of `by` counts the rows whose FoundBy has the value k, so these texts must keep the
    // order of that enum. A further way would also need a longer array here, in FoundText and in
    // PackReplaceSummary::foundBy.
    const char* const texts[] = {TrNoop("content: %1"), TrNoop("name: %1"), TrNoop("id: %1")};
    for (int k = 0; k < 3; ++k)
        if (by[k] > 0)
            ways.append(Tr(texts[k]).arg(by[k]));
    return ways.isEmpty() ? QString() : Tr("Found by %1").arg(ways.join(QStringLiteral(", ")));
}

QString PackReview::FoundText() const
{
    int by[3] = {0, 0, 0};
    // Rows are counted, not files: a file that found two pictures adds two.
    for (const PackRow& row : rows)
        if (row.found)
            ++by[static_cast<int>(*row.found)];
    return FoundCountsText(by);
}

QStringList PackReview::SkippedLines() const { return RowLines(&PackRow::Skipped); }

QStringList PackReview::NoiseLines() const { return RowLines(&PackRow::Noise); }

QStringList PackReview::RowLines(bool (PackRow::*which)() const) const
{
    QStringList lines;
    for (const PackRow& row : rows)
        if ((row.*which)())
            lines.append(row.fileName + QStringLiteral(": ") + row.Text());
    return lines;
}

QString PackBudget::Text() const
{
    QString text = Tr("New data: about %1 bytes; free: %2 bytes").arg(newBytes).arg(freeBytes);
    if (fitSaving)
        text += QLatin1Char('\n') + Tr("Reducing colors to fit saves up to %1 bytes").arg(*fitSaving);
    if (!leftOutNames.isEmpty()) {
        constexpr qsizetype kNamed = 5;
        // With seven names the first five are shown, followed by "2 more".
        QString names = leftOutNames.mid(0, kNamed).join(QStringLiteral(", "));
        if (leftOutNames.size() > kNamed)
            names += QStringLiteral(", ") + Tr("%1 more").arg(leftOutNames.size() - kNamed);
        // The wording follows leftOut, which is set only when a choice of pictures to drop was
        // found. The names go in by the last arg, so a percent sign in one is not taken for a
        // place marker.
        text += QLatin1Char('\n')
                + (leftOut ? Tr("Would be left out, not fitting the free space (about %1 bytes short): %2")
                           : Tr("Would not fit the free space, about %1 bytes short: %2"))
                      .arg(bytesShort)
                      .arg(names);
    }
    return text;
}

std::optional<std::int64_t> PackBudget::ShortOf(const EditSession& session, int picture) const
{
    const std::int32_t origin = session.OriginalImages().at(static_cast<std::size_t>(picture)).OrigOffset;
    // Edits are matched by the original offset of their entry, not by picture index, so each
    // picture that shares an entry with a listed one gets the same answer.
    const auto of = [&](const std::vector<LeftOutEdit>& edits) -> std::optional<std::int64_t> {
        for (const LeftOutEdit& e : edits)
            if (session.OriginalImages().at(static_cast<std::size_t>(e.picture)).OrigOffset == origin)
                return e.bytesShort;
        return std::nullopt;
    };
    // Files that are too big come first because EstimatePackBudget keeps them out of the dry run,
    // so the checks below know nothing of them.
    if (const std::optional<std::int64_t> refused = of(tooBig))
        return refused;
    // Without a choice of what to leave out, the estimate itself says what does not place. With
    // one, only the chosen pictures are short: dropping them makes room for others the dry run
    // could not place.
    if (!leftOut) {
        if (const std::optional<SpaceVerdict::Unplaced> u = estimate.UnplacedOf(session, picture))
            return u->bytesShort;
        return std::nullopt;
    }
    return of(*leftOut);
}

// Goes once through the rows to replace, adding up file sizes and noting a supposed edit for each
// entry, then tries the placement with those edits and, where it fails, lets ChooseLeftOut pick
// what to drop. Of the files only their sizes on disk are used.
PackBudget EstimatePackBudget(EditSession& session, const PackReview& review)
{
    PackBudget budget;
    for (const TFreeBlock& block : session.FreeBlocks())
        budget.freeBytes += block.Length;
    // A set value also switches the loop below to fitting, so it has to be 0 rather than empty
    // from the start.
    if (session.Options.FitColors)
        budget.fitSaving = 0;
    QSet<QPair<QString, std::int32_t>> counted; // (file, original entry)
    std::vector<SupposedEntry> supposed;
    std::vector<int> optional; // a picture of each entry the files replace
    for (const PackRow& row : review.rows) {
        if (row.state != PackState::WillReplace)
            continue;
        const TfnImage& original = session.OriginalImages().at(static_cast<std::size_t>(row.picture));
        // A file that names two pictures of one entry is counted once, since they share the data;
        // one that names pictures of two entries is counted for each entry.
        if (counted.contains({row.fileName, original.OrigOffset}))
            continue;
        counted.insert({row.fileName, original.OrigOffset});
        const std::int64_t bytes = StatusOfFile(review.FilePath(row)).size;
        // Added before the entry is measured, so the file still counts as new data when its entry
        // cannot be read and is skipped.
        budget.newBytes += bytes;
        try {
            session.GetImagePicture(row.picture); // measures the entry
            session.ForgetImagePicture(row.picture);
        } catch (const GlyphError&) {
            continue; // an entry that cannot be read is refused in its turn
        }
        // The data the picture would get: any size is taken that could ever place; fitting
        // is taken to bring a file too big for its entry down to what that entry frees.
        std::int64_t data = bytes;
        // With an entry of 3000 bytes and a file of 5000, the saving grows by 2000 and the data is
        // taken as 2999, one byte under the entry. A file of 1000 saves 0 and stays at 1000. The
        // inner max keeps an entry of size 0 from giving -1.
        if (budget.fitSaving) {
            *budget.fitSaving += std::max<std::int64_t>(0, bytes - original.Size);
            data = std::min<std::int64_t>(data, std::max(0, original.Size - 1));
        } else if (data > session.MostDataAnyEntryTakes()) {
            // Reached only without fitting. If the most any entry takes is 4000 bytes, a file of
            // 4500 is 500 short; it stays out of the dry run, as no placement could take it.
            budget.tooBig.push_back({row.picture, data - session.MostDataAnyEntryTakes()});
            continue;
        }
        // The two lists grow together: each supposed entry is also one that may be left out, while
        // edits made before the pack are not offered for that.
        supposed.push_back({row.picture, data});
        optional.push_back(row.picture);
    }
    const SupposedEdits edits = WithSupposed(session, supposed);
    budget.estimate = CheckSpaceOf(session, edits.working, edits.globalDeletedIndex);
    if (!budget.estimate.Places()) {
        const TimArray& before = session.ShownImages();
        // An estimate: what each lacks is said as "about".
        budget.leftOut = ChooseLeftOut(
            session, {edits.working, edits.globalDeletedIndex, before, session.GlobalDeletedIndex(), optional},
            static_cast<std::size_t>(-1), Lacking::AtLeast);
    }
    const auto name = [&budget, &session](const std::vector<LeftOutEdit>& named) {
        for (const LeftOutEdit& e : named) {
            budget.leftOutNames.append(session.PictureLabel(e.picture));
            budget.bytesShort += e.bytesShort;
        }
    };
    name(budget.tooBig);
    if (budget.leftOut) {
        name(*budget.leftOut);
    } else {
        // Without a choice the shortage is taken once for the whole estimate, not added up picture
        // by picture.
        for (const SpaceVerdict::Unplaced& u : budget.estimate.unplaced)
            budget.leftOutNames.append(session.PictureLabel(u.picture));
        budget.bytesShort += budget.estimate.BytesShort();
    }
    return budget;
}

bool PackReplaceSummary::Clean() const
{
    // `reduced` is not tested: a batch that only had to reduce colors still ends as information,
    // not as a warning.
    return !stopped && refusals.empty() && toolFailures.empty() && warnings.empty() && unplaced.empty()
           && leftOut.empty() && notFound.empty();
}

Notice PackReplaceSummary::SummaryNotice(const EditSession& session, std::size_t listed) const
{
    return {NoticeKind::BatchSummary, Tr("Replace from folder"), Text(session, listed),
            Clean() ? MessageIcon::Information : MessageIcon::Warning};
}

QString PackReplaceSummary::Text(const EditSession& session, std::size_t listed) const
{
    QStringList lines;
    lines.append(
        stopped ? TrN("Stopped after %1 of %2 picture; %3 replaced.", "Stopped after %1 of %2 pictures; %3 replaced.",
                      planned)
                      .arg(done)
                      .arg(planned)
                      .arg(replaced)
                : TrN("Replaced %1 of %2 picture.", "Replaced %1 of %2 pictures.", planned).arg(replaced).arg(planned));
    if (const QString found = FoundCountsText(foundBy); !found.isEmpty())
        lines.append(found);
    if (unchanged > 0)
        lines.append(stayDeleted > 0 ? Tr("%1 unchanged, left as they are; %2 of them deleted, which stay deleted.")
                                           .arg(unchanged)
                                           .arg(stayDeleted)
                                     : Tr("%1 unchanged, left as they are.").arg(unchanged));
    // Adds one sort of problem: nothing for an empty list, else the heading and up to `listed`
    // lines. With 12 problems and a limit of 10, ten lines follow the heading and a last one tells
    // of 2 more; a count in the heading still says 12.
    const auto list = [&](const std::vector<PackProblem>& problems, const QString& heading) {
        if (problems.empty())
            return;
        lines.append(heading);
        for (std::size_t k = 0; k < problems.size() && k < listed; ++k) {
            const PackProblem& p = problems[k];
            // A negative picture means the file has no picture here, as in notFound, so there is
            // no index to ask a label for.
            if (p.picture < 0)
                lines.append(p.fileName + QStringLiteral(": ") + p.reason);
            else
                lines.append((p.fileName.isEmpty() ? QString() : p.fileName + QStringLiteral(" \u2192 "))
                             + session.PictureLabel(p.picture) + QStringLiteral(": ") + p.reason);
        }
        if (problems.size() > listed)
            lines.append(Tr("...and %1 more; the log lists them all.").arg(problems.size() - listed));
    };
    list(
        reduced,
        TrN("Reduced to fit, %1 picture:", "Reduced to fit, %1 pictures:", qint64(reduced.size())).arg(reduced.size()));
    list(notFound, TrN("Not placed, %1 file whose original is not found here:",
                       "Not placed, %1 files whose originals are not found here:", qint64(notFound.size()))
                       .arg(notFound.size()));
    list(refusals, Tr("Refused %1:").arg(refusals.size()));
    list(leftOut, TrN("Left out %1 picture, so that the others fit the free space:",
                      "Left out %1 pictures, so that the others fit the free space:", qint64(leftOut.size()))
                      .arg(leftOut.size()));
    list(toolFailures,
         Tr("The picture tools failed on %1 of them; those replacements went on:").arg(toolFailures.size()));
    list(warnings, Tr("Warnings on %1 of them:").arg(warnings.size()));
    // These edits are kept, unlike the left out ones, so the heading says how to make room; the
    // shortage is one figure for the whole list.
    list(unplaced,
         Tr("The edits do not fit the free space: %1 bytes short. Delete an image or reduce colors.").arg(bytesShort));
    return lines.join(QStringLiteral("\n\r"));
}

} // namespace glyphsmith
