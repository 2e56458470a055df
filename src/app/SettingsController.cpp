// Settings, skins and language: the look of the windows, the language of their texts, and
// the settings kept beside the choices of each feature.
#include "SettingsController.h"

#include "ListController.h"
#include "SkinManager.h"
#include "WindowControls.h"
#include "WindowTexts.h"
#include "core/base/ProgramFiles.h"
#include "core/base/Translation.h"

#include <QComboBox>
#include <QSettings>
#include <QSlider>

namespace glyphsmith::gui {

namespace {

constexpr int kSettingsVersion = 203;

} // namespace

SettingsController::SettingsController(const MainParts& parts, ListController& list)
    : QObject(parts.window)
    , parts_(parts)
    , list_(list)
{
    tbHue = new QSlider(Qt::Horizontal, parts_.window);
    tbHue->setObjectName(QStringLiteral("tbHue"));
    tbHue->setRange(0, 35);
    SetHint(tbHue, TrNoop("Color hue"));
    tbHue->setFixedWidth(84);
    // Never narrower than their longest item in the language shown; one as wide as the other.
    cbSkins = new QComboBox(parts_.window);
    cbSkins->setObjectName(QStringLiteral("cbSkins"));
    cbLanguage = new QComboBox(parts_.window);
    cbLanguage->setObjectName(QStringLiteral("cbLanguage"));
    for (QComboBox* box : {cbSkins, cbLanguage}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    }
    CreateSkinsAndLanguages();
}

std::vector<StoredSetting> SettingsController::StoredSettings()
{
    return {
        // The skin is applied as soon as it is set.
        {QStringLiteral("sSkinManager1_SkinName"), SkinManager::BuiltInSkin(),
         [this] { return QVariant(sSkinManager1->SkinName()); },
         [this](const QVariant& name) { sSkinManager1->SetSkinName(name.toString()); }},
        {QStringLiteral("sSkinManager1_Active"), true, [this] { return QVariant(sSkinManager1->Active()); },
         [this](const QVariant& active) { sSkinManager1->SetActive(active.toBool()); }},
        ControlSetting("tbHue_Position", tbHue, 0),
    };
}

QString SettingsController::NoSkinText() const { return Tr("No skin"); }

void SettingsController::CreateSkinsAndLanguages()
{
    sSkinManager1 = new SkinManager(this);
    sSkinManager1->setObjectName(QStringLiteral("sSkinManager1"));
    sSkinManager1->SetSkinFolders(FindDataPaths(QStringLiteral("Skins")));
    cbSkins->clear();
    cbSkins->addItem(NoSkinText());
    cbSkins->addItems(sSkinManager1->SkinNames());
    connect(sSkinManager1, &SkinManager::AfterChange, this, &SettingsController::sSkinManager1AfterChange);

    // The languages on offer, each by its own name: the subfolders of "locale".
    LanguageCodes = glyphsmith::LanguageCodes();
    cbLanguage->clear();
    for (const QString& code : LanguageCodes)
        cbLanguage->addItem(LanguageName(code));

    // A person's choice; the settings choose without these handlers.
    connect(cbSkins, &QComboBox::activated, this, &SettingsController::cbSkinsChange);
    connect(cbLanguage, &QComboBox::activated, this, &SettingsController::cbLanguageChange);
    connect(tbHue, &QSlider::valueChanged, this, &SettingsController::tbHueChange);
}

void SettingsController::cbLanguageChange()
{
    const int index = cbLanguage->currentIndex();
    const QString code = index >= 0 && index < LanguageCodes.size() ? LanguageCodes[index] : QStringLiteral("en");
    SelectLanguage(code);
    if (cbSkins->count() > 0)
        cbSkins->setItemText(0, NoSkinText());
    Q_EMIT LanguageChanged();
}

void SettingsController::cbSkinsChange()
{
    const QString chosen = cbSkins->currentText();
    if (chosen != NoSkinText()) {
        ApplyPanelSection(parts_.window, PanelSectionFor(chosen));
        sSkinManager1->SetSkinName(chosen);
        sSkinManager1->SetActive(true);
    } else {
        sSkinManager1->SetActive(false);
    }
    SetInfoLabelColours();
}

void SettingsController::sSkinManager1AfterChange()
{
    ShowSkinInUse();
    list_.BoundThumbnailSize(); // a skin may give the rows another font
}

void SettingsController::ShowSkinInUse()
{
    if (sSkinManager1->Active())
        cbSkins->setCurrentIndex(
            cbSkins->findText(sSkinManager1->SkinName(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    else
        cbSkins->setCurrentIndex(0);
    SetInfoLabelColours();
}

void SettingsController::tbHueChange() { sSkinManager1->SetHueOffset(tbHue->value() * 10); }

void SettingsController::SetInfoLabelColours() { list_.SetSkinned(sSkinManager1->Active()); }

void SettingsController::JvFormStorage1RestorePlacement(QSettings& settings)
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
    ShowSkinInUse();
}

void SettingsController::JvFormStorage1AfterRestorePlacement()
{
    const int shown = cbSkins->currentIndex();
    ApplyPanelSection(parts_.window, PanelSectionFor(shown > 0 ? cbSkins->currentText() : QString()));
    list_.ShowFilterToggleCaption();
}

void SettingsController::JvFormStorage1SavePlacement(QSettings& settings)
{
    const int index = cbLanguage->currentIndex();
    settings.setValue(QStringLiteral("Language"),
                      index >= 0 && index < LanguageCodes.size() ? LanguageCodes[index] : QStringLiteral("en"));
}

void SettingsController::JvFormStorage1AfterSavePlacement(QSettings& settings)
{
    settings.setValue(QStringLiteral("Version"), kSettingsVersion);
}

} // namespace glyphsmith::gui
