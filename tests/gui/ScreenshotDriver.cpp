// Drives the real main window through a typical run on the demo firmware and writes
// screenshots of it: normal and expert mode, after a deletion and a replacement, at the
// window's default size and at its minimum size, and the about and wait windows. The
// files: normal, expert, replaced, deleted, edited, minimum, minimum-expert, fmAbout and
// fmWait (.png); the rows' menu (row-menu) and the open button's recent files
// (recent-menu); a firmware without pictures opened after the demo (no-pictures) and the
// current row filtered away (filtered-away); a file that is no firmware, refused with the
// work open kept (failed-open); the review of a folder of pictures
// (pack-review), the window while the batch runs, with its progress and Stop button
// (pack-running), after it (pack-replaced) and its summary (pack-summary), the list with
// the new pictures (theme-list) and the Theme window (theme). Then every skin
// with marked rows selected
// (skin-NAME, and skin-BlueGauze-hue180 with the colours turned half round) and its
// thumbnail-size box enlarged (spin-NAME), and every language but English
// (language-CODE, language-CODE-expert, fmAbout-CODE, fmWait-CODE, pack-review-CODE), at
// the default size. A patch made of the edits and opened over the firmware again, its
// pictures marked (patch-opened), and carried to the demo's next version: the open-patch
// button's menu (port-menu) and what the port says (port-summary); the undo history, the undo button's menu open over
// the window (undo-history), and both history menus in every language but English (undo-history-CODE,
// redo-history-CODE). A replacement reduced to fit: its preview (fit-preview, fit-preview-CODE) and the window after it
// (fitted). The window at its minimum size in Russian (minimum-ru, minimum-ru-expert), and a top bar button with the
// keyboard focus in the built-in skin (focus-BlueGauze).
// The window's settings live in a temporary folder meanwhile: the user's own stay
// untouched.
//
// Under X it also reads the captions the windows carry on the screen (captions.txt) and
// fails when one is not the window's own.
//
//   glyphsmith-screenshots DEMO_FOLDER OUT_FOLDER [--small]
//
// With --small it takes the screenshots of a window on a small screen instead (see
// SmallScreenShots).
//
// DEMO_FOLDER holds demo_MAIN.raw and IconsHash.xml (glyphsmith-cli make-demo).

#include "../GrainedPicture.h"
#include "../TestFolders.h"
#include "ScriptedDialogs.h"
#include "app/Application.h"
#include "app/ListController.h"
#include "app/MainWindow.h"
#include "core/base/Translation.h"
#include "core/commands/Export.h"
#include "demo/DemoFirmware.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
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

void Trigger(TfmMain& window, const char* action) { window.findChild<QAction*>(QLatin1String(action))->trigger(); }

