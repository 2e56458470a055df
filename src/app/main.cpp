// Glyphsmith, the desktop program. Takes no arguments, or files to open at start, in the
// order given: a firmware, a project, a patch for the firmware named before it.
#include "Application.h"
#include "MainWindow.h"
#include "core/base/ProgramFiles.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>

namespace {

// The options of the window; --help and --version print them and end the program.
struct WindowOptions {
    QCommandLineParser parser;
    QCommandLineOption useNames{QStringLiteral("use-names"), QStringLiteral("Start with \"Use names\" checked.")};
    QCommandLineOption names{QStringLiteral("names"),
                             QStringLiteral("Read readable names from this names file, and start with \"Use names\" "
                                            "checked. The file is remembered for the next runs."),
                             QStringLiteral("FILE")};

    WindowOptions()
    {
        parser.setApplicationDescription(
            QStringLiteral("Changes the system pictures of DB2020-platform phone firmware."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(useNames);
        parser.addOption(names);
        parser.addPositionalArgument(
            QStringLiteral("files"),
            QStringLiteral("Files to open at start, in the order given: a firmware file, a project (.imt), a patch "
                           "(.vkp) for the firmware named before it."),
            QStringLiteral("[FILE...]"));
    }
};

// --help and --version answered before the window's toolkit starts: they need no display.
void AnswerHelpAndVersion(int& argc, char** argv)
{
    const QCoreApplication probe(argc, argv);
    glyphsmith::SetProgramIdentity();
    WindowOptions options;
    // Qt's own options (-platform, -style) are not known here: only these two are looked for.
    options.parser.parse(QCoreApplication::arguments());
    if (options.parser.isSet(QStringLiteral("help")))
        options.parser.showHelp();
    if (options.parser.isSet(QStringLiteral("version")))
        options.parser.showVersion();
}

} // namespace

int main(int argc, char** argv)
{
    using namespace glyphsmith::gui;
    AnswerHelpAndVersion(argc, argv);
    GlyphsmithApplication app(argc, argv);

    WindowOptions options;
    options.parser.process(app);

    TfmMain window;
    app.SetErrorHandler([&window](const QString& message) { window.ShowError(message); });
    if (options.parser.isSet(options.names))
        window.ChooseNamesFile(QFileInfo(options.parser.value(options.names)).absoluteFilePath());
    if (options.parser.isSet(options.useNames))
        window.SetUseNames(true);
    window.show();
    if (const QStringList files = options.parser.positionalArguments(); !files.isEmpty())
        QTimer::singleShot(0, &window, [&window, files] { window.OpenFiles(files); });
    return app.exec();
}
