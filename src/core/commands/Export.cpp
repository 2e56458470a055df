#include "Export.h"

#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/Host.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"
#include "../editing/EditSession.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace glyphsmith {

namespace {

// The PNG file of an entry of `kind`: a PNG stream as stored or with its colours fixed;
// every other kind as its decoded picture.
QByteArray EntryPng(TImageKind kind, Bytes stream, const PngPicture& decoded, bool fixColors)
{
    if (kind != TImageKind::ikPng)
        return decoded.Save();
    if (!fixColors)
        return QByteArray(reinterpret_cast<const char*>(stream.data()), static_cast<qsizetype>(stream.size()));
    return FixPngColors(PngPicture::Load(stream)).Save();
}

constexpr qsizetype kMaxFileNameBytes = 150;

// Characters no file name may hold somewhere: separators, and what Windows refuses.
bool Forbidden(char32_t c)
{
    return c == U'/' || c == U'\\' || c == U':' || c == U'*' || c == U'?' || c == U'"' || c == U'<' || c == U'>'
           || c == U'|' || !QChar::isPrint(c);
}

} // namespace

QByteArray ExportedPng(EditSession& session, int index, bool fixColors)
{
    const auto picture = session.GetImagePicture(index);
    const TfnImage& original = session.OriginalImages.at(static_cast<std::size_t>(index));
    // The stored stream, exactly as the firmware holds it (red and blue exchanged).
    Bytes stream;
    if (original.Kind == TImageKind::ikPng) {
        const std::int64_t start = std::int64_t(session.TableInfo.PicBase) + original.Offset + kEntryHeaderSize;
        stream = session.Firmware().subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(original.Size));
    }
    return EntryPng(original.Kind, stream, *picture, fixColors);
}

QByteArray ExportedCurrentPng(EditSession& session, int index, bool fixColors)
{
    if (!session.IsChanged(index))
        return ExportedPng(session, index, fixColors);
    const auto picture = session.GetNewImagePicture(index);
    const TfnImage& now = session.WorkingImages.at(static_cast<std::size_t>(index));
    Bytes stream;
    if (now.Kind == TImageKind::ikPng)
        stream = Bytes(reinterpret_cast<const std::uint8_t*>(now.NewData.constData()),
                       static_cast<std::size_t>(now.NewData.size()))
                     .subspan(kEntryHeaderSize, static_cast<std::size_t>(now.NewSize));
    return EntryPng(now.Kind, stream, *picture, fixColors);
}

void ExportImage(EditSession& session, int index, const QString& fileName, bool fixColors)
{
    SaveFileAtomically(fileName, ExportedPng(session, index, fixColors));
}

QString DefaultExportName(const EditSession& session, int index)
{
    const QString& name = session.OriginalImages.at(static_cast<std::size_t>(index)).Name;
    const QString readable = session.ReadableName(name);
    return readable.isEmpty() ? name : readable;
}

QString SafeFileName(const QString& text)
{
    QString safe;
    for (const char32_t c : text.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        if (safe.toUtf8().size() + character.toUtf8().size() > kMaxFileNameBytes)
            break;
        safe += Forbidden(c) ? QStringLiteral("_") : character;
    }
    // No run of dots ("..") and no dot first (a hidden file, or the folder above).
    for (qsizetype k = 0; k < safe.size(); ++k)
        if (safe[k] == QLatin1Char('.') && (k == 0 || (k + 1 < safe.size() && safe[k + 1] == QLatin1Char('.'))))
            safe[k] = QLatin1Char('_');
    // Windows drops dots and blanks at the end of a name.
    for (qsizetype k = safe.size() - 1; k >= 0 && (safe[k] == QLatin1Char('.') || safe[k] == QLatin1Char(' ')); --k)
        safe[k] = QLatin1Char('_');
    // Names of devices on Windows, also with anything after a dot.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\.|$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (safe.isEmpty() || device.match(safe).hasMatch())
        safe.prepend(QLatin1Char('_'));
    return safe;
}

