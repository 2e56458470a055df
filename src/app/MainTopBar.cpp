// The main window's top bar: the command buttons with their menus, the thumbnail size and
// hue, the options, and the look and language lists.
#include "MainWindow.h"

#include "HistoryControls.h"
#include "RecentFilesMenu.h"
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

    QToolButton* btOpenFw = NewImageButton("btOpenFw", acOpen, bar);
    btDelImg = NewImageButton("btDelImg", acDeleteImg, bar);
    QToolButton* btLoadProject = NewImageButton("btLoadProject", acLoadProject, bar);
    QToolButton* btSaveImg = NewImageButton("btSaveImg", acSaveImg, bar);
    QToolButton* btReplaceImg = NewImageButton("btReplaceImg", acReplaceImg, bar);
    recentFirmware_ = new RecentFilesMenu(btOpenFw, "pmRecentFirmware", QStringLiteral("RecentFirmware"), *gate_,
                                          *dialogs_, [this](const QString& file) { OpenFirmwareFile(file); });
    recentProjects_ = new RecentFilesMenu(btLoadProject, "pmRecentProjects", QStringLiteral("RecentProjects"), *gate_,
                                          *dialogs_, [this](const QString& file) { LoadProjectFile(file); });
    // The folder commands beside their single-picture ones.
    AddMenu(btSaveImg, "pmSaveImage", {acSaveImg, acSaveAllImages});
    AddMenu(btReplaceImg, "pmReplaceImage", {acReplaceImg, acReplaceFromFolder});
    // The theme in view beside the patch that makes it.
    QToolButton* btMakeVKP = NewImageButton("btMakeVKP", acMakeVKP, bar);
    AddMenu(btMakeVKP, "pmMakeVKP", {acMakeVKP, acShowTheme});
    // A patch of this firmware, or one carried from another.
    QToolButton* btOpenPatch = NewImageButton("btOpenPatch", acOpenPatch, bar);
    AddMenu(btOpenPatch, "pmOpenPatch", {acOpenPatch, acPortPatch});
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
                                     NewImageButton("btClearFW", acClearFW, bar),
                                     Separator(bar),
                                     btLoadProject,
                                     NewImageButton("btSaveProject", acSaveProject, bar),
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

    // Thumbnail size. This control and the options below take their values from the
    // settings (StoredSettingsTable), the first run's included.
    auto* thumbs = new QVBoxLayout;
    thumbs->setSpacing(2);
    seThumbHeight = new QSpinBox(bar);
    seThumbHeight->setObjectName(QStringLiteral("seThumbHeight"));
    seThumbHeight->setRange(0, 256);
    seThumbHeight->setFixedWidth(84);
    auto* thumbLabel = new QLabel(bar);
    thumbLabel->setObjectName(QStringLiteral("lbThumbHeight"));
    SetText(thumbLabel, TrNoop("Thumnail size:"));
    thumbLabel->setBuddy(seThumbHeight);
    // As wide as the controls under it: a long caption takes a second line, not the width
    // of a small screen.
    thumbLabel->setWordWrap(true);
    thumbLabel->setFixedWidth(84);
    tbHue = new QSlider(Qt::Horizontal, bar);
    tbHue->setObjectName(QStringLiteral("tbHue"));
    tbHue->setRange(0, 35);
    SetHint(tbHue, TrNoop("Color hue"));
    tbHue->setFixedWidth(84);
    thumbs->addStretch();
    thumbs->addWidget(thumbLabel);
    thumbs->addWidget(seThumbHeight);
    thumbs->addSpacing(4);
    thumbs->addWidget(tbHue);
    thumbs->addStretch();
    row->addLayout(thumbs);
    row->addSpacing(8);
    connect(seThumbHeight, &QSpinBox::valueChanged, this, &TfmMain::seThumbHeightChange);

    // Options.
    auto* options = new QVBoxLayout;
    options->setSpacing(0);
    cbStretchPreview = NewCheckBox("cbStretchPreview", TrNoop("Stretch preview"), false, bar);
    cbFixColors = NewCheckBox("cbFixColors", TrNoop("Fix colors and optimize image"), false, bar);
    cbExpertMode = NewCheckBox("cbExpertMode", TrNoop("Expert mode"), false, bar);
    cbAllGraphicsInVKP = NewCheckBox("cbAllGraphicsInVKP", TrNoop("Include all graphics in VKP"), false, bar);
    cbFitColors = NewCheckBox("cbFitColors", TrNoop("Reduce colors to fit"), false, bar);
    seMinFitQuality = new QSpinBox(bar);
    seMinFitQuality->setObjectName(QStringLiteral("seMinFitQuality"));
    seMinFitQuality->setRange(0, 100);
    auto* fit = new QHBoxLayout;
    fit->setSpacing(4);
    fit->addWidget(cbFitColors);
    fit->addWidget(seMinFitQuality);
    fit->addStretch();
    options->addStretch();
    for (QCheckBox* box : {cbStretchPreview, cbFixColors})
        options->addWidget(box);
    options->addLayout(fit);
    for (QCheckBox* box : {cbExpertMode, cbAllGraphicsInVKP})
        options->addWidget(box);
    options->addStretch();
    row->addLayout(options);
    connect(cbStretchPreview, &QCheckBox::toggled, this, &TfmMain::cbStretchPreviewClick);
    connect(cbExpertMode, &QCheckBox::toggled, this, &TfmMain::cbExpertModeClick);
    connect(cbFixColors, &QCheckBox::toggled, this, &TfmMain::SyncOptions);
    connect(cbAllGraphicsInVKP, &QCheckBox::toggled, this, &TfmMain::SyncOptions);
    connect(cbFitColors, &QCheckBox::toggled, this, &TfmMain::SyncOptions);
    connect(seMinFitQuality, &QSpinBox::valueChanged, this, &TfmMain::SyncOptions);
    row->addStretch(1);

    // Look and language (their handlers belong to the settings).
    auto* look = new QGridLayout;
    look->setVerticalSpacing(0);
    look->setHorizontalSpacing(4);
    // Never narrower than their longest item in the language shown; one as wide as the other.
    cbSkins = new QComboBox(bar);
    cbSkins->setObjectName(QStringLiteral("cbSkins"));
    cbLanguage = new QComboBox(bar);
    cbLanguage->setObjectName(QStringLiteral("cbLanguage"));
    for (QComboBox* box : {cbSkins, cbLanguage}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    }
    auto* skinLabel = new QLabel(bar);
    skinLabel->setObjectName(QStringLiteral("lbSkins"));
    SetText(skinLabel, TrNoop("Look&&feel:"));
    skinLabel->setBuddy(cbSkins);
    auto* languageLabel = new QLabel(bar);
    languageLabel->setObjectName(QStringLiteral("lbLanguage"));
    SetText(languageLabel, TrNoop("Language:"));
    languageLabel->setBuddy(cbLanguage);
    look->addWidget(skinLabel, 0, 0);
    look->addWidget(cbSkins, 1, 0);
    look->addWidget(languageLabel, 2, 0);
    look->addWidget(cbLanguage, 3, 0);
    row->addLayout(look);
    topBarTabOrder_ += {seThumbHeight,   tbHue,        cbStretchPreview,   cbFixColors, cbFitColors,
                        seMinFitQuality, cbExpertMode, cbAllGraphicsInVKP, cbSkins,     cbLanguage};
    return topBar_;
}


} // namespace glyphsmith::gui
