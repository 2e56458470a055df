// The main window's settings, skins and language: what the window remembers between runs,
// its look, and the language of its texts.
#include "MainWindow.h"

#include "AboutWindow.h"
#include "CommandGate.h"
#include "PicturePanes.h"
#include "RecentFilesMenu.h"
#include "SkinManager.h"
#include "StoredSettings.h"
#include "WaitWindow.h"
#include "WindowControls.h"
#include "WindowTexts.h"
#include "core/base/ProgramFiles.h"
#include "core/base/Translation.h"
#include "core/firmware/ImageTable.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStringListModel>
#include <QToolButton>

namespace glyphsmith::gui {

namespace {

constexpr int kSettingsVersion = 203;

void SetLeftColumnWidth(QSplitter* splitter, int width)
{
    if (width <= 0)
        return;
    QList<int> sizes = splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    splitter->setSizes({width, qMax(1, total - width)});
}

} // namespace

QString TfmMain::NoSkinText() const { return Tr("No skin"); }

void TfmMain::CreateSkinsAndLanguages()
{
    sSkinManager1 = new SkinManager(this);
    sSkinManager1->setObjectName(QStringLiteral("sSkinManager1"));
    sSkinManager1->SetSkinFolders(FindDataPaths(QStringLiteral("Skins")));
    cbSkins->clear();
    cbSkins->addItem(NoSkinText());
    cbSkins->addItems(sSkinManager1->SkinNames());
    connect(sSkinManager1, &SkinManager::AfterChange, this, &TfmMain::sSkinManager1AfterChange);

    // The languages on offer, each by its own name: the subfolders of "locale".
    LanguageCodes = glyphsmith::LanguageCodes();
    cbLanguage->clear();
    for (const QString& code : LanguageCodes)
        cbLanguage->addItem(LanguageName(code));

    // A person's choice; the settings choose without these handlers.
    connect(cbSkins, &QComboBox::activated, this, &TfmMain::cbSkinsChange);
    connect(cbLanguage, &QComboBox::activated, this, &TfmMain::cbLanguageChange);
    connect(tbHue, &QSlider::valueChanged, this, &TfmMain::tbHueChange);
}

void TfmMain::cbLanguageChange()
{
    const int index = cbLanguage->currentIndex();
    const QString code = index >= 0 && index < LanguageCodes.size() ? LanguageCodes[index] : QStringLiteral("en");
    SelectLanguage(code);
    TranslateTexts(this);
    HistoryChanged(); // the hints of undo and redo name their steps again
    if (cbSkins->count() > 0)
        cbSkins->setItemText(0, NoSkinText());
    gate_->WaitWindow()->Translate();
    panes_->Translate();
    deletedMark_ = DeletedMarkPicture();
    if (fmAbout)
        fmAbout->Translate();
    // The texts built from the firmware (the picture count, the table data, the current
    // picture's panels, the free space) again in the new language; not in the middle of a
    // command, which owns them then.
    gate_->Run([this] {
        if (!sbStatusPanel1->text().isEmpty())
            SetStatusText(1, ImagesFoundText(session_.ImageNameList.size()));
        if (!session_.ImageNameList.isEmpty())
            ShowTableInfo();
        lbImagesClick();
        session_.ShowFreeSpace();
    });
}

void TfmMain::cbSkinsChange()
{
    const QString chosen = cbSkins->currentText();
    if (chosen != NoSkinText()) {
        ApplyPanelSection(this, PanelSectionFor(chosen));
        sSkinManager1->SetSkinName(chosen);
        sSkinManager1->SetActive(true);
    } else {
        sSkinManager1->SetActive(false);
    }
    SetInfoLabelColours();
}

void TfmMain::sSkinManager1AfterChange()
{
    if (sSkinManager1->Active())
        cbSkins->setCurrentIndex(
            cbSkins->findText(sSkinManager1->SkinName(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    else
        cbSkins->setCurrentIndex(0);
    SetInfoLabelColours();
    BoundThumbnailSize(); // a skin may give the rows another font
}

void TfmMain::tbHueChange() { sSkinManager1->SetHueOffset(tbHue->value() * 10); }

void TfmMain::SetInfoLabelColours() { panes_->SetSkinned(sSkinManager1->Active()); }

std::vector<StoredSetting> TfmMain::StoredSettingsTable()
{
    // The left column's width is stored twice, as the splitter's position and as the
    // column's width, and read from either.
    const auto leftColumn = [this](const char* key) {
        return StoredSetting{QLatin1String(key), kLeftColumnWidth,
                             [this] { return QVariant(sSplitter1->sizes().value(0)); },
                             [this](const QVariant& width) { SetLeftColumnWidth(sSplitter1, width.toInt()); }};
    };
    return {
        // The placement: an empty one keeps the window's designed size.
        {QStringLiteral("Geometry"), QByteArray(), [this] { return QVariant(saveGeometry()); },
         [this](const QVariant& geometry) {
             if (!geometry.toByteArray().isEmpty())
                 restoreGeometry(geometry.toByteArray());
         }},
        // The skin is applied as soon as it is set.
        {QStringLiteral("sSkinManager1_SkinName"), SkinManager::BuiltInSkin(),
         [this] { return QVariant(sSkinManager1->SkinName()); },
         [this](const QVariant& name) { sSkinManager1->SetSkinName(name.toString()); }},
        {QStringLiteral("sSkinManager1_Active"), true, [this] { return QVariant(sSkinManager1->Active()); },
         [this](const QVariant& active) { sSkinManager1->SetActive(active.toBool()); }},
        ControlSetting("cbStretchPreview_Checked", cbStretchPreview, false),
        ControlSetting("seThumbHeight_Value", seThumbHeight, 40),
        leftColumn("sSplitter1_Left"),
        // Moved by the user, the column keeps its width; else it follows the names.
        {QStringLiteral("sSplitter1_Chosen"), false, [this] { return QVariant(listWidthChosen_); },
         [this](const QVariant& chosen) { listWidthChosen_ = chosen.toBool(); }},
        ControlSetting("cbFixColors_Checked", cbFixColors, true),
        ControlSetting("cbFitColors_Checked", cbFitColors, false),
        ControlSetting("seMinFitQuality_Value", seMinFitQuality, kDefaultMinFitQuality),
        ControlSetting("cbExpertMode_Checked", cbExpertMode, false),
        {QStringLiteral("pnFilter_Visible"), true, [this] { return QVariant(!pnFilter->isHidden()); },
         [this](const QVariant& visible) { pnFilter->setVisible(visible.toBool()); }},
        ControlSetting("tbHue_Position", tbHue, 0),
        leftColumn("sPanel6_Width"),
        ControlSetting("cbUseNames_Checked", cbUseNames, false),
        ControlSetting("cbShowNewPictures_Checked", cbShowNewPictures, false),
        // The names file chosen; empty: the one found where the program's files are.
        {QStringLiteral("NamesFile"), QString(), [this] { return QVariant(session_.Options.NamesFile); },
         [this](const QVariant& file) { session_.Options.NamesFile = file.toString(); }},
    };
}

void TfmMain::ReadSettings()
{
    const std::unique_ptr<QSettings> settings = OpenWindowSettings();
    // Setting the stored values applies them: the skin is loaded, the hue turned, the
    // options and sizes taken.
    ReadStoredSettings(*settings, StoredSettingsTable());
    recentFirmware_->Read(*settings);
    recentProjects_->Read(*settings);
    fileDialogs_.Read(*settings);
    JvFormStorage1RestorePlacement(*settings);
    JvFormStorage1AfterRestorePlacement();
}

void TfmMain::JvFormStorage1RestorePlacement(QSettings& settings)
{
    const QString language = settings.value(QStringLiteral("Language"), QStringLiteral("en")).toString();
    int index = 0;
    for (int k = 0; k < LanguageCodes.size(); ++k)
        if (LanguageCodes[k].compare(language, Qt::CaseInsensitive) == 0) {
            index = k;
            break;
        }
    cbLanguage->setCurrentIndex(LanguageCodes.isEmpty() ? -1 : index);
    cbLanguageChange();
    if (sSkinManager1->Active())
        cbSkins->setCurrentIndex(
            cbSkins->findText(sSkinManager1->SkinName(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    else
        cbSkins->setCurrentIndex(0);
    SetInfoLabelColours();
}

void TfmMain::JvFormStorage1AfterRestorePlacement()
{
    const int shown = cbSkins->currentIndex();
    ApplyPanelSection(this, PanelSectionFor(shown > 0 ? cbSkins->currentText() : QString()));
    ShowFilterToggleCaption();
}

void TfmMain::WriteSettings()
{
    const std::unique_ptr<QSettings> settings = OpenWindowSettings();
    JvFormStorage1SavePlacement(*settings);
    WriteStoredSettings(*settings, StoredSettingsTable());
    JvFormStorage1AfterSavePlacement(*settings);
    settings->sync();
}

void TfmMain::JvFormStorage1SavePlacement(QSettings& settings)
{
    const int index = cbLanguage->currentIndex();
    settings.setValue(QStringLiteral("Language"),
                      index >= 0 && index < LanguageCodes.size() ? LanguageCodes[index] : QStringLiteral("en"));
}

void TfmMain::JvFormStorage1AfterSavePlacement(QSettings& settings)
{
    settings.setValue(QStringLiteral("Version"), kSettingsVersion);
}

} // namespace glyphsmith::gui
