// Glyphsmith, the desktop program. Takes no arguments, or files to open at start, in the
// order given: a firmware, a project, a patch for the firmware named before it.
#include "Application.h"
#include "MainWindow.h"

#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char** argv)
{
    using namespace glyphsmith::gui;
    GlyphsmithApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Changes the system pictures of DB2020-platform phone firmware."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption useNames(QStringLiteral("use-names"), QStringLiteral("Start with \"Use names\" checked."));
    parser.addOption(useNames);
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QStringLiteral("Files to open at start, in the order given: a firmware file, a project (.imt), a patch "
                       "(.vkp) for the firmware named before it."),
        QStringLiteral("[FILE...]"));
    parser.process(app);

    TfmMain window;
    app.SetErrorHandler([&window](const QString& message) { window.ShowError(message); });
    if (parser.isSet(useNames))
        window.SetUseNames(true);
    window.show();
    if (const QStringList files = parser.positionalArguments(); !files.isEmpty())
        QTimer::singleShot(0, &window, [&window, files] { window.OpenFiles(files); });
    return app.exec();
}
