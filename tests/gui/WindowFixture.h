#pragma once

// What the GUI tests share: the real main window with scripted dialogs, files to feed it,
// the settings the windows store, and files dropped on them.

#include "../TestFolders.h"
#include "ScriptedDialogs.h"
#include "app/Application.h"
#include "app/ListController.h"
#include "app/MainWindow.h"
#include "app/WaitWindow.h"
#include "core/codec/PngPicture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QSettings>
#include <QStringListModel>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

#include <memory>

namespace glyphsmith::gui::test {

inline QString WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A PNG picture of the given size, in one colour.
inline QByteArray SolidPng(int width, int height, std::uint32_t abgr)
{
    PngPicture picture = PngPicture::Blank(kColorTypeRgba, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = picture.Row(y) + 4 * x;
            for (int c = 0; c < 4; ++c)
                px[c] = static_cast<std::uint8_t>(abgr >> (8 * c));
        }
    return picture.Save();
}

// A PNG picture of noise, which does not compress: far larger than any demo entry.
inline QByteArray NoisePng(int width, int height)
{
    PngPicture picture = PngPicture::Blank(kColorTypeRgba, width, height);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 4 * width; ++x) {
            state = state * 1664525u + 1013904223u;
            picture.Row(y)[x] = static_cast<std::uint8_t>(state >> 24);
        }
    return picture.Save();
}

// One main window with scripted dialogs, and what a test needs to look at it. The windows
// of one test share the test's own cache of prepared pictures, empty at its start, so that
// no test finds the work of another done.
struct Window {
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<TfmMain> main;

    explicit Window(const QString& namesFile)
    {
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        main = std::make_unique<TfmMain>(std::move(scripted));
        // A null names file leaves the one the window took from its settings.
        if (!namesFile.isNull())
            main->Session().Options.NamesFile = namesFile;
        main->Session().Options.PreparationCacheFolder = glyphsmith::test::TestCacheFolder();
        // The tests replace pictures without the external picture tools.
        Find<QCheckBox>("cbFixColors")->setChecked(false);
    }

    template <class T>
    T* Find(const char* name) const
    {
        T* child = main->findChild<T*>(QLatin1String(name));
        if (!child)
            qFatal("no control %s", name);
        return child;
    }
    QAction* Action(const char* name) const { return Find<QAction>(name); }
    void Trigger(const char* name) const { Action(name)->trigger(); }
    QString Text(const char* name) const { return Find<QLabel>(name)->text(); }
    QListView* List() const { return Find<QListView>("lbImages"); }
    QStringList Rows() const { return static_cast<QStringListModel*>(List()->model())->stringList(); }
    EditSession& Session() const { return main->Session(); }

    void Open(const QString& file)
    {
        dialogs->files.push_back(file);
        Trigger("acOpen");
    }
    // Answers the next file dialog with `file` and runs the command.
    void Run(const char* action, const QString& file)
    {
        dialogs->files.push_back(file);
        Trigger(action);
    }
    int RowOf(int picture) const { return static_cast<int>(Rows().indexOf(Session().ImageNameList()[picture])); }
    void SelectPictures(std::initializer_list<int> pictures)
    {
        QItemSelectionModel* selection = List()->selectionModel();
        selection->clearSelection();
        int last = -1;
        for (int p : pictures) {
            last = RowOf(p);
            selection->select(List()->model()->index(last, 0), QItemSelectionModel::Select);
        }
        selection->setCurrentIndex(List()->model()->index(last, 0), QItemSelectionModel::NoUpdate);
    }
    // The background of a row as painted, sampled at its right end.
    QColor RowBackground(int row) const
    {
        List()->scrollTo(List()->model()->index(row, 0));
        const QRect rect = List()->visualRect(List()->model()->index(row, 0));
        return List()->viewport()->grab().toImage().pixelColor(rect.right() - 2, rect.top() + 2);
    }
    // The window is usable: not busy, the list takes input, nothing left on screen.
    bool Idle() const
    {
        return !main->Busy() && List()->isEnabled() && !main->findChild<TfmWait*>()->isVisible()
               && QApplication::overrideCursor() == nullptr;
    }
};

// Picks an item of a combo box as a person does.
inline void Choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// The window's settings group, as the test's own settings (TestFolders.h) hold it.
inline std::unique_ptr<QSettings> StoredSettings()
{
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmor"),
                                                QStringLiteral("Glyphsmith"));
    settings->beginGroup(QStringLiteral("fmMain"));
    return settings;
}

inline void Store(const QString& name, const QVariant& value) { StoredSettings()->setValue(name, value); }

inline QVariant Stored(const QString& name) { return StoredSettings()->value(name); }

// The captions of `window` that do not fit their controls, measured with the font metrics.
inline QStringList CutCaptions(QWidget* window)
{
    QStringList cut;
    const auto report
        = [&cut](const QWidget* w, const QString& text) { cut.append(w->objectName() + QStringLiteral(": ") + text); };
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() != window || !widget->isVisibleTo(window))
            continue;
        const QFontMetrics metrics = widget->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText)
                continue;
            int needed = 0;
            for (const QString& line : label->text().split(QLatin1Char('\n')))
                needed = std::max(needed, metrics.horizontalAdvance(line));
            if (needed > label->contentsRect().width() - 2 * label->margin())
                report(label, label->text());
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.frame = combo->hasFrame();
            option.subControls = QStyle::SC_All;
            const int field = combo->style()
                                  ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                                  .width();
            for (int k = 0; k < combo->count(); ++k)
                if (metrics.horizontalAdvance(combo->itemText(k)) > field)
                    report(combo, combo->itemText(k));
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            const auto* tool = qobject_cast<QToolButton*>(button);
            if (button->text().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly))
                continue;
            if (button->width() < button->sizeHint().width())
                report(button, button->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            if (group->width() < group->minimumSizeHint().width())
                report(group, group->title());
        }
    }
    return cut;
}

// Pictures of the firmware whose row leads to them, by kind.
inline std::vector<int> PicturesOfKind(const EditSession& s, TImageKind kind)
{
    std::vector<int> found;
    for (int i = 0; i < s.ImageCount(); ++i)
        if (s.OriginalImages()[static_cast<std::size_t>(i)].Kind == kind
            && s.FindImageByName(s.ImageNameList()[i]) == i)
            found.push_back(i);
    return found;
}

// Drags `file` from another program into `window` at `enter` (in the window's
// coordinates, at its edge as a file manager's drag comes in), moves it to `at` and drops
// it there, as the platform does: the window sees every step, and a drag it refuses on
// entering, or at the last move, is not dropped. False when it was not taken.
inline bool DragAcross(QWidget* window, const QPoint& enter, const QPoint& at, const QString& file)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent entering(enter, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &entering);
    if (!entering.isAccepted())
        return false;
    bool accepted = false;
    for (int step = 0; step <= 4; ++step) {
        const QPoint p = enter + (at - enter) * step / 4;
        QDragMoveEvent move(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &move);
        accepted = move.isAccepted();
    }
    if (!accepted) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(window, &leave);
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

// Drags `file` from another program over `target` to `at` (in the target's coordinates)
// and drops it there, as DragAcross does with the drag entering there.
inline bool Drop(QWidget* target, const QPoint& at, const QString& file) { return DragAcross(target, at, at, file); }

} // namespace glyphsmith::gui::test
