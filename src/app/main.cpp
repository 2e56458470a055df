// Glyphsmith, the desktop program. Takes no arguments, or a file to open at start: a
// firmware, or a project.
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
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("A firmware file, or a project (.imt), to open at start."),
                                 QStringLiteral("[FILE]"));
    parser.process(app);
    if (parser.positionalArguments().size() > 1)
        parser.showHelp(2);

    TfmMain window;
    app.SetErrorHandler([&window](const QString& message) { window.ShowError(message); });
    if (parser.isSet(useNames))
        window.SetUseNames(true);
    window.show();
    if (!parser.positionalArguments().isEmpty()) {
        const QString file = parser.positionalArguments().constFirst();
        QTimer::singleShot(0, &window, [&window, file] { window.OpenFile(file); });
    }
    return app.exec();
}
