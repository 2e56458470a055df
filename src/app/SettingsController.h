#pragma once

#include "MainParts.h"
#include "StoredSettings.h"

#include <QObject>
#include <QStringList>

#include <vector>

class QComboBox;
class QSettings;
class QSlider;

namespace glyphsmith::gui {

class ListController;
class SkinManager;

// Settings, skins and language: the skin of the windows with its hue, the language of their
// texts, and the handlers around reading and writing the settings (the choices themselves
// are each feature's).
class SettingsController : public QObject {
    Q_OBJECT
public:
    SettingsController(const MainParts& parts, ListController& list);

    SkinManager* Skins() const { return sSkinManager1; }
    // The skin and the hue, as the settings keep them.
    std::vector<StoredSetting> StoredSettings();

    // Gives every panel and tool bar of the window the section of the skin shown.
    void cbSkinsChange();
    void sSkinManager1AfterChange();
    void tbHueChange();
    // Selects the language chosen; the windows then show their texts in it (LanguageChanged).
    void cbLanguageChange();

    // Around reading the settings: the language, and the skin's section for the window.
    void JvFormStorage1RestorePlacement(QSettings& settings);
    void JvFormStorage1AfterRestorePlacement();
    // Around writing them: the language, and the settings' version.
    void JvFormStorage1SavePlacement(QSettings& settings);
    void JvFormStorage1AfterSavePlacement(QSettings& settings);

    QComboBox* cbSkins = nullptr;
    QComboBox* cbLanguage = nullptr;
    QSlider* tbHue = nullptr;

Q_SIGNALS:
    // Another language was selected: every window shows its texts in it.
    void LanguageChanged();

private:
    void CreateSkinsAndLanguages();
    void SetInfoLabelColours();
    // The skin in use selected in the list ("No skin" while skinning is off), and its colours.
    void ShowSkinInUse();
    QString NoSkinText() const;

    MainParts parts_;
    ListController& list_;
    SkinManager* sSkinManager1 = nullptr;
    QStringList LanguageCodes; // item k of cbLanguage stands for code k
};

} // namespace glyphsmith::gui
