// Matching a folder of pictures against the picture table, and what the review and the
// summary of a batch say.
#include "IconPack.h"

#include "../base/Error.h"
#include "../base/Translation.h"
#include "../editing/EditSession.h"
#include "PackFileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace glyphsmith {

namespace {

// Whether the file starts as a PNG picture does: the signature, then the header chunk.
bool StartsAsPng(const QString& path)
{
    static const QByteArray kStart("\x89PNG\r\n\x1A\n", 8);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(16);
    return head.size() == 16 && head.startsWith(kStart) && head.mid(12, 4) == "IHDR";
}

// At most this many problems of each sort are listed in the box; the log has them all.
constexpr std::size_t kListedProblems = 10;

} // namespace

QString PackStateText(PackState state)
{
    switch (state) {
    case PackState::WillReplace: return Tr("will replace");
    case PackState::NotMatched: return Tr("not matched");
    case PackState::KindCannotBeReplaced: return Tr("kind cannot be replaced");
    case PackState::NotPng: return Tr("not a PNG");
    }
    return QString();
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

QString PackBudget::Text() const
{
    QString text = Tr("New data: about %1 bytes; free: %2 bytes").arg(newBytes).arg(freeBytes);
    if (fitSaving)
        text += QLatin1Char('\n') + Tr("Reducing colors to fit saves up to %1 bytes").arg(*fitSaving);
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
    for (const PackRow& row : review.rows) {
        if (row.state != PackState::WillReplace)
            continue;
        const TfnImage& original = session.OriginalImages.at(static_cast<std::size_t>(row.picture));
        if (counted.contains({row.fileName, original.OrigOffset}))
            continue;
        counted.insert({row.fileName, original.OrigOffset});
        const std::int64_t bytes = QFileInfo(review.FilePath(row)).size();
        budget.newBytes += bytes;
        if (!budget.fitSaving)
            continue;
        try {
            session.GetImagePicture(row.picture); // measures the entry
            session.ForgetImagePicture(row.picture);
        } catch (const GlyphError&) {
            continue; // an entry that cannot be read is refused in its turn
        }
        *budget.fitSaving += std::max<std::int64_t>(0, bytes - original.Size);
    }
    return budget;
}

PackReview MatchPack(const EditSession& session, const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable())
        throw GlyphError(Tr("Cannot read the folder %1").arg(QDir::toNativeSeparators(folder)));
    QStringList files = QDir(folder).entryList(QDir::Files, QDir::NoSort);
    // A fixed order, the same on every system: letter case ignored, then letter case.
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });

    PackReview review{folder, {}};
    const PackFileNames names(session);
    for (const QString& file : files) {
        const std::vector<int> pictures = names.Pictures(file);
        if (pictures.empty()) {
            review.rows.push_back({file, -1, PackState::NotMatched});
            continue;
        }
        const bool picture = StartsAsPng(QDir(folder).filePath(file));
        for (const int i : pictures) {
            PackState state = PackState::WillReplace;
            if (!picture)
                state = PackState::NotPng;
            else if (KindRefusal(session.OriginalImages[static_cast<std::size_t>(i)].Kind))
                state = PackState::KindCannotBeReplaced;
            review.rows.push_back({file, i, state});
        }
    }
    return review;
}

QString PackReplaceSummary::Text(const EditSession& session) const
{
    const auto label = [&session](int picture) {
        const QString& name = session.OriginalImages.at(static_cast<std::size_t>(picture)).Name;
        const QString readable = session.ReadableName(name);
        return readable.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, readable);
    };
    QStringList lines;
    lines.append(
        stopped ? TrN("Stopped after %1 of %2 picture; %3 replaced.", "Stopped after %1 of %2 pictures; %3 replaced.",
                      planned)
                      .arg(done)
                      .arg(planned)
                      .arg(replaced)
                : TrN("Replaced %1 of %2 picture.", "Replaced %1 of %2 pictures.", planned).arg(replaced).arg(planned));
    const auto list = [&](const std::vector<PackProblem>& problems, const char* heading) {
        if (problems.empty())
            return;
        lines.append(Tr(heading).arg(problems.size()));
        for (std::size_t k = 0; k < problems.size() && k < kListedProblems; ++k)
            lines.append(QStringLiteral("%1 \u2192 %2: %3")
                             .arg(problems[k].fileName, label(problems[k].picture), problems[k].reason));
        if (problems.size() > kListedProblems)
            lines.append(Tr("...and %1 more; the log lists them all.").arg(problems.size() - kListedProblems));
    };
    list(refusals, TrNoop("Refused %1:"));
    list(toolFailures, TrNoop("The picture tools failed on %1 of them; those replacements went on:"));
    list(warnings, TrNoop("Warnings on %1 of them:"));
    return lines.join(QStringLiteral("\n\r"));
}

} // namespace glyphsmith
