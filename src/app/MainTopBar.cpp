// The main window's top bar: the command buttons with their menus, the thumbnail size and
// hue, the options, and the look and language lists.
#include "MainWindow.h"

#include "EditController.h"
#include "FitController.h"
#include "HistoryController.h"
#include "ListController.h"
#include "PackController.h"
#include "PatchController.h"
#include "ProjectController.h"
#include "SettingsController.h"
#include "ThemeController.h"
#include "TopBar.h"
#include "WindowControls.h"
#include "WindowTexts.h"
#include "core/base/Translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace glyphsmith::gui {

namespace {

constexpr int kImageButtonSize = 45;

QFrame* Separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A button's menu: its own command and the ones beside it.
void AddMenu(QToolButton* button, const char* name, const QList<QAction*>& commands)
{
    auto* menu = new QMenu(button);
    menu->setObjectName(QLatin1String(name));
    menu->addActions(commands);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

} // namespace

QToolButton* TfmMain::NewImageButton(const char* name, QAction* action, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setDefaultAction(action);
    button->setFixedSize(kImageButtonSize, kImageButtonSize);
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    return button;
}

QWidget* TfmMain::CreateTopBar()
{
    topBar_ = new TopBar(this);
    QWidget* bar = topBar_;
    QHBoxLayout* row = topBar_->Buttons();

    QToolButton* btOpenFw = NewImageButton("btOpenFw", project_->acOpen, bar);
    btDelImg = NewImageButton("btDelImg", edit_->acDeleteImg, bar);
    QToolButton* btLoadProject = NewImageButton("btLoadProject", project_->acLoadProject, bar);
    QToolButton* btSaveImg = NewImageButton("btSaveImg", edit_->acSaveImg, bar);
    QToolButton* btReplaceImg = NewImageButton("btReplaceImg", edit_->acReplaceImg, bar);
    project_->CreateRecentMenus(btOpenFw, btLoadProject);
    // The folder commands beside their single-picture ones.
    AddMenu(btSaveImg, "pmSaveImage", {edit_->acSaveImg, pack_->acSaveAllImages});
    AddMenu(btReplaceImg, "pmReplaceImage", {edit_->acReplaceImg, pack_->acReplaceFromFolder});
    // The theme in view beside the patch that makes it.
    QToolButton* btMakeVKP = NewImageButton("btMakeVKP", patch_->acMakeVKP, bar);
    AddMenu(btMakeVKP, "pmMakeVKP", {patch_->acMakeVKP, theme_->acShowTheme});
    // A patch of this firmware, or one carried from another.
    QToolButton* btOpenPatch = NewImageButton("btOpenPatch", patch_->acOpenPatch, bar);
    AddMenu(btOpenPatch, "pmOpenPatch", {patch_->acOpenPatch, patch_->acPortPatch});
    QWidget* history = history_->CreateButtons(bar);
    const QList<QWidget*> buttons = {btOpenFw,
                                     btOpenPatch,
                                     Separator(bar),
                                     btSaveImg,
                                     btDelImg,
                                     btReplaceImg,
                                     history,
                                     Separator(bar),
                                     btMakeVKP,
                                     NewImageButton("btClearFW", edit_->acClearFW, bar),
                                     Separator(bar),
                                     btLoadProject,
                                     NewImageButton("btSaveProject", project_->acSaveProject, bar),
                                     Separator(bar),
                                     NewImageButton("btAbout", acAbout, bar)};
    for (QWidget* w : buttons) {
        row->addWidget(w);
        if (w == history)
            for (QToolButton* button : w->findChildren<QToolButton*>()) // undo above redo
                topBarTabOrder_.append(button);
        else if (qobject_cast<QToolButton*>(w))
            topBarTabOrder_.append(w);
    }
    // Left-aligned where it stands as a row of its own.
    row->addStretch();

    row = topBar_->Options();

    // Thumbnail size and hue. These controls and the options below take their values from
    // the settings (StoredSettingsTable), the first run's included.
    QSpinBox* seThumbHeight = list_->seThumbHeight;
    auto* thumbs = new QVBoxLayout;
    thumbs->setSpacing(2);
    auto* thumbLabel = new QLabel(bar);
    thumbLabel->setObjectName(QStringLiteral("lbThumbHeight"));
    SetText(thumbLabel, TrNoop("Thumnail size:"));
    thumbLabel->setBuddy(seThumbHeight);
    // As wide as the controls under it: a long caption takes a second line, not the width
    // of a small screen.
    thumbLabel->setWordWrap(true);
    thumbLabel->setFixedWidth(84);
    thumbs->addStretch();
    thumbs->addWidget(thumbLabel);
    thumbs->addWidget(seThumbHeight);
    thumbs->addSpacing(4);
    thumbs->addWidget(settings_->tbHue);
    thumbs->addStretch();
    row->addLayout(thumbs);
    row->addSpacing(8);

    // Options.
    auto* options = new QVBoxLayout;
    options->setSpacing(0);
    options->addStretch();
    options->addWidget(list_->cbStretchPreview);
    options->addWidget(edit_->cbFixColors);
    options->addLayout(fit_->CreateOptions());
    options->addWidget(cbExpertMode);
    options->addWidget(patch_->cbAllGraphicsInVKP);
    options->addStretch();
    row->addLayout(options);
    row->addStretch(1);

    // Look and language.
    auto* look = new QGridLayout;
    look->setVerticalSpacing(0);
    look->setHorizontalSpacing(4);
    auto* skinLabel = new QLabel(bar);
    skinLabel->setObjectName(QStringLiteral("lbSkins"));
    SetText(skinLabel, TrNoop("Look&&feel:"));
    skinLabel->setBuddy(settings_->cbSkins);
    auto* languageLabel = new QLabel(bar);
    languageLabel->setObjectName(QStringLiteral("lbLanguage"));
    SetText(languageLabel, TrNoop("Language:"));
    languageLabel->setBuddy(settings_->cbLanguage);
    look->addWidget(skinLabel, 0, 0);
    look->addWidget(settings_->cbSkins, 1, 0);
    look->addWidget(languageLabel, 2, 0);
    look->addWidget(settings_->cbLanguage, 3, 0);
    row->addLayout(look);
    topBarTabOrder_ += {
        seThumbHeight,         settings_->tbHue, list_->cbStretchPreview,    edit_->cbFixColors, fit_->cbFitColors,
        fit_->seMinFitQuality, cbExpertMode,     patch_->cbAllGraphicsInVKP, settings_->cbSkins, settings_->cbLanguage};
    return topBar_;
}

} // namespace glyphsmith::gui
