// A Qt plugin that looks into a running desktop program from outside: Qt loads it into
// the installed program when QT_QPA_GENERIC_PLUGINS names "glyphsmithprobe" and
// QT_PLUGIN_PATH leads here. Once the main window shows, it writes what the window shows
// into the file GLYPHSMITH_PROBE names, then closes the window as a user would:
//   caption: every caption of a button, check box, label and group
//   skins: the skin list; skin: the skin chosen; sheet: whether a skin's sheet is shown
//   languages: the language list; language: the language chosen
// The program itself is not changed for it: scripts/check-install.sh runs the installed
// program as it was installed.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGenericPlugin>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

namespace {

QString Items(const QComboBox* box)
{
    QStringList items;
    for (int k = 0; k < box->count(); ++k)
        items.append(box->itemText(k));
    return items.join(QLatin1Char('|'));
}

QString Report(const QMainWindow* window)
{
    QString text;
    const auto line = [&text](const char* key, const QString& value) {
        text += QLatin1String(key) + QStringLiteral(": ") + value + QLatin1Char('\n');
    };
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
        line("caption", button->text());
    for (const QLabel* label : window->findChildren<QLabel*>())
        line("caption", label->text());
    for (const QGroupBox* group : window->findChildren<QGroupBox*>())
        line("caption", group->title());
    if (const auto* skins = window->findChild<QComboBox*>(QStringLiteral("cbSkins"))) {
        line("skins", Items(skins));
        line("skin", skins->currentText());
    }
    if (const auto* languages = window->findChild<QComboBox*>(QStringLiteral("cbLanguage"))) {
        line("languages", Items(languages));
        line("language", languages->currentText());
    }
    line("sheet", window->styleSheet().isEmpty() ? QStringLiteral("none") : QStringLiteral("shown"));
    return text;
}

void LookWhenShown()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QMainWindow*>(widget); window && window->isVisible()) {
            QFile out(qEnvironmentVariable("GLYPHSMITH_PROBE"));
            if (out.open(QIODevice::WriteOnly))
                out.write(Report(window).toUtf8());
            window->close();
            return;
        }
    QTimer::singleShot(100, LookWhenShown);
}

} // namespace

class WindowProbe : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "WindowProbe.json")
public:
    QObject* create(const QString&, const QString&) override
    {
        // Created while the application starts; the window exists once its loop runs.
        QTimer::singleShot(0, LookWhenShown);
        return new QObject;
    }
};

#include "WindowProbe.moc"
