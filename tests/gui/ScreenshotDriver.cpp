// Drives the real main window through a typical run on the demo firmware and writes
// screenshots of it: normal and expert mode, after a deletion and a replacement, at the
// window's default size and at its minimum size, and the about and wait windows. The
// files: normal, expert, replaced, deleted, edited, minimum, minimum-expert, fmAbout and
// fmWait (.png). Then every skin (skin-NAME, and skin-BlueGauze-hue180 with the colours
// turned half round) and every language but English (language-CODE, language-CODE-expert,
// fmAbout-CODE, fmWait-CODE), at the default size. The window's settings live in a
// temporary folder meanwhile: the user's own stay untouched.
//
//   glyphsmith-screenshots DEMO_FOLDER OUT_FOLDER
//
// DEMO_FOLDER holds demo_MAIN.raw and IconsHash.xml (glyphsmith-cli make-demo).

#include "ScriptedDialogs.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "core/Translation.h"
#include "demo/DemoFirmware.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QSettings>
#include <QSlider>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace glyphsmith;
using namespace glyphsmith::gui;

namespace {

void Settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(30);
    }
}

bool Shot(TfmMain& window, const QDir& out, const QString& name)
{
    Settle();
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

int RowOf(const QListView& list, const QString& name)
{
    const auto* model = static_cast<const QStringListModel*>(list.model());
    return static_cast<int>(model->stringList().indexOf(name));
}

// Picks an item of a combo box as a person does.
void Choose(TfmMain& window, const char* combo, int index)
{
    auto* box = window.findChild<QComboBox*>(QLatin1String(combo));
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

bool ShotWindow(TfmMain& window, const char* name, const QDir& out, const QString& file)
{
    auto* w = window.findChild<QWidget*>(QLatin1String(name));
    w->show();
    Settle();
    const QString path = out.filePath(file + QStringLiteral(".png"));
    const bool ok = w->grab().save(path);
    std::printf("%s\n", qPrintable(path));
    w->hide();
    return ok;
}

void SelectRows(QListView& list, const std::vector<int>& rows)
{
    list.selectionModel()->clearSelection();
    for (int row : rows)
        list.selectionModel()->select(list.model()->index(row, 0), QItemSelectionModel::Select);
    if (!rows.empty())
        list.selectionModel()->setCurrentIndex(list.model()->index(rows.back(), 0), QItemSelectionModel::NoUpdate);
}

} // namespace

int main(int argc, char** argv)
{
    GlyphsmithApplication app(argc, argv);
    QTemporaryDir settings;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DEMO_FOLDER OUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir demo(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (!QDir().mkpath(out.path()))
        return 1;
    QTemporaryDir work;

    auto scripted = std::make_unique<test::ScriptedDialogs>();
    test::ScriptedDialogs& dialogs = *scripted;
    TfmMain window(std::move(scripted));
    window.Session().Options.NamesFile = demo.filePath(QStringLiteral("IconsHash.xml"));
    window.SetUseNames(true);
    window.show();
    window.resize(922, 669);
    Settle();

    dialogs.files.push_back(demo.filePath(QStringLiteral("demo_MAIN.raw")));
    window.findChild<QAction*>(QStringLiteral("acOpen"))->trigger();
    auto& list = *window.findChild<QListView*>(QStringLiteral("lbImages"));
    const EditSession& session = window.Session();
    if (session.ImageCount() == 0) {
        std::fprintf(stderr, "the demo firmware did not open: %s\n", qPrintable(dialogs.LastMessage()));
        return 1;
    }

    // Browse to the largest PNG picture that still fits the panes unscaled.
    int shown = 0;
    int area = 0;
    for (int i = 0; i < session.ImageCount(); ++i) {
        const TfnImage& r = session.OriginalImages[static_cast<std::size_t>(i)];
        if (r.Kind != TImageKind::ikPng || session.FindImageByName(r.Name) != i)
            continue;
        const auto picture = window.Session().GetImagePicture(i);
        if (picture->Width() <= 200 && picture->Height() <= 200 && picture->Width() * picture->Height() > area) {
            shown = i;
            area = picture->Width() * picture->Height();
        }
    }
    SelectRows(list, {RowOf(list, session.ImageNameList[shown])});
    bool ok = Shot(window, out, QStringLiteral("normal"));
    window.findChild<QCheckBox*>(QStringLiteral("cbExpertMode"))->setChecked(true);
    ok &= Shot(window, out, QStringLiteral("expert"));

    // Delete two pictures, then replace the shown one with a new drawing.
    SelectRows(list, {2, 4});
    window.findChild<QAction*>(QStringLiteral("acDeleteImg"))->trigger();
    const TfnImage& target = session.OriginalImages[static_cast<std::size_t>(shown)];
    const QString png = QDir(work.path()).filePath(QStringLiteral("replacement.png"));
    QFile file(png);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(demo::DrawDemoPicture(7, target.Width, target.Height, false).Save()) < 0)
        return 1;
    file.close();
    SelectRows(list, {RowOf(list, target.Name)});
    dialogs.files.push_back(png);
    window.findChild<QAction*>(QStringLiteral("acReplaceImg"))->trigger();
    ok &= Shot(window, out, QStringLiteral("replaced"));
    SelectRows(list, {2});
    ok &= Shot(window, out, QStringLiteral("deleted"));

    window.findChild<QCheckBox*>(QStringLiteral("cbExpertMode"))->setChecked(false);
    SelectRows(list, {RowOf(list, target.Name)});
    ok &= Shot(window, out, QStringLiteral("edited"));
    window.resize(window.minimumSize());
    ok &= Shot(window, out, QStringLiteral("minimum"));
    window.findChild<QCheckBox*>(QStringLiteral("cbExpertMode"))->setChecked(true);
    ok &= Shot(window, out, QStringLiteral("minimum-expert"));

    // The about and wait windows.
    for (const char* name : {"fmAbout", "fmWait"})
        ok &= ShotWindow(window, name, out, QLatin1String(name));

    // Every skin, and the built-in one with its colours turned half round.
    window.findChild<QCheckBox*>(QStringLiteral("cbExpertMode"))->setChecked(false);
    window.resize(922, 669);
    auto* skins = window.findChild<QComboBox*>(QStringLiteral("cbSkins"));
    for (int k = 0; k < skins->count(); ++k) {
        Choose(window, "cbSkins", k);
        ok &= Shot(window, out, QStringLiteral("skin-") + (k == 0 ? QStringLiteral("none") : skins->itemText(k)));
    }
    Choose(window, "cbSkins", skins->findText(QStringLiteral("BlueGauze")));
    window.findChild<QSlider*>(QStringLiteral("tbHue"))->setValue(18);
    ok &= Shot(window, out, QStringLiteral("skin-BlueGauze-hue180"));
    window.findChild<QSlider*>(QStringLiteral("tbHue"))->setValue(0);

    // Every language but English, each in normal and expert mode, with its windows.
    const QStringList codes = LanguageCodes();
    for (int k = 0; k < codes.size(); ++k) {
        if (codes[k] == QLatin1String("en"))
            continue;
        Choose(window, "cbLanguage", k);
        ok &= Shot(window, out, QStringLiteral("language-") + codes[k]);
        window.findChild<QCheckBox*>(QStringLiteral("cbExpertMode"))->setChecked(true);
        ok &= Shot(window, out, QStringLiteral("language-") + codes[k] + QStringLiteral("-expert"));
        window.findChild<QCheckBox*>(QStringLiteral("cbExpertMode"))->setChecked(false);
        for (const char* name : {"fmAbout", "fmWait"})
            ok &= ShotWindow(window, name, out, QLatin1String(name) + QLatin1Char('-') + codes[k]);
    }

    for (const auto& m : dialogs.messages)
        std::fprintf(stderr, "message: %s: %s\n", qPrintable(m.caption), qPrintable(m.text));
    return ok ? 0 : 1;
}
