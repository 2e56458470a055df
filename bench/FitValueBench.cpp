// What "Reduce colors to fit" is worth over a whole set: how many of a fixed set of
// replacement pictures place into the large demo firmware with fitting, which searches each
// picture's quality and chooses what to reduce for the least loss over the set, against the
// ladder of quality ranges and the largest-first batch it replaced (FitLadder.h), on the same
// set in the same run. The set is real artwork: icons of the Adwaita icon theme scaled to the
// sizes of 100 pictures, and the wallpapers of ukui-wallpapers scaled to the 20 largest (both
// Debian packages that scripts/setup.sh installs). Each run replaces them all from a folder
// with the colour fix and the optimisers at the default lowest quality; the batch leaves out
// what does not place, and the patch is made and verified before it is written: a picture
// counts only when it is in a verified patch. Printed beside the counts: the mean and the
// worst loss of the pictures each reduced (PictureLoss of what their entries show against
// their files), and the time of each batch.

#include "BenchSupport.h"

#include "FitLadder.h"
#include "core/base/FileBytes.h"
#include "core/codec/EntryDecoder.h"
#include "core/codec/Fitting.h"
#include "core/commands/IconPack.h"
#include "core/commands/PackFileNames.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/ReplaceCommand.h"
#include "core/editing/EditSession.h"
#include "core/editing/SpaceCheck.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <future>
#include <numeric>

