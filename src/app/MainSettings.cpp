// The main window's settings, skins and language: what the window remembers between runs,
// its look, and the language of its texts.
#include "MainWindow.h"

#include "AboutWindow.h"
#include "SkinManager.h"
#include "WaitWindow.h"
#include "WindowTexts.h"
#include "core/base/ProgramFiles.h"
#include "core/base/Translation.h"
#include "core/firmware/ImageTable.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStringListModel>
#include <QToolButton>

#include <optional>

namespace glyphsmith::gui {

namespace {

const QString kGroup = QStringLiteral("fmMain");
constexpr int kSettingsVersion = 203;

// A stored boolean: QSettings' own values, and the texts TRUE, YES, Y and FALSE, NO, N in
// any letter case. Nothing for a value that is missing or none of these.
std::optional<bool> ReadBool(const QSettings& settings, const QString& name)
{
    const QVariant value = settings.value(name);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toUpper();
    if (text == QLatin1String("TRUE") || text == QLatin1String("YES") || text == QLatin1String("Y"))
        return true;
    if (text == QLatin1String("FALSE") || text == QLatin1String("NO") || text == QLatin1String("N"))
        return false;
    return std::nullopt;
}

std::optional<int> ReadInt(const QSettings& settings, const QString& name)
{
    bool ok = false;
    const int value = settings.value(name).toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<QString> ReadText(const QSettings& settings, const QString& name)
{
    const QVariant value = settings.value(name);
    return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// The user's settings store; on systems with a registry, the registry.
std::unique_ptr<QSettings> OpenSettings()
{
    auto settings = std::make_unique<QSettings>(QSettings::defaultFormat(), QSettings::UserScope,
                                                QLatin1String(kOrganizationName), QLatin1String(kApplicationName));
    settings->beginGroup(kGroup);
    return settings;
}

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

    // The languages on offer, by their English names: the subfolders of "locale".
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
    if (fmWait)
        fmWait->Translate();
    if (fmAbout)
        fmAbout->Translate();
    // The texts built from the firmware (the picture count, the table data, the current
    // picture's panels, the free space) again in the new language; not in the middle of a
    // command, which owns them then.
    RunCommand([this] {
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
}

void TfmMain::tbHueChange() { sSkinManager1->SetHueOffset(tbHue->value() * 10); }

void TfmMain::SetInfoLabelColours()
{
    for (QLabel* label : {lbOrigImageInfo, lbImageInfo}) {
        if (sSkinManager1->Active()) {
            label->setPalette(QPalette());
        } else {
            QPalette palette;
            palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
            label->setPalette(palette);
        }
    }
}

void TfmMain::ReadSettings()
{
    const std::unique_ptr<QSettings> settings = OpenSettings();
    const QSettings& s = *settings;
    // The placement and the stored properties; setting them applies them.
    if (const QVariant geometry = s.value(QStringLiteral("Geometry")); geometry.isValid())
        restoreGeometry(geometry.toByteArray());
    if (const auto v = ReadText(s, QStringLiteral("sSkinManager1_SkinName")))
        sSkinManager1->SetSkinName(*v);
    if (const auto v = ReadBool(s, QStringLiteral("sSkinManager1_Active")))
        sSkinManager1->SetActive(*v);
    if (const auto v = ReadBool(s, QStringLiteral("cbStretchPreview_Checked")))
        cbStretchPreview->setChecked(*v);
    if (const auto v = ReadInt(s, QStringLiteral("seThumbHeight_Value")))
        seThumbHeight->setValue(*v);
    if (const auto v = ReadInt(s, QStringLiteral("sSplitter1_Left")))
        SetLeftColumnWidth(sSplitter1, *v);
    if (const auto v = ReadBool(s, QStringLiteral("cbFixColors_Checked")))
        cbFixColors->setChecked(*v);
    if (const auto v = ReadBool(s, QStringLiteral("cbFitColors_Checked")))
        cbFitColors->setChecked(*v);
    if (const auto v = ReadInt(s, QStringLiteral("seMinFitQuality_Value")))
        seMinFitQuality->setValue(*v);
    if (const auto v = ReadBool(s, QStringLiteral("cbExpertMode_Checked")))
        cbExpertMode->setChecked(*v);
    if (const auto v = ReadBool(s, QStringLiteral("pnFilter_Visible")))
        pnFilter->setVisible(*v);
    if (const auto v = ReadInt(s, QStringLiteral("tbHue_Position")))
        tbHue->setValue(*v);
    if (const auto v = ReadInt(s, QStringLiteral("sPanel6_Width")))
        SetLeftColumnWidth(sSplitter1, *v);
    if (const auto v = ReadBool(s, QStringLiteral("cbUseNames_Checked")))
        cbUseNames->setChecked(*v);
    recentFirmware_.Read(s);
    recentProjects_.Read(s);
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
    const std::unique_ptr<QSettings> settings = OpenSettings();
    QSettings& s = *settings;
    JvFormStorage1SavePlacement(s);
    s.setValue(QStringLiteral("Geometry"), saveGeometry());
    s.setValue(QStringLiteral("sSkinManager1_SkinName"), sSkinManager1->SkinName());
    s.setValue(QStringLiteral("sSkinManager1_Active"), sSkinManager1->Active());
    s.setValue(QStringLiteral("cbStretchPreview_Checked"), cbStretchPreview->isChecked());
    s.setValue(QStringLiteral("seThumbHeight_Value"), seThumbHeight->value());
    s.setValue(QStringLiteral("sSplitter1_Left"), sSplitter1->sizes().value(0));
    s.setValue(QStringLiteral("cbFixColors_Checked"), cbFixColors->isChecked());
    s.setValue(QStringLiteral("cbFitColors_Checked"), cbFitColors->isChecked());
    s.setValue(QStringLiteral("seMinFitQuality_Value"), seMinFitQuality->value());
    s.setValue(QStringLiteral("cbExpertMode_Checked"), cbExpertMode->isChecked());
    s.setValue(QStringLiteral("pnFilter_Visible"), !pnFilter->isHidden());
    s.setValue(QStringLiteral("tbHue_Position"), tbHue->value());
    s.setValue(QStringLiteral("sPanel6_Width"), sSplitter1->sizes().value(0));
    s.setValue(QStringLiteral("cbUseNames_Checked"), cbUseNames->isChecked());
    JvFormStorage1AfterSavePlacement(s);
    s.sync();
}

// Written at once, not only when the window closes: they are the way back to work.
void TfmMain::StoreRecentFiles()
{
    const std::unique_ptr<QSettings> settings = OpenSettings();
    recentFirmware_.Write(*settings);
    recentProjects_.Write(*settings);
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