QStringList PackFileNames(const EditSession& session, const std::vector<int>& pictures)
{
    QStringList names;
    QHash<QString, int> uses; // letter case aside: one file on a system that ignores it
    for (const int i : pictures) {
        names.append(SafeFileName(DefaultExportName(session, i)));
        ++uses[names.back().toCaseFolded()];
    }
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        QString& name = names[static_cast<qsizetype>(k)];
        if (uses.value(name.toCaseFolded()) > 1)
            name += QLatin1Char('_') + session.OriginalImages.at(static_cast<std::size_t>(pictures[k])).Name;
    }
    // Pictures of one id, or a name that is another's with an id appended: numbered.
    QHash<QString, int> taken;
    for (QString& name : names) {
        const QString base = name;
        for (int n = 2; taken.contains(name.toCaseFolded()); ++n)
            name = base + QLatin1Char('_') + QString::number(n);
        taken.insert(name.toCaseFolded(), 1);
        name += QStringLiteral(".png");
    }
    return names;
}

std::optional<PackExportResult> ExportPack(EditSession& session, const std::vector<int>& requested,
                                           const QString& folder, bool fixColors)
{
    Host& host = session.host();
    // A deleted picture's entry is the shared empty one: there is nothing of it to write.
    std::vector<int> pictures;
    for (const int i : requested)
        if (!session.IsChanged(i) || !session.WorkingImages.at(static_cast<std::size_t>(i)).Deleted)
            pictures.push_back(i);
    const QStringList names = PackFileNames(session, pictures);
    const QDir dir(folder);
    const auto existing = std::count_if(names.begin(), names.end(),
                                        [&dir](const QString& name) { return QFileInfo::exists(dir.filePath(name)); });
    if (existing > 0
        && !host.AskYesNo(Tr("Rewrite?"),
                          TrN("%1 of these files already exists in the folder. Rewrite it?",
                              "%1 of these files already exist in the folder. Rewrite them?", existing)
                              .arg(existing),
                          MessageIcon::Question, true))
        return std::nullopt;
    if (!QDir().mkpath(folder))
        throw GlyphError(Tr("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));

    PackExportResult result;
    result.deletedLeftOut = static_cast<int>(requested.size() - pictures.size());
    BusyScope busy(host);
    host.SetStatusText(0, Tr("Saving images..."));
    ProgressSteps progress(host);
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        const int i = pictures[k];
        const QString& name = names[static_cast<qsizetype>(k)];
        // Pictures decoded only for this are let go again: one at a time in memory.
        const bool decoded = session.OriginalImages.at(static_cast<std::size_t>(i)).Picture != nullptr;
        try {
            SaveFileAtomically(dir.filePath(name), ExportedCurrentPng(session, i, fixColors));
            ++result.written;
        } catch (const GlyphError& e) {
            result.failures.append(name + QStringLiteral(": ") + e.message());
        }
        if (!decoded)
            session.ForgetImagePicture(i);
        progress.Update(static_cast<qint64>(k) + 1, static_cast<qint64>(pictures.size()));
    }
    busy.End();
    if (!result.failures.isEmpty()) {
        constexpr qsizetype kListed = 10;
        const auto count = static_cast<qint64>(pictures.size());
        QStringList lines{TrN("%1 of %2 image could not be saved:", "%1 of %2 images could not be saved:", count)
                              .arg(result.failures.size())
                              .arg(count)};
        lines += result.failures.mid(0, kListed);
        if (result.failures.size() > kListed)
            lines.append(Tr("...and %1 more; the log lists them all.").arg(result.failures.size() - kListed));
        for (const QString& failure : result.failures)
            host.Log(failure);
        host.ShowMessage(Tr("Save all images"), lines.join(QStringLiteral("\n\r")), MessageIcon::Warning);
    }
    return result;
}

} // namespace glyphsmith
