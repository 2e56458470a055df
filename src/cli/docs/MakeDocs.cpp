// Writes the manual pages and the bash completion of the installed programs, made from
// the command line's command table:
//   glyphsmith-make-docs OUTDIR DATADIR
// DATADIR is the installed data folder the pages name.
#include "Manuals.h"

#include <QDir>
#include <QSaveFile>
#include <cstdio>

namespace {

bool Write(const QDir& folder, const QString& name, const QString& text)
{
    QSaveFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTDIR DATADIR\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString dataFolder = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(folder.path()))
        return 1;
    using namespace glyphsmith::cli;
    const bool ok = Write(folder, QStringLiteral("glyphsmith-cli.1"), CliManualPage(dataFolder))
                    && Write(folder, QStringLiteral("glyphsmith.1"), WindowManualPage(dataFolder))
                    && Write(folder, QStringLiteral("glyphsmith-cli"), BashCompletion());
    return ok ? 0 : 1;
}