namespace glyphsmith::bench {

namespace {

constexpr int kIcons = 100;
constexpr int kPhotos = 20;

QStringList Files(const QString& folder, const QStringList& patterns)
{
    QStringList found;
    for (QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        found.append(it.next());
    found.sort();
    return found;
}

std::unique_ptr<EditSession> Opened(NullHost& host)
{
    auto session = std::make_unique<EditSession>(host);
    session->Options.FixColors = true;
    session->OpenFirmware(RawFilePath());
    return session;
}

// The pictures of the set, and the pack that replaces them.
struct ValueInput {
    QTemporaryDir dir;
    QString pack = dir.filePath(QStringLiteral("pack"));
    std::vector<int> pictures;

    ValueInput()
    {
        // Icons of 48 pixels and more, and the wallpapers.
        QStringList icons;
        for (const QString& icon : Files(QStringLiteral("/usr/share/icons/Adwaita"), {QStringLiteral("*.png")}))
            if (!icon.contains(QLatin1String("/16x16/")) && !icon.contains(QLatin1String("/24x24/"))
                && !icon.contains(QLatin1String("/32x32/")) && !icon.contains(QLatin1String("symbolic")))
                icons.append(icon);
        const QStringList photos
            = Files(QStringLiteral("/usr/share/backgrounds"), {QStringLiteral("*.jpg"), QStringLiteral("*.png")});
        if (icons.size() < kIcons || photos.isEmpty())
            throw std::runtime_error("the icon theme or the wallpapers are not installed (scripts/setup.sh)");

        // Pictures that can be replaced, each with an entry of its own.
        const auto& all = Demo().pictures;
        std::vector<bool> shared(all.size(), false);
        for (const demo::DemoPicture& p : all)
            if (p.sharesEntryWith >= 0)
                shared[static_cast<std::size_t>(p.sharesEntryWith)] = true;
        std::vector<int> alone;
        for (std::size_t i = 0; i < all.size(); ++i)
            if ((all[i].kind == TImageKind::ikPng || all[i].kind == TImageKind::ikPacked) && all[i].sharesEntryWith < 0
                && !shared[i] && all[i].width >= 8 && all[i].height >= 8)
                alone.push_back(static_cast<int>(i));
        std::vector<int> byArea = alone;
        std::stable_sort(byArea.begin(), byArea.end(), [&all](int a, int b) {
            return all[std::size_t(a)].width * all[std::size_t(a)].height
                   > all[std::size_t(b)].width * all[std::size_t(b)].height;
        });
        byArea.resize(kPhotos);
        for (const int i : alone)
            if (std::find(byArea.begin(), byArea.end(), i) == byArea.end()
                && static_cast<int>(pictures.size()) < kIcons)
                pictures.push_back(i);

        NullHost host;
        const auto session = Opened(host);
        const PackFileNames names(*session);
        QDir().mkpath(pack);
        const auto write = [&](int picture, const QString& source) {
            const demo::DemoPicture& p = all[std::size_t(picture)];
            const QImage scaled
                = QImage(source)
                      .scaled(p.width, p.height, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                      .copy(0, 0, p.width, p.height)
                      .convertToFormat(QImage::Format_ARGB32);
            if (scaled.isNull() || !scaled.save(QDir(pack).filePath(names.FileName(picture)), "PNG"))
                throw std::runtime_error("cannot scale " + source.toStdString());
        };
        const qsizetype step = icons.size() / kIcons;
        for (std::size_t k = 0; k < pictures.size(); ++k)
            write(pictures[k], icons[static_cast<qsizetype>(k) * step]);
        for (std::size_t k = 0; k < byArea.size(); ++k) {
            write(byArea[k], photos[static_cast<qsizetype>(k) % photos.size()]);
            pictures.push_back(byArea[k]);
        }
    }
};

// What a batch reached: the pictures placed in a verified patch, the loss of each one
// reduced, and the seconds the batch took.
struct Reached {
    int placed = 0;
    QStringList placedFiles;
    std::vector<double> losses;
    std::vector<double> pixels; // of each picture reduced
    double placedPixels = 0;    // of every picture placed
    double seconds = 0;

    double MeanLoss() const
    {
        return losses.empty() ? 0 : std::accumulate(losses.begin(), losses.end(), 0.0) / double(losses.size());
    }
    double WorstLoss() const { return losses.empty() ? 0 : *std::max_element(losses.begin(), losses.end()); }
    // The loss of every picture placed (none where it was not reduced), weighted by its
    // pixels: what the fitting minimises, for a pixel of the set.
    double WeightedLoss() const
    {
        return placedPixels > 0 ? std::inner_product(losses.begin(), losses.end(), pixels.begin(), 0.0) / placedPixels
                                : 0;
    }
};

// Replaces the pictures of the folder `pack`, fitting them as `fit` does (the batch's own
// fitting, or the ladder's), leaves out what does not place and makes the patch.
template <class Fit>
Reached Run(const ValueInput& input, const QString& pack, const QString& name, Fit&& fit)
{
    NullHost host;
    auto session = std::make_unique<EditSession>(host);
    session->Options.FixColors = true;
    session->OpenFirmware(RawFilePath());
    const PackReview review = MatchPack(*session, pack);
    Reached reached;
    reached.seconds = Seconds([&] { fit(*session, review); });
    // What the batch left unplaced, if anything, is given back its original, the first first.
    for (SpaceVerdict verdict = CheckSpace(*session); !verdict.Places(); verdict = CheckSpace(*session))
        session->RestoreOriginal(verdict.unplaced.front().picture);
    for (const PackRow& row : review.rows) {
        if (row.state != PackState::WillReplace || !session->IsChanged(row.picture))
            continue;
        ++reached.placed;
        reached.placedFiles.append(review.FilePath(row));
        reached.placedPixels += double(session->WorkingImages()[std::size_t(row.picture)].Width)
                                * session->WorkingImages()[std::size_t(row.picture)].Height;
        if (!session->WorkingImages()[std::size_t(row.picture)].Fit)
            continue;
        const QByteArray file = ReadFileBytes(review.FilePath(row));
        // An entry decodes to the colours it shows, the file's.
        const PngPicture given = PngPicture::Load(AsBytes(file), PngPicture::Transparency::Keep);
        reached.losses.push_back(PictureLoss(given, *session->GetNewImagePicture(row.picture)));
        reached.pixels.push_back(double(given.Width()) * given.Height());
    }
    if (reached.placed == 0)
        return reached;
    const PatchMade patch
        = MakeVkpPatch(*session, {QStringLiteral("R1A"), input.dir.filePath(name + QStringLiteral(".vkp")), true});
    if (patch.vkpFile.isEmpty())
        throw std::runtime_error("the patch was not verified: " + Said(patch));
    return reached;
}

void FittedBatch(EditSession& session, const PackReview& review)
{
    session.Options.FitColors = true;
    ReplaceFromPack(session, review);
}

void UnfittedBatch(EditSession& session, const PackReview& review)
{
    session.Options.FitColors = false;
    ReplaceFromPack(session, review);
}

// The batch of before: a file larger than any entry takes was fitted to that as it was
// prepared; the others were taken as they are, and the ladder then reduced the largest first
// before what does not place is left out.
void LadderBatch(EditSession& session, const PackReview& review)
{
    const PreparationOptions ladder{true, kDefaultMinFitQuality, PictureToolPaths::Find(QString()), nullptr};
    // Those files fitted first, on worker threads as the batch prepared them, into a copy of
    // the folder.
    const QString fitted = QDir(review.folder).filePath(QStringLiteral("../ladder-pack"));
    QDir(fitted).removeRecursively();
    QDir().mkpath(fitted);
    std::vector<std::pair<QString, std::future<PreparedReplacement>>> tooBig;
    for (const PackRow& row : review.rows) {
        const QString file = review.FilePath(row);
        const QString copy = QDir(fitted).filePath(row.fileName);
        if (row.state != PackState::WillReplace || QFile::exists(copy))
            continue;
        QFile::copy(file, copy);
        if (QFileInfo(file).size() > session.MostDataAnyEntryTakes())
            tooBig.emplace_back(copy, std::async(std::launch::async, PrepareWithLadder,
                                                 ReplacementRequestFor(session, row.picture, file, ladder)));
    }
    for (auto& [copy, preparing] : tooBig)
        if (const PreparedReplacement prepared = preparing.get(); prepared.fit)
            // In the file's own colours: the batch fixes them as it takes it.
            SaveFileAtomically(
                copy, FixPngColors(PngPicture::Load(AsBytes(prepared.bytes), PngPicture::Transparency::Keep)).Save());

    session.Options.FitColors = false;
    const PackReview taken = MatchPack(session, fitted);
    PackBatch batch(session);
    batch.Replace(taken);
    std::vector<int> pictures;
    QStringList files;
    for (const PackRow& row : taken.rows)
        if (row.state == PackState::WillReplace) {
            pictures.push_back(row.picture);
            files.append(taken.FilePath(row));
        }
    LadderReduceUntilPlaced(session, pictures, files, ladder);
    batch.Finish(kListedProblems);
}

// Each publishes the placed count and the mean and the worst loss, with `suffix`.
void Publish(benchmark::State& state, const Reached& r, const std::string& suffix)
{
    state.counters["placed" + suffix] = r.placed;
    state.counters["reduced" + suffix] = double(r.losses.size());
    state.counters["mean_loss" + suffix] = r.MeanLoss();
    state.counters["worst_loss" + suffix] = r.WorstLoss();
    state.counters["weighted_loss" + suffix] = r.WeightedLoss();
}

void BM_FitValue(benchmark::State& state)
{
    const auto* input = Prepared<ValueInput>(state);
    if (!input)
        return;
    RatioReport report;
    Reached fitted, ladder, alike, unfitted;
    for (auto _ : state) {
        try {
            unfitted = Run(*input, input->pack, QStringLiteral("unfitted"), UnfittedBatch);
            fitted = Run(*input, input->pack, QStringLiteral("fitted"), FittedBatch);
            ladder = Run(*input, input->pack, QStringLiteral("ladder"), LadderBatch);
            // The loss on the same pictures: fitting the ones the ladder placed, and no others.
            const QString same = input->dir.filePath(QStringLiteral("ladder-placed"));
            QDir(same).removeRecursively();
            QDir().mkpath(same);
            for (const QString& file : ladder.placedFiles)
                QFile::copy(file, QDir(same).filePath(QFileInfo(file).fileName()));
            alike = Run(*input, same, QStringLiteral("alike"), FittedBatch);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        report.Add(fitted.seconds, ladder.seconds);
        state.SetIterationTime(fitted.seconds);
    }
    state.counters["pictures"] = double(input->pictures.size());
    state.counters["placed_without_fitting"] = unfitted.placed;
    Publish(state, fitted, "");
    Publish(state, ladder, "_ladder");
    Publish(state, alike, "_on_the_ladders");
    constexpr double kTarget = 0.5;
    report.Publish(state, kTarget);
    const bool met = fitted.placed >= ladder.placed && alike.placed == ladder.placed
                     && alike.MeanLoss() < ladder.MeanLoss() && alike.WorstLoss() < ladder.WorstLoss()
                     && fitted.seconds <= kTarget * ladder.seconds;
    state.SetLabel(std::string("placed at least the ladder's; on its pictures mean and worst loss below its; time "
                               "ratio <= 0.5: ")
                   + (met ? "met" : "MISSED"));
}
BENCHMARK(BM_FitValue)
    ->Name("FitValue/100_icons_20_photos/fitted_vs_ladder/target_time_ratio_0.5")
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace

} // namespace glyphsmith::bench
