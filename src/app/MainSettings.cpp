// What the main window remembers between runs: the choices of every feature, its own sizes,
// and the language, read when the window is made and written when it closes; and the window
// shown again in the language just chosen.
#include "MainWindow.h"

#include "AboutWindow.h"
#include "CommandGate.h"
#include "EditController.h"
#include "FitController.h"
#include "HistoryController.h"
#include "ListController.h"
#include "NamesController.h"
#include "ProjectController.h"
#include "SettingsController.h"
#include "StoredSettings.h"
#include "WaitWindow.h"
#include "WindowControls.h"
#include "WindowTexts.h"
#include "core/base/Translation.h"
#include "core/firmware/ImageTable.h"

#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QSplitter>

namespace glyphsmith::gui {

namespace {

void SetLeftColumnWidth(QSplitter* splitter, int width)
{
    if (width <= 0)
        return;
    QList<int> sizes = splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    splitter->setSizes({width, qMax(1, total - width)});
}

template <class T>
void Append(std::vector<T>& table, std::vector<T> more)
{
    table.insert(table.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

} // namespace

std::vector<StoredSetting> TfmMain::StoredSettingsTable()
{
    // The left column's width is stored twice, as the splitter's position and as the
    // column's width, and read from either.
    const auto leftColumn = [this](const char* key) {
        return StoredSetting{QLatin1String(key), kLeftColumnWidth,
                             [this] { return QVariant(sSplitter1->sizes().value(0)); },
                             [this](const QVariant& width) { SetLeftColumnWidth(sSplitter1, width.toInt()); }};
    };
    std::vector<StoredSetting> table{
        // The placement: an empty one keeps the window's designed size.
        {QStringLiteral("Geometry"), QByteArray(), [this] { return QVariant(saveGeometry()); },
         [this](const QVariant& geometry) {
             if (!geometry.toByteArray().isEmpty())
                 restoreGeometry(geometry.toByteArray());
         }},
        leftColumn("sSplitter1_Left"),
        leftColumn("sPanel6_Width"),
        // Moved by the user, the column keeps its width; else it follows the names.
        {QStringLiteral("sSplitter1_Chosen"), false, [this] { return QVariant(listWidthChosen_); },
         [this](const QVariant& chosen) { listWidthChosen_ = chosen.toBool(); }},
        ControlSetting("cbExpertMode_Checked", cbExpertMode, false),
    };
    Append(table, settings_->StoredSettings());
    Append(table, list_->StoredSettings());
    Append(table, edit_->StoredSettings());
    Append(table, fit_->StoredSettings());
    Append(table, names_->StoredSettings());
    return table;
}

void TfmMain::ReadSettings()
{
    const std::unique_ptr<QSettings> settings = OpenWindowSettings();
    // Setting the stored values applies them: the skin is loaded, the hue turned, the
    // options and sizes taken.
    ReadStoredSettings(*settings, StoredSettingsTable());
    project_->ReadSettings(*settings);
    fileDialogs_.Read(*settings);
    settings_->JvFormStorage1RestorePlacement(*settings);
    settings_->JvFormStorage1AfterRestorePlacement();
}

void TfmMain::WriteSettings()
{
    const std::unique_ptr<QSettings> settings = OpenWindowSettings();
    settings_->JvFormStorage1SavePlacement(*settings);
    WriteStoredSettings(*settings, StoredSettingsTable());
    settings_->JvFormStorage1AfterSavePlacement(*settings);
    settings->sync();
}

void TfmMain::ShowInLanguage()
{
    TranslateTexts(this);
    history_->Refresh(); // the hints of undo and redo name their steps again
    gate_->WaitWindow()->Translate();
    list_->Translate();
    if (fmAbout)
        fmAbout->Translate();
    // The texts built from the firmware (the picture count, the table data, the current
    // picture's panels, the free space) again in the new language; not in the middle of a
    // command, which owns them then.
    gate_->Run([this] {
        if (!sbStatusPanel1->text().isEmpty())
            SetStatusText(1, ImagesFoundText(session_.ImageNameList().size()));
        if (!session_.ImageNameList().isEmpty())
            ShowTableInfo();
        list_->lbImagesClick();
        ShowFreeSpaceLine();
    });
}

} // namespace glyphsmith::gui
