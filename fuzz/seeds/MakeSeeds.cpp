// Writes the starting corpus of every fuzz target into OUTDIR/<target>/: small demo
// firmware in both containers, names files, a project of real edits and their patch (to
// open and to port), the manifest of a pack, the PngSuite pictures as replacements and a
// few edit sequences.
#include "core/base/FileBytes.h"
#include "core/codec/Inflate.h"
#include "core/commands/IconPack.h"
#include "core/commands/PackManifest.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/ProjectCommands.h"
#include "core/commands/ReplaceCommand.h"
#include "demo/DemoFirmware.h"
#include "harness/FuzzSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <numeric>

using namespace glyphsmith;

namespace {

void Seed(const QDir& out, const QString& target, const QString& name, const QByteArray& bytes)
{
    out.mkpath(target);
    SaveFileAtomically(out.filePath(target + QLatin1Char('/') + name), bytes);
}

QByteArray WithLength16(const QByteArray& part)
{
    QByteArray a(2, '\0');
    a[0] = static_cast<char>(part.size() & 0xFF);
    a[1] = static_cast<char>((part.size() >> 8) & 0xFF);
    return a + part;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: glyphsmith_fuzz_seeds OUTDIR PNGSUITE_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QDir pngsuite(QString::fromLocal8Bit(argv[2]));

    for (std::uint64_t seed : {1, 2, 3}) {
        const demo::DemoFirmware fw
            = demo::BuildDemoFirmware({.pictureCount = 6 + int(seed) * 3, .firmwareSize = 0, .seed = seed});
        const QString n = QString::number(seed);
        Seed(out, QStringLiteral("firmware"), QStringLiteral("raw") + n, QByteArray(1, '\0') + fw.raw);
        Seed(out, QStringLiteral("firmware"), QStringLiteral("mbn") + n,
             QByteArray(1, '\1') + demo::WrapInBabe(fw.raw, 0x44140000, 1024 * static_cast<std::int64_t>(seed)));
        Seed(out, QStringLiteral("names"), QStringLiteral("names") + n, WithLength16(fw.namesXml) + fw.raw);
    }

    // A project of real edits on the fuzzers' own demo session.
    fuzz::DemoSession& d = fuzz::Demo();
    d.session.DeleteImages({{0, 0}, {1, 3}}, 2);
    d.session.Options.FixColors = false;
    const QString picture = d.Scratch("seed.png");
    SaveFileAtomically(picture, PngPicture::Blank(kColorTypeRgba, 5, 3).Save());
    for (int i = 0; i < d.session.ImageCount(); ++i)
        if (d.session.OriginalImages()[static_cast<std::size_t>(i)].Kind == TImageKind::ikPng) {
            ReplaceImage(d.session, i, picture);
            break;
        }
    SaveProject(d.session, d.Scratch("seed.imt"));
    QFile project(d.Scratch("seed.imt"));
    project.open(QIODevice::ReadOnly);
    const QByteArray imt = project.readAll();
    Seed(out, QStringLiteral("project"), QStringLiteral("edits.imt"), QByteArray(1, 'Z') + imt);
    Seed(out, QStringLiteral("project"), QStringLiteral("edits.items"),
         QByteArray(1, 'I')
             + InflateAt(Bytes(reinterpret_cast<const std::uint8_t*>(imt.constData()), std::size_t(imt.size())), 0,
                         imt.size(), 1 << 24)
                   .bytes);

    // The patch of the same edits, and a patch of every construct a VKP file may hold.
    d.host.saveFile = d.Scratch("seed.vkp");
    QFile patch(MakeVkpPatch(d.session).vkpFile);
    patch.open(QIODevice::ReadOnly);
    const QByteArray vkp = patch.readAll();
    Seed(out, QStringLiteral("vkp"), QStringLiteral("edits.vkp"), vkp);
    Seed(out, QStringLiteral("port"), QStringLiteral("edits.vkp"), vkp);

    // The manifest of a pack of every picture.
    std::vector<int> all(static_cast<std::size_t>(d.session.ImageCount()));
    std::iota(all.begin(), all.end(), 0);
    ExportPack(d.session, all, d.Scratch("pack"), true);
    QFile manifest(QDir(d.Scratch("pack")).filePath(QLatin1String(kPackManifestName)));
    manifest.open(QIODevice::ReadOnly);
    Seed(out, QStringLiteral("manifest"), QStringLiteral("pack.json"), manifest.readAll());
    Seed(out, QStringLiteral("vkp"), QStringLiteral("constructs.vkp"),
         "; comment\r\n// comment\r\n# comment\r\n/* one\r\ntwo */\r\n#pragma enable old_equal_ff\r\n"
         "+44140000\r\n00000400: 0x1234\r\n#pragma disable old_equal_ff\r\n-10\r\n44140410: 00 01\\\r\n 02\r\n+0\r\n");

    int options = 0;
    for (const QFileInfo& png : pngsuite.entryInfoList({QStringLiteral("*.png")}, QDir::Files)) {
        QFile file(png.filePath());
        file.open(QIODevice::ReadOnly);
        Seed(out, QStringLiteral("replace"), png.fileName(),
             QByteArray(1, static_cast<char>(options++ % 4)) + file.readAll());
    }

    // Operation, picture, then the operation's own bytes.
    // Operation 4 with a second byte of 1 undoes a step, of 2 redoes one.
    const char* sequences[] = {"0001010510200700", "0003000502040900", "0102080833000000", "050720200104000001",
                               "000100030401010520200704020401040200090401"};
    int k = 0;
    for (const char* s : sequences)
        Seed(out, QStringLiteral("patch"), QStringLiteral("edits%1").arg(++k), QByteArray::fromHex(s));
    return 0;
}
