// What "Reduce colors to fit" is worth: how many of a fixed set of replacement pictures place
// into the large demo firmware, fitting on (the default lowest quality) against off. The set
// is real artwork: icons of the Adwaita icon theme scaled to the sizes of 100 pictures, and
// the wallpapers of ukui-wallpapers scaled to the 20 largest (both Debian packages that
// scripts/setup.sh installs). Each run replaces them all from a folder with the colour fix
// and the optimisers, drops what does not place, and makes the patch, which is verified
// before it is written: a picture counts only when it is in a verified patch.

#include "BenchSupport.h"

#include "core/commands/IconPack.h"
#include "core/commands/PackFileNames.h"
#include "core/commands/PatchCommands.h"
#include "core/editing/EditSession.h"
#include "core/editing/SpaceCheck.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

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

// How many pictures of the set a verified patch places, with fitting on or off.
int Placed(const ValueInput& input, bool fit)
{
    NullHost host;
    auto session = std::make_unique<EditSession>(host);
    session->Options.FixColors = true;
    session->Options.FitColors = fit;
    session->OpenFirmware(RawFilePath());
    ReplaceFromPack(*session, MatchPack(*session, input.pack));
    // What does not place is given back its original, the first first, until the rest places.
    for (SpaceVerdict verdict = CheckSpace(*session); !verdict.Places(); verdict = CheckSpace(*session))
        session->RestoreOriginal(verdict.unplaced.front().picture);
    int placed = 0;
    for (const int i : input.pictures)
        placed += session->IsChanged(i) ? 1 : 0;
    if (placed == 0)
        return 0;
    const PatchMade patch = MakeVkpPatch(
        *session,
        {QStringLiteral("R1A"), input.dir.filePath(fit ? QStringLiteral("on.vkp") : QStringLiteral("off.vkp")), true});
    if (patch.vkpFile.isEmpty())
        throw std::runtime_error("the patch was not verified: " + Said(patch));
    return placed;
}

void BM_FitValue(benchmark::State& state)
{
    const auto* input = Prepared<ValueInput>(state);
    if (!input)
        return;
    int off = 0;
    int on = 0;
    for (auto _ : state) {
        try {
            off = Placed(*input, false);
            on = Placed(*input, true);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    constexpr double kTarget = 1.4;
    const double ratio = off > 0 ? double(on) / off : 0;
    state.counters["pictures"] = double(input->pictures.size());
    state.counters["placed_off"] = off;
    state.counters["placed_on"] = on;
    state.counters["ratio"] = ratio;
    state.counters["target"] = kTarget;
    char label[64];
    std::snprintf(label, sizeof label, "placed ratio target >= %.1f: %s", kTarget, ratio >= kTarget ? "met" : "MISSED");
    state.SetLabel(label);
}
BENCHMARK(BM_FitValue)
    ->Name("FitValue/100_icons_20_photos_placed/fitting_on_vs_off/target_ratio_1.4")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace

} // namespace glyphsmith::bench
