// "Reduce colors to fit" on single replacements, as the replace command fits a file to the
// bytes the space leaves it: the search on the quality against the ladder of quality ranges
// it replaced (FitLadder.h), on the same pictures and targets in the same run. What a user
// gains is the time a fit takes and how the picture looks after it: both are printed, the
// time as the ratio the target is set for, the loss of each (PictureLoss, on the pictures
// both fitted) beside it. The pictures: the PngSuite's colour pictures, the demo's art and
// photographs scaled to a phone's wallpaper, each given two thirds of its lossless entry.

#include "BenchSupport.h"
#include "FitLadder.h"

#include "core/base/FileBytes.h"
#include "core/codec/Replacement.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>

namespace glyphsmith::bench {

namespace {

constexpr int kPhotos = 5;

// A picture to fit: its file made ready without fitting, the source fitting starts from, and
// the bytes it is to fit into.
struct FitCase {
    QString file;
    QByteArray prepared;
    QByteArray source;
    std::int64_t target = 0;
};

struct FitInput {
    QTemporaryDir dir;
    std::vector<FitCase> cases;
    PictureToolPaths tools = PictureToolPaths::Find(QString());

    FitInput()
    {
        if (tools.pngquant.isEmpty())
            throw std::runtime_error("pngquant is not installed");
        QStringList files;
        const QDir suite(QStringLiteral(PNGSUITE_DIR));
        for (const QString& name : suite.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
            if (!name.startsWith(QLatin1Char('x')) // the suite's broken files
                && (name.mid(4, 2) == QLatin1String("2c") || name.mid(4, 2) == QLatin1String("3p")
                    || name.mid(4, 2) == QLatin1String("6a")))
                files.append(suite.filePath(name));
        int art = 0;
        for (const demo::DemoPicture& p : Demo().pictures) {
            if (p.kind != TImageKind::ikPng || p.sharesEntryWith >= 0 || art == 30)
                continue;
            files.append(WriteBenchFile(QStringLiteral("fit-art-%1.png").arg(art++),
                                        demo::DrawDemoPicture(p.artSeed, p.width, p.height, false).Save()));
        }
        QStringList photos;
        for (QDirIterator it(QStringLiteral("/usr/share/backgrounds"),
                             {QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            photos.append(it.next());
        photos.sort();
        for (int k = 0; k < kPhotos && k < photos.size(); ++k) {
            const QImage scaled = QImage(photos[k])
                                      .scaled(176, 220, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                                      .copy(0, 0, 176, 220);
            const QString path = dir.filePath(QStringLiteral("photo-%1.png").arg(k));
            if (!scaled.isNull() && scaled.save(path, "PNG"))
                files.append(path);
        }
        for (const QString& file : files) {
            const ReplacementRequest request{file, TImageKind::ikPng, TImageKind::ikPng, true, tools, {}, {}};
            const PreparedReplacement plain = PrepareReplacement(request);
            if (plain.failure || plain.refusal)
                continue;
            ToolReport report;
            PictureTools run(tools, report);
            TempPngFolder temp;
            const std::optional<QByteArray> source = FitSource(request, ReadFileBytes(file), run, temp);
            if (source)
                cases.push_back({file, plain.bytes, *source, plain.bytes.size() * 2 / 3});
        }
    }
};

// What fitting every case reached: how many it fitted and the loss of each fitted one.
struct Reached {
    std::vector<std::optional<double>> loss;
    int fitted() const
    {
        return int(std::count_if(loss.begin(), loss.end(), [](const auto& l) { return l.has_value(); }));
    }
};

template <class Fit>
Reached FitAll(const FitInput& input, Fit&& fit)
{
    Reached reached;
    for (const FitCase& c : input.cases) {
        ToolReport report;
        PictureTools tools(input.tools, report);
        TempPngFolder temp;
        const FitOutcome outcome = fit(FitRequest{TImageKind::ikPng, std::nullopt, c.target, kDefaultMinFitQuality},
                                       c.prepared, c.source, tools, report, temp);
        reached.loss.push_back(outcome.fit && !outcome.fellShort ? std::optional<double>(outcome.fit->Loss())
                                                                 : std::nullopt);
    }
    return reached;
}

void BM_FitSingle(benchmark::State& state)
{
    const auto* input = Prepared<FitInput>(state);
    if (!input)
        return;
    RatioReport report;
    Reached search, ladder;
    for (auto _ : state) {
        const double seconds = report.Measure(
            [&] {
                search = FitAll(*input, [](const FitRequest& f, const QByteArray& p, const QByteArray& s,
                                           PictureTools& t, const ToolReport& r,
                                           TempPngFolder& temp) { return FitToSize(f, p, s, true, t, r, temp); });
            },
            [&] {
                ladder = FitAll(*input, [](const FitRequest& f, const QByteArray& p, const QByteArray& s,
                                           PictureTools& t, const ToolReport& r,
                                           TempPngFolder& temp) { return LadderFit(f, p, s, true, t, r, temp); });
            });
        state.SetIterationTime(seconds);
    }
    // The loss over the pictures both fitted.
    double searchLoss = 0, ladderLoss = 0;
    int both = 0;
    for (std::size_t k = 0; k < input->cases.size(); ++k)
        if (search.loss[k] && ladder.loss[k]) {
            searchLoss += *search.loss[k];
            ladderLoss += *ladder.loss[k];
            ++both;
        }
    state.counters["pictures"] = double(input->cases.size());
    state.counters["fitted"] = search.fitted();
    state.counters["fitted_ladder"] = ladder.fitted();
    state.counters["mean_loss"] = both > 0 ? searchLoss / both : 0;
    state.counters["mean_loss_ladder"] = both > 0 ? ladderLoss / both : 0;
    report.Publish(state, 0.5);
}
BENCHMARK(BM_FitSingle)
    ->Name("FitSingle/two_thirds_of_the_entry/search_vs_ladder/target_ratio_0.5")
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace

} // namespace glyphsmith::bench