// Opens the menu of a history button, as its arrow does; the menu, open.
QMenu* OpenHistoryMenu(TfmMain& window, const char* button)
{
    auto* b = window.findChild<QToolButton*>(QLatin1String(button));
    b->menu()->popup(b->mapToGlobal(QPoint(0, b->height())));
    Settle();
    return b->menu();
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

bool ShotWidget(QWidget& widget, const QDir& out, const QString& name, int zoom = 1)
{
    Settle();
    QImage picture = widget.grab().toImage();
    if (zoom > 1)
        picture = picture.scaled(picture.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QString path = out.filePath(name + QStringLiteral(".png"));
    const bool ok = picture.save(path);
    std::printf("%s\n", qPrintable(path));
    return ok;
}

// The last box the window showed, shown again as the window shows it, and shot.
bool ShotLastMessage(const glyphsmith::gui::test::ScriptedDialogs& dialogs, QWidget& window, const QDir& out,
                     const QString& name)
{
    const auto& said = dialogs.messages.back();
    QMessageBox box(said.icon == MessageIcon::Information ? QMessageBox::Information : QMessageBox::Warning,
                    said.caption, ShownText(said.text), QMessageBox::Ok, &window);
    box.setObjectName(name);
    box.show();
    return ShotWidget(box, out, name);
}

// The caption the window carries on the screen, as the X server holds it; empty when it
// cannot be read (no X server, no xprop).
QString ScreenCaption(QWidget& window)
{
    Settle();
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0)
        return QString();
    // _NET_WM_NAME(UTF8_STRING) = "caption"
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype first = line.indexOf(QLatin1Char('"'));
    const qsizetype last = line.lastIndexOf(QLatin1Char('"'));
    return first >= 0 && last > first ? line.mid(first + 1, last - first - 1) : QString();
}

// Shows each window, reads its caption on the screen and compares it with its own title.
bool CheckCaptions(const QList<QWidget*>& windows, const QDir& out)
{
    QFile report(out.filePath(QStringLiteral("captions.txt")));
    if (!report.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    bool ok = true;
    for (QWidget* window : windows) {
        const bool wasVisible = window->isVisible();
        window->show();
        const QString shown = ScreenCaption(*window);
        if (!wasVisible)
            window->hide();
        if (shown.isEmpty())
            continue; // not under X: nothing to compare
        const bool same = shown == window->windowTitle();
        ok &= same;
        report.write(QStringLiteral("%1: \"%2\"%3\n")
                         .arg(window->objectName(), shown, same ? QString() : QStringLiteral(" (not its own caption)"))
                         .toUtf8());
    }
    std::printf("%s\n", qPrintable(report.fileName()));
    return ok;
}

// A folder of pictures for the demo: a drawing for each of the first readable names of
// pictures that can be replaced (the last of them cut short), one for a black-and-white
// picture's id, and a file that names nothing.
QString WritePack(const EditSession& session, const QDir& into)
{
    const QString pack = into.filePath(QStringLiteral("theme"));
    QDir().mkpath(pack);
    int drawn = 0;
    bool blackWhite = false;
    for (int i = 0; i < session.ImageCount() && (drawn < 14 || !blackWhite); ++i) {
        const TfnImage& r = session.OriginalImages()[static_cast<std::size_t>(i)];
        const QString readable = session.ReadableName(r.Name);
        QString name;
        if (r.Kind == TImageKind::ikBlackWhite && !blackWhite) {
            name = r.Name.toLower();
            blackWhite = true;
        } else if (!readable.isEmpty() && drawn < 14 && r.Kind != TImageKind::ikBlackWhite
                   && r.Kind != TImageKind::ikUnknown) {
            name = readable;
            ++drawn;
        } else {
            continue;
        }
        QByteArray picture = demo::DrawDemoPicture(100 + std::uint64_t(i), 16, 16, false).Save();
        if (drawn == 14)
            picture.truncate(60);
        QFile file(QDir(pack).filePath(name + QStringLiteral(".png")));
        if (file.open(QIODevice::WriteOnly))
            file.write(picture);
    }
    QFile readme(QDir(pack).filePath(QStringLiteral("readme.txt")));
    if (readme.open(QIODevice::WriteOnly))
        readme.write("A theme for the demo firmware.\n");
    return pack;
}

void SelectRows(QListView& list, const std::vector<int>& rows)
{
    list.selectionModel()->clearSelection();
    for (int row : rows)
        list.selectionModel()->select(list.model()->index(row, 0), QItemSelectionModel::Select);
    if (!rows.empty())
        list.selectionModel()->setCurrentIndex(list.model()->index(rows.back(), 0), QItemSelectionModel::NoUpdate);
}

// The window as it first starts on the screen it is given (a small one: 1024 x 600), in
// every language: normal and expert mode with names and edits, the list with the new
// pictures, the review of a folder, the Theme window and what a patch wrote
// (small-CODE, small-CODE-expert, small-CODE-new, small-CODE-review, small-CODE-theme,
// small-CODE-patch).
bool SmallScreenShots(const QDir& demo, const QDir& out, const QDir& work)
{
    auto scripted = std::make_unique<glyphsmith::gui::test::ScriptedDialogs>();
    glyphsmith::gui::test::ScriptedDialogs& dialogs = *scripted;
    TfmMain window(std::move(scripted));
    window.Session().Options.PreparationCacheFolder = work.filePath(QStringLiteral("prepared"));
    window.ChooseNamesFile(demo.filePath(QStringLiteral("IconsHash.xml")));
    window.show();
    Settle();
    dialogs.files.push_back(demo.filePath(QStringLiteral("demo_MAIN.raw")));
    Trigger(window, "acOpen");
    const EditSession& session = window.Session();
    if (session.ImageCount() == 0)
        return false;
    auto& list = *window.findChild<QListView*>(QStringLiteral("lbImages"));
    // Two pictures deleted and three replaced, near the top of the list.
    SelectRows(list, {4, 5});
    Trigger(window, "acDeleteImg");
    int replaced = 0;
    for (int row = 0; row < 12 && replaced < 3; ++row) {
        const int i = window.PictureList().RowToImageIndex(row);
        const TfnImage& r = session.OriginalImages()[static_cast<std::size_t>(i)];
        if (r.Kind != TImageKind::ikPng || session.IsChanged(i))
            continue;
        window.Session().GetImagePicture(i); // its size
        if (r.Width <= 0 || r.Height <= 0)
            continue;
        const QString png = work.filePath(QStringLiteral("small%1.png").arg(replaced));
        QFile file(png);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(demo::DrawDemoPicture(30 + std::uint64_t(replaced), r.Width, r.Height, false).Save()) < 0)
            return false;
        file.close();
        SelectRows(list, {row});
        dialogs.files.push_back(png);
        Trigger(window, "acReplaceImg");
        ++replaced;
    }
    const QString pack = WritePack(session, work);
    bool ok = true;
    const QStringList codes = LanguageCodes();
    for (int k = 0; k < codes.size(); ++k) {
        Choose(window, "cbLanguage", k);
        const QString name = QStringLiteral("small-") + codes[k];
        auto* expert = window.findChild<QCheckBox*>(QStringLiteral("cbExpertMode"));
        auto* newPictures = window.findChild<QCheckBox*>(QStringLiteral("cbShowNewPictures"));
        SelectRows(list, {1});
        list.scrollToTop();
        ok &= Shot(window, out, name);
        expert->setChecked(true);
        ok &= Shot(window, out, name + QStringLiteral("-expert"));
        expert->setChecked(false);
        newPictures->setChecked(true);
        ok &= Shot(window, out, name + QStringLiteral("-new"));
        newPictures->setChecked(false);
        const auto shotDialog = [&](const QString& file) {
            dialogs.whileDialogShown = [&ok, &out, file](QDialog& dialog) { ok &= ShotWidget(dialog, out, file); };
        };
        shotDialog(name + QStringLiteral("-review"));
        dialogs.folders.push_back(pack);
        Trigger(window, "acReplaceFromFolder");
        shotDialog(name + QStringLiteral("-theme"));
        Trigger(window, "acShowTheme");
        shotDialog(name + QStringLiteral("-patch"));
        dialogs.files.push_back(work.filePath(QStringLiteral("small-%1.vkp").arg(codes[k])));
        Trigger(window, "acMakeVKP");
        dialogs.whileDialogShown = nullptr;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    GlyphsmithApplication app(argc, argv);
    const bool small = argc == 4 && QByteArray(argv[3]) == "--small";
    if (argc != 3 && !small) {
        std::fprintf(stderr, "usage: %s DEMO_FOLDER OUT_FOLDER [--small]\n", argv[0]);
        return 2;
    }
    const QDir demo(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (!QDir().mkpath(out.path()))
        return 1;
    QTemporaryDir work;
    if (small)
        return SmallScreenShots(demo, out, QDir(work.path())) ? 0 : 1;

    auto scripted = std::make_unique<glyphsmith::gui::test::ScriptedDialogs>();
    glyphsmith::gui::test::ScriptedDialogs& dialogs = *scripted;
    TfmMain window(std::move(scripted));
    window.Session().Options.NamesFile = demo.filePath(QStringLiteral("IconsHash.xml"));
    // Prepared replacements in a folder of the run's own, not the user's cache.
    window.Session().Options.PreparationCacheFolder = QDir(work.path()).filePath(QStringLiteral("prepared"));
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
        const TfnImage& r = session.OriginalImages()[static_cast<std::size_t>(i)];
        if (r.Kind != TImageKind::ikPng || session.FindImageByName(r.Name) != i)
            continue;
        const auto picture = window.Session().GetImagePicture(i);
        if (picture->Width() <= 200 && picture->Height() <= 200 && picture->Width() * picture->Height() > area) {
            shown = i;
            area = picture->Width() * picture->Height();
        }
    }
    SelectRows(list, {RowOf(list, session.ImageNameList()[shown])});
    bool ok = Shot(window, out, QStringLiteral("normal"));
    window.findChild<QCheckBox*>(QStringLiteral("cbExpertMode"))->setChecked(true);
    ok &= Shot(window, out, QStringLiteral("expert"));

    // Delete two pictures, then replace the shown one with a new drawing.
    SelectRows(list, {2, 4});
    window.findChild<QAction*>(QStringLiteral("acDeleteImg"))->trigger();
    const TfnImage& target = session.OriginalImages()[static_cast<std::size_t>(shown)];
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

    // The captions on the screen: the main window names the program and its firmware; the
    // other windows and the questions carry exactly their own.
    QMessageBox rewrite(QMessageBox::Question, Tr("Rewrite?"), Tr("File already exists. Rewrite?"),
                        QMessageBox::Yes | QMessageBox::No, &window);
    rewrite.setObjectName(QStringLiteral("rewriteQuestion"));
    ok &= CheckCaptions({&window, window.findChild<QWidget*>(QStringLiteral("fmWait")),
                         window.findChild<QWidget*>(QStringLiteral("fmAbout")), &rewrite},
                        out);

    // The rows' menu, and the firmware last opened in the open button's menu.
    window.resize(922, 669);
    window.findChild<QCheckBox*>(QStringLiteral("cbExpertMode"))->setChecked(false);
    SelectRows(list, {RowOf(list, target.Name)});
    list.scrollTo(list.currentIndex());
    Settle();
    const QPoint rowPoint = list.visualRect(list.currentIndex()).center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, rowPoint, list.viewport()->mapToGlobal(rowPoint));
    QApplication::sendEvent(list.viewport(), &request);
    auto* rowMenu = window.findChild<QMenu*>(QStringLiteral("pmImages"));
    ok &= ShotWidget(*rowMenu, out, QStringLiteral("row-menu"));
    rowMenu->hide();
    auto* recentMenu = window.findChild<QMenu*>(QStringLiteral("pmRecentFirmware"));
    recentMenu->popup(window.findChild<QToolButton*>(QStringLiteral("btOpenFw"))->mapToGlobal(QPoint(0, 45)));
    ok &= ShotWidget(*recentMenu, out, QStringLiteral("recent-menu"));
    recentMenu->hide();

    // Replacing from a folder: its review, the window while it runs (with the picture tools,
    // so that it runs long enough to be seen) and after it, and the summary.
    const QString pack = WritePack(session, QDir(work.path()));
    // With a file that is the picture there now, one of noise far larger than any space,
    // and one larger than the free space: the review marks both, and the summary names all.
    for (int i = session.ImageCount() - 1, added = 0; i >= 0 && added < 3; --i) {
        const TfnImage& r = session.OriginalImages()[static_cast<std::size_t>(i)];
        if (r.Kind != TImageKind::ikPng || session.IsChanged(i))
            continue;
        QByteArray bytes;
        if (added == 0) {
            bytes = ExportedCurrentPng(window.Session(), i, session.Options.FixColors);
        } else {
            const int side = added == 1 ? 96 : 24;
            QImage noise(side, side, QImage::Format_ARGB32);
            std::uint32_t state = 12345;
            for (int y = 0; y < noise.height(); ++y)
                for (int x = 0; x < noise.width(); ++x) {
                    state = state * 1664525u + 1013904223u;
                    noise.setPixel(x, y, 0xFF000000u | (state >> 8));
                }
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            noise.save(&buffer, "PNG");
        }
        QFile packFile(QDir(pack).filePath(r.Name + QStringLiteral(".png")));
        if (packFile.open(QIODevice::WriteOnly))
            packFile.write(bytes);
        ++added;
    }
    dialogs.folders.push_back(pack);
    bool runningShot = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        static const QRegularExpression step(QStringLiteral("^Replacing from folder: (\\d+) of"));
        const QRegularExpressionMatch done
            = step.match(window.findChild<QLabel*>(QStringLiteral("sbStatusPanel0"))->text());
        if (!done.hasMatch() || done.captured(1).toInt() < 3)
            return;
        watch.stop();
        const QString path = out.filePath(QStringLiteral("pack-running.png"));
        runningShot = window.grab().save(path);
        std::printf("%s\n", qPrintable(path));
    });
    dialogs.whileDialogShown = [&](QDialog& review) {
        ok &= ShotWidget(review, out, QStringLiteral("pack-review"));
        watch.start();
        review.findChild<QPushButton*>(QStringLiteral("btPackReplace"))->click();
    };
    window.findChild<QAction*>(QStringLiteral("acReplaceFromFolder"))->trigger();
    watch.stop();
    dialogs.whileDialogShown = nullptr; // the dialogs after it are closed as they come
    ok &= runningShot;
    ok &= Shot(window, out, QStringLiteral("pack-replaced"));
    ok &= ShotLastMessage(dialogs, window, out, QStringLiteral("pack-summary"));

    // The theme in view: the list with the new pictures, and the Theme window.
    auto* newPictures = window.findChild<QCheckBox*>(QStringLiteral("cbShowNewPictures"));
    newPictures->setChecked(true);
    SelectRows(list, {0});
    list.scrollToTop();
    ok &= Shot(window, out, QStringLiteral("theme-list"));
    newPictures->setChecked(false);
    dialogs.whileDialogShown = [&ok, &out](QDialog& theme) { ok &= ShotWidget(theme, out, QStringLiteral("theme")); };
    Trigger(window, "acShowTheme");
    dialogs.whileDialogShown = nullptr;

    // The current row filtered away, then a file that is no firmware: refused, with the
    // firmware and its edits kept as they were.
    auto* filter = window.findChild<QLineEdit*>(QStringLiteral("edFilterName"));
    filter->setText(QStringLiteral("no such picture"));
    ok &= Shot(window, out, QStringLiteral("filtered-away"));
    filter->clear();
    const QString empty = QDir(work.path()).filePath(QStringLiteral("no_pictures.raw"));
    QFile plain(empty);
    if (!plain.open(QIODevice::WriteOnly) || plain.write(QByteArray(4096, 'x')) < 0)
        return 1;
    plain.close();
    dialogs.files.push_back(empty);
    window.findChild<QAction*>(QStringLiteral("acOpen"))->trigger();
    ok &= Shot(window, out, QStringLiteral("failed-open"));

    // The demo again, with its edits: one more picture replaced near the top, so that the
    // skins show every mark on selected rows.
    dialogs.choices.push_back(Answer::No); // the edits are not saved
    dialogs.files.push_back(demo.filePath(QStringLiteral("demo_MAIN.raw")));
    window.findChild<QAction*>(QStringLiteral("acOpen"))->trigger();
    SelectRows(list, {2, 4});
    window.findChild<QAction*>(QStringLiteral("acDeleteImg"))->trigger();
    SelectRows(list, {0});
    dialogs.files.push_back(png);
    window.findChild<QAction*>(QStringLiteral("acReplaceImg"))->trigger();
    SelectRows(list, {0, 1, 2, 3, 4, 5});
    list.selectionModel()->setCurrentIndex(list.model()->index(3, 0), QItemSelectionModel::NoUpdate);
    list.scrollToTop();

    // Every skin, and the built-in one with its colours turned half round.
    window.findChild<QCheckBox*>(QStringLiteral("cbExpertMode"))->setChecked(false);
    window.resize(922, 669);
    auto* skins = window.findChild<QComboBox*>(QStringLiteral("cbSkins"));
    auto* thumbSize = window.findChild<QSpinBox*>(QStringLiteral("seThumbHeight"));
    for (int k = 0; k < skins->count(); ++k) {
        Choose(window, "cbSkins", k);
        const QString name = k == 0 ? QStringLiteral("none") : skins->itemText(k);
        ok &= Shot(window, out, QStringLiteral("skin-") + name);
        ok &= ShotWidget(*thumbSize, out, QStringLiteral("spin-") + name, 4);
    }
    Choose(window, "cbSkins", skins->findText(QStringLiteral("BlueGauze")));
    window.findChild<QSlider*>(QStringLiteral("tbHue"))->setValue(18);
    ok &= Shot(window, out, QStringLiteral("skin-BlueGauze-hue180"));
    window.findChild<QSlider*>(QStringLiteral("tbHue"))->setValue(0);

    // The keyboard focus on a top bar button, reached by Tab from the open button.
    window.activateWindow();
    ok &= QTest::qWaitForWindowActive(&window);
    window.findChild<QToolButton*>(QStringLiteral("btOpenFw"))->setFocus(Qt::TabFocusReason);
    for (int k = 0; k < 3 && QApplication::focusWidget(); ++k)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ok &= Shot(window, out, QStringLiteral("focus-BlueGauze"));
    list.setFocus();

    // A patch of these edits, opened over the firmware again: its pictures carry their marks
    // and the panels show the first of them.
    const QString patch = QDir(work.path()).filePath(QStringLiteral("edits.vkp"));
    dialogs.files.push_back(patch);
    Trigger(window, "acMakeVKP");
    dialogs.files.push_back(demo.filePath(QStringLiteral("demo_MAIN.raw")));
    Trigger(window, "acOpen"); // the patch holds the edits: nothing to ask
    SelectRows(list, {10});
    dialogs.files.push_back(patch);
    Trigger(window, "acOpenPatch");
    list.scrollToTop();
    if (session.WorkingImages().empty()) {
        std::fprintf(stderr, "the patch did not open: %s\n", qPrintable(dialogs.LastMessage()));
        return 1;
    }
    ok &= Shot(window, out, QStringLiteral("patch-opened"));

    // The patch carried to the demo's next version: the open-patch button's menu, and what
    // the port says of its edits. Then the demo with the patch opened again.
    const QString next = QDir(work.path()).filePath(QStringLiteral("next_MAIN.raw"));
    QFile nextFile(next);
    if (!nextFile.open(QIODevice::WriteOnly)
        || nextFile.write(demo::BuildNextVersion(demo::BuildDemoFirmware()).firmware.raw) < 0)
        return 1;
    nextFile.close();
    dialogs.choices.push_back(Answer::No); // the edits are not saved
    dialogs.files.push_back(next);
    Trigger(window, "acOpen");
    auto* patchMenu = window.findChild<QMenu*>(QStringLiteral("pmOpenPatch"));
    patchMenu->popup(window.findChild<QToolButton*>(QStringLiteral("btOpenPatch"))->mapToGlobal(QPoint(0, 45)));
    ok &= ShotWidget(*patchMenu, out, QStringLiteral("port-menu"));
    patchMenu->hide();
    dialogs.files.push_back(demo.filePath(QStringLiteral("demo_MAIN.raw")));
    dialogs.files.push_back(patch);
    Trigger(window, "acPortPatch");
    ok &= ShotLastMessage(dialogs, window, out, QStringLiteral("port-summary"));
    dialogs.choices.push_back(Answer::No); // the port's edits are not saved
    dialogs.files.push_back(demo.filePath(QStringLiteral("demo_MAIN.raw")));
    Trigger(window, "acOpen");
    dialogs.files.push_back(patch);
    Trigger(window, "acOpenPatch");
    list.scrollToTop();

    // The undo history after two more edits, the last one undone: the undo button's menu
    // open over the window, as the screen shows it.
    const auto historySteps = [&] {
        SelectRows(list, {6, 7, 8});
        Trigger(window, "acDeleteImg");
        SelectRows(list, {12});
        Trigger(window, "acDeleteImg");
        Trigger(window, "acUndo");
    };
    historySteps();
    {
        QMenu* menu = OpenHistoryMenu(window, "btUndo");
        const QRect onScreen = window.frameGeometry().united(menu->geometry());
        const QString path = out.filePath(QStringLiteral("undo-history.png"));
        ok &= window.screen()
                  ->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height())
                  .save(path);
        std::printf("%s\n", qPrintable(path));
        menu->hide();
    }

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
        dialogs.folders.push_back(pack);
        dialogs.whileDialogShown
            = [&](QDialog& review) { ok &= ShotWidget(review, out, QStringLiteral("pack-review-") + codes[k]); };
        window.findChild<QAction*>(QStringLiteral("acReplaceFromFolder"))->trigger();
        dialogs.whileDialogShown = nullptr;
    }

    // The history menus in every language but English, with steps named in it.
    for (int k = 0; k < codes.size(); ++k) {
        if (codes[k] == QLatin1String("en"))
            continue;
        Choose(window, "cbLanguage", k);
        dialogs.choices.push_back(Answer::No); // the edits are not saved
        dialogs.files.push_back(demo.filePath(QStringLiteral("demo_MAIN.raw")));
        Trigger(window, "acOpen");
        dialogs.files.push_back(patch);
        Trigger(window, "acOpenPatch");
        historySteps();
        for (const auto& [button, name] :
             {std::pair{"btUndo", "undo-history-"}, std::pair{"btRedo", "redo-history-"}}) {
            QMenu* menu = OpenHistoryMenu(window, button);
            ok &= ShotWidget(*menu, out, QLatin1String(name) + codes[k]);
            menu->hide();
        }
    }

    // The window at its minimum size in Russian, whose captions are the longest.
    Choose(window, "cbLanguage", static_cast<int>(codes.indexOf(QStringLiteral("ru"))));
    for (const bool expert : {false, true}) {
        window.findChild<QCheckBox*>(QStringLiteral("cbExpertMode"))->setChecked(expert);
        window.resize(window.minimumSize());
        ok &= Shot(window, out, expert ? QStringLiteral("minimum-ru-expert") : QStringLiteral("minimum-ru"));
    }
    window.findChild<QCheckBox*>(QStringLiteral("cbExpertMode"))->setChecked(false);
    window.resize(922, 669);

    // "Reduce colors to fit": a demo whose largest PNG entry takes a grained copy of its
    // picture only reduced. The preview, original beside result, in every language
    // (fit-preview, fit-preview-CODE), and the window after it is taken (fitted).
    {
        const demo::DemoFirmware& fitDemo = glyphsmith::test::FittingDemo();
        const QString fitFolder = QDir(work.path()).filePath(QStringLiteral("fit"));
        demo::WriteDemoFiles(fitFolder, glyphsmith::test::kFittingDemoOptions);
        const int picture = glyphsmith::test::LargestDemoPicture(fitDemo, TImageKind::ikPng);
        const QString grained = QDir(work.path()).filePath(QStringLiteral("grained.png"));
        QFile grainedFile(grained);
        if (!grainedFile.open(QIODevice::WriteOnly)
            || grainedFile.write(glyphsmith::test::Grained(fitDemo.pictures[std::size_t(picture)]).Save()) < 0)
            return 1;
        grainedFile.close();
        dialogs.choices.push_back(Answer::No); // the edits are not saved
        dialogs.files.push_back(QDir(fitFolder).filePath(QStringLiteral("demo_MAIN.raw")));
        Trigger(window, "acOpen");
        window.findChild<QCheckBox*>(QStringLiteral("cbFitColors"))->setChecked(true);
        for (int k = 0; k < codes.size(); ++k) {
            Choose(window, "cbLanguage", k);
            SelectRows(list, {RowOf(list, session.ImageNameList()[picture])});
            const QString name = codes[k] == QLatin1String("en") ? QStringLiteral("fit-preview")
                                                                 : QStringLiteral("fit-preview-") + codes[k];
            bool previewShown = false;
            dialogs.whileDialogShown = [&](QDialog& preview) {
                previewShown = true;
                ok &= ShotWidget(preview, out, name);
                preview.accept();
            };
            dialogs.files.push_back(grained);
            Trigger(window, "acReplaceImg");
            ok &= previewShown;
            if (codes[k] == QLatin1String("en"))
                ok &= Shot(window, out, QStringLiteral("fitted"));
        }
    }

    for (const auto& m : dialogs.messages)
        std::fprintf(stderr, "message: %s: %s\n", qPrintable(m.caption), qPrintable(m.text));
    return ok ? 0 : 1;
}
