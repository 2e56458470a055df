// The main window: its controls, their layout and the handlers that only change how
// the window looks.
#include "MainWindow.h"

#include "AboutWindow.h"
#include "CommandGate.h"
#include "HistoryControls.h"
#include "ImageList.h"
#include "PicturePanes.h"
#include "RecentFilesMenu.h"
#include "SkinManager.h"
#include "StoredSettings.h"
#include "WaitWindow.h"
#include "WindowControls.h"
#include "WindowTexts.h"
#include "core/base/ProgramFiles.h"
#include "core/base/Translation.h"
#include "core/codec/PreparationCache.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStringListModel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

static void InitResources() { Q_INIT_RESOURCE(glyphsmith); }

namespace glyphsmith::gui {

namespace {

constexpr int kTopBarHeight = 81;
constexpr int kImageButtonSize = 45;
constexpr int kLogPaneHeight = 186;
constexpr QSize kMinimumSize(920, 365);
constexpr const char* kOpenHint = TrNoop("Open RAW file");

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

TfmMain::TfmMain(std::unique_ptr<UserDialogs> dialogs, QWidget* parent)
    : QMainWindow(parent)
    , session_(*this)
    , dialogs_(std::make_unique<CommandDialogs>(dialogs ? std::move(dialogs) : std::make_unique<QtUserDialogs>(this)))
    , fileDialogs_(*dialogs_, [this] { return session_.FirmwareSize() > 0 ? session_.FirmwareFileName : QString(); })
{
    InitResources();
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(ProgramTitle());
    setWindowIcon(QIcon(QStringLiteral(":/icons/glyphsmith.png")));
    setMinimumSize(kMinimumSize);
    resize(922, 669);

    // Where a newer version can be had, named when a project is too new; a setting beside
    // the about window's addresses.
    session_.Options.DownloadPage
        = ProgramSettings()->value(QStringLiteral("About/DownloadPage"), session_.Options.DownloadPage).toString();
    // Replacement files prepared before are taken from the program's cache folder.
    session_.Options.PreparationCacheFolder = PreparationCache::DefaultFolder();

    gate_ = new CommandGate(this, [this](const QString& message) { ShowError(message); });
    dialogs_->SetGate(gate_);
    // The firmware shown in the title, after whatever a command opened or failed to; the
    // panes follow a current row that changed meanwhile.
    connect(gate_, &CommandGate::CommandEnded, this, [this] {
        UpdateTitle();
        if (std::exchange(panesStale_, false))
            lbImagesClick();
    });
    CreateActions();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CreateTopBar());
    // The thin bar under the buttons.
    auto* line = NewPanel("pnTopLine", central, kSectionBarPanel);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    sSplitter1 = new QSplitter(Qt::Horizontal, central);
    sSplitter1->setObjectName(QStringLiteral("sSplitter1"));
    sSplitter1->setChildrenCollapsible(false);
    sSplitter1->addWidget(CreateLeftColumn());
    sSplitter1->addWidget(CreateRightArea());
    sSplitter1->setStretchFactor(0, 0);
    sSplitter1->setStretchFactor(1, 1);
    sSplitter1->setSizes({kLeftColumnWidth, width() - kLeftColumnWidth});
    layout->addWidget(sSplitter1, 1);
    setCentralWidget(central);
    CreateStatusBar();
    CreateRowMenu();
    CreateKeyboardRoutes();
    setAcceptDrops(true);
    // Rows are drawn again as soon as they may be (a dialog or a batch of a busy command).
    connect(gate_, &CommandGate::ListDrawnChanged, lbImages->viewport(), qOverload<>(&QWidget::update));

    // The developer key chord: one function key with Ctrl, Shift and Alt.
    auto* chord = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_F12), this);
    connect(chord, &QShortcut::activated, this, &TfmMain::ShowDeveloperControls);

    CreateSkinsAndLanguages();
    fmAbout = new TfmAbout(this);
    for (QWidget* window :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(gate_->WaitWindow()), static_cast<QWidget*>(fmAbout)})
        sSkinManager1->AddWindow(window);

    BoundThumbnailSize();
    // The stored options and sizes as designed; the settings read last replace them.
    ShowFirstRunValues(StoredSettingsTable());
    SyncOptions();
    cbExpertModeClick();
    UpdateCommandAvailability();
    HistoryChanged();
    ReadSettings();
}

TfmMain::~TfmMain() = default;

QAction* TfmMain::NewAction(const char* name, const char* hint, const QString& icon, const QKeySequence& shortcut,
                            void (TfmMain::*handler)())
{
    return gate_->NewAction(name, hint, icon, shortcut, [this, handler] { (this->*handler)(); });
}

void TfmMain::CreateActions()
{
    acOpen = NewAction("acOpen", kOpenHint, QStringLiteral("open"), QKeySequence(Qt::CTRL | Qt::Key_O),
                       &TfmMain::acOpenExecute);
    acOpenPatch = NewAction("acOpenPatch", TrNoop("Open patch..."), QStringLiteral("open-patch"), QKeySequence(),
                            &TfmMain::acOpenPatchExecute);
    acSaveImg = NewAction("acSaveImg", TrNoop("Save selected image to disk"), QStringLiteral("save-image"),
                          QKeySequence(Qt::CTRL | Qt::Key_S), &TfmMain::acSaveImgExecute);
    acDeleteImg = NewAction("acDeleteImg", TrNoop("Delete image"), QStringLiteral("delete-image"),
                            QKeySequence(Qt::CTRL | Qt::Key_Delete), &TfmMain::acDeleteImgExecute);
    acReplaceImg = NewAction("acReplaceImg", TrNoop("Replace selected image"), QStringLiteral("replace-image"),
                             QKeySequence(Qt::CTRL | Qt::Key_I), &TfmMain::acReplaceImgExecute);
    acMakeVKP = NewAction("acMakeVKP", TrNoop("Make .vkp patch"), QStringLiteral("make-vkp"),
                          QKeySequence(Qt::CTRL | Qt::Key_P), &TfmMain::acMakeVKPExecute);
    acClearFW = NewAction("acClearFW", TrNoop("Restore RAW"), QStringLiteral("restore-raw"),
                          QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F), &TfmMain::acClearFWExecute);
    acLoadProject = NewAction("acLoadProject", TrNoop("Load project"), QStringLiteral("load-project"),
                              QKeySequence(Qt::CTRL | Qt::Key_L), &TfmMain::acLoadProjectExecute);
    acSaveProject = NewAction("acSaveProject", TrNoop("Save project"), QStringLiteral("save-project"),
                              QKeySequence(Qt::CTRL | Qt::Key_J), &TfmMain::acSaveProjectExecute);
    acRestoreOriginal
        = NewAction("acRestoreOriginal", TrNoop("Restore original image"), QStringLiteral("restore-original"),
                    QKeySequence(Qt::CTRL | Qt::Key_R), &TfmMain::acRestoreOriginalExecute);
    history_ = new HistoryControls(
        session_, *gate_, [this] { lbImages->setFocus(); }, this);
    acAbout
        = NewAction("acAbout", TrNoop("About..."), QStringLiteral("about"), QKeySequence(), &TfmMain::acAboutExecute);
    acClearLog = NewAction("acClearLog", TrNoop("Clear log"), QString(), QKeySequence(), &TfmMain::acClearLogExecute);
    acCopyId = NewAction("acCopyId", TrNoop("Copy id"), QString(), QKeySequence(), &TfmMain::acCopyIdExecute);
    acCopyReadableName = NewAction("acCopyReadableName", TrNoop("Copy readable name"), QString(), QKeySequence(),
                                   &TfmMain::acCopyReadableNameExecute);
    acSaveAllImages = NewAction("acSaveAllImages", TrNoop("Save all images..."), QString(),
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TfmMain::acSaveAllImagesExecute);
    acReplaceFromFolder
        = NewAction("acReplaceFromFolder", TrNoop("Replace from folder..."), QString(),
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), &TfmMain::acReplaceFromFolderExecute);
    // While a command runs, the open button stops it where it can stop.
    gate_->SetStopAction(acOpen, kOpenHint);
}

QToolButton* TfmMain::NewImageButton(const char* name, QAction* action)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setDefaultAction(action);
    button->setFixedSize(kImageButtonSize, kImageButtonSize);
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    return button;
}

QWidget* TfmMain::CreateTopBar()
{
    auto* bar = NewPanel("pnTop", this);
    bar->setFixedHeight(kTopBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(1);

    QToolButton* btOpenFw = NewImageButton("btOpenFw", acOpen);
    btDelImg = NewImageButton("btDelImg", acDeleteImg);
    QToolButton* btLoadProject = NewImageButton("btLoadProject", acLoadProject);
    QToolButton* btSaveImg = NewImageButton("btSaveImg", acSaveImg);
    QToolButton* btReplaceImg = NewImageButton("btReplaceImg", acReplaceImg);
    recentFirmware_ = new RecentFilesMenu(btOpenFw, "pmRecentFirmware", QStringLiteral("RecentFirmware"), *gate_,
                                          *dialogs_, [this](const QString& file) { OpenFirmwareFile(file); });
    recentProjects_ = new RecentFilesMenu(btLoadProject, "pmRecentProjects", QStringLiteral("RecentProjects"), *gate_,
                                          *dialogs_, [this](const QString& file) { LoadProjectFile(file); });
    // The folder commands beside their single-picture ones.
    AddMenu(btSaveImg, "pmSaveImage", {acSaveImg, acSaveAllImages});
    AddMenu(btReplaceImg, "pmReplaceImage", {acReplaceImg, acReplaceFromFolder});
    QWidget* history = history_->CreateButtons(bar);
    const QList<QWidget*> buttons = {btOpenFw,
                                     NewImageButton("btOpenPatch", acOpenPatch),
                                     Separator(bar),
                                     btSaveImg,
                                     btDelImg,
                                     btReplaceImg,
                                     history,
                                     Separator(bar),
                                     NewImageButton("btMakeVKP", acMakeVKP),
                                     NewImageButton("btClearFW", acClearFW),
                                     Separator(bar),
                                     btLoadProject,
                                     NewImageButton("btSaveProject", acSaveProject),
                                     Separator(bar),
                                     NewImageButton("btAbout", acAbout)};
    for (QWidget* w : buttons) {
        row->addWidget(w);
        if (w == history)
            for (QToolButton* button : w->findChildren<QToolButton*>()) // undo above redo
                topBarTabOrder_.append(button);
        else if (qobject_cast<QToolButton*>(w))
            topBarTabOrder_.append(w);
    }
    row->addSpacing(8);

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
    return bar;
}

QWidget* TfmMain::CreateRightArea()
{
    auto* area = NewPanel("sPanel2", this);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(2, 0, 4, 2);
    layout->setSpacing(0);

    // Developer tools.
    auto* devTools = new QToolBar(area);
    pnDevControls = devTools;
    pnDevControls->setObjectName(QStringLiteral("pnDevControls"));
    devTools->setProperty(kSkinSectionProperty, QLatin1String(kSectionToolBar));
    devTools->setMovable(false);
    devTools->setFloatable(false);
    devTools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    devTools->setFixedHeight(24);
    const auto tool = [this, devTools](const char* name, const char* caption, void (TfmMain::*handler)()) {
        QAction* action = devTools->addAction(QString());
        SetText(action, caption);
        QWidget* button = devTools->widgetForAction(action);
        button->setObjectName(QLatin1String(name));
        button->setFocusPolicy(Qt::TabFocus); // a tool bar's buttons take no focus of their own
        connect(action, &QAction::triggered, this,
                [this, handler] { gate_->Run([this, handler] { (this->*handler)(); }); });
    };
    tool("ToolButton2", TrNoop("Free space log"), &TfmMain::ToolButton2Click);
    tool("btShowImageAddress", TrNoop("Show image address"), &TfmMain::btShowImageAddressClick);
    tool("btLinkImg", TrNoop("Link image to another"), &TfmMain::btLinkImgClick);
    tool("btRestoreGraphicsVKP", TrNoop("Restore graphics patch"), &TfmMain::btRestoreGraphicsVKPClick);
    devTools->addSeparator();
    cbUseNames = NewCheckBox("cbUseNames", TrNoop("Use names"), false, devTools);
    devTools->addWidget(cbUseNames);
    connect(cbUseNames, &QCheckBox::toggled, this, [this] {
        if (!gate_->Run([this] { cbUseNamesClick(); })) {
            // Refused while another command runs: the box keeps the state the session has.
            const QSignalBlocker block(cbUseNames);
            cbUseNames->setChecked(session_.Options.UseNames);
        }
    });
    layout->addWidget(pnDevControls);

    // The notice and the free space.
    QFrame* pnAbout = NewPanel("pnAbout", area);
    auto* about = new QVBoxLayout(pnAbout);
    about->setContentsMargins(4, 2, 4, 2);
    QLabel* lbNoWarranty = NewLabel("lbNoWarranty", pnAbout);
    SetText(lbNoWarranty, TrNoop("This program comes without any warranty. You use it, and flash what it makes, "
                                 "entirely at your own risk."));
    lbNoWarranty->setAlignment(Qt::AlignCenter);
    lbNoWarranty->setWordWrap(true);
    KeepWrappedLines(lbNoWarranty);
    about->addWidget(lbNoWarranty);
    layout->addWidget(pnAbout);
    lbFreeBlocks = NewLabel("lbFreeBlocks", area);
    lbFreeBlocks->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbFreeBlocks);

    // The original, the arrow with the restore button, and the replacement.
    panes_ = new PicturePanes(acRestoreOriginal, area);
    connect(panes_, &PicturePanes::SaveRawDataClicked, this,
            [this](bool replacement) { gate_->Run([this, replacement] { SaveRawData(replacement); }); });
    connect(panes_, &PicturePanes::OpenRawDataClicked, this,
            [this](bool replacement) { gate_->Run([this, replacement] { OpenRawData(replacement); }); });

    // The log, under its splitter.
    pnLog = NewPanel("pnLog", area);
    auto* log = new QVBoxLayout(pnLog);
    log->setContentsMargins(0, 2, 0, 0);
    log->setSpacing(2);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    lbData = NewLabel("lbData", pnLog);
    lbData->setFont(fixed);
    lbData->setTextInteractionFlags(Qt::TextSelectableByMouse);
    log->addWidget(lbData);
    auto* memo = new QHBoxLayout;
    memo->setSpacing(2);
    meLog = new QPlainTextEdit(pnLog);
    meLog->setObjectName(QStringLiteral("meLog"));
    meLog->setReadOnly(true);
    // Its lines can be selected and copied from the keyboard too; the cursor shows the focus.
    meLog->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    meLog->setFont(fixed);
    meLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    meLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    meLog->setMinimumHeight(22);
    FlatScrollBar(meLog->verticalScrollBar());
    memo->addWidget(meLog, 1);
    auto* clearLog = new QToolButton(pnLog);
    clearLog->setObjectName(QStringLiteral("btClearLog"));
    clearLog->setDefaultAction(acClearLog);
    memo->addWidget(clearLog, 0, Qt::AlignTop);
    log->addLayout(memo, 1);

    auto* sSplitter2 = new QSplitter(Qt::Vertical, area);
    sSplitter2->setObjectName(QStringLiteral("sSplitter2"));
    sSplitter2->setChildrenCollapsible(false);
    sSplitter2->setHandleWidth(4);
    sSplitter2->addWidget(panes_);
    sSplitter2->addWidget(pnLog);
    sSplitter2->setStretchFactor(0, 1);
    sSplitter2->setStretchFactor(1, 0);
    sSplitter2->setSizes({400, kLogPaneHeight});
    layout->addWidget(sSplitter2, 1);
    return area;
}

void TfmMain::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sbStatus"));
    // At least 300 pixels, and wide enough for the step it names.
    sbStatusPanel0 = NewLabel("sbStatusPanel0", bar);
    sbStatusPanel0->setMinimumWidth(300);
    SetText(sbStatusPanel0, TrNoop("Waiting"));
    bar->addWidget(sbStatusPanel0);
    bar->addWidget(gate_->ProgressBar(), 229);
    bar->addWidget(gate_->StopButton());
    sbStatusPanel1 = NewLabel("sbStatusPanel1", bar);
    sbStatusPanel1->setMinimumWidth(50);
    sbStatusPanel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(sbStatusPanel1, 393);
}

void TfmMain::SyncOptions()
{
    session_.Options.FixColors = cbFixColors->isChecked();
    // Reducing colours needs pngquant: without it the option cannot be used, and says why.
    const bool canFit = !FindProgram(QStringLiteral("pngquant"), session_.Options.ToolFolder).isEmpty();
    cbFitColors->setEnabled(canFit);
    seMinFitQuality->setEnabled(canFit);
    SetHint(cbFitColors, canFit ? TrNoop("Make a replacement that is too big smaller by reducing its colors")
                                : TrNoop("pngquant was not found: install it to reduce colors"));
    SetHint(seMinFitQuality, TrNoop("Lowest fit quality"));
    session_.Options.FitColors = canFit && cbFitColors->isChecked();
    session_.Options.MinFitQuality = seMinFitQuality->value();
    session_.Options.UseNames = cbUseNames->isChecked();
    session_.Options.ExpertMode = cbExpertMode->isChecked();
    session_.Options.AllGraphicsInVkp = cbAllGraphicsInVKP->isChecked();
}

void TfmMain::cbStretchPreviewClick() { panes_->SetStretch(cbStretchPreview->isChecked()); }

void TfmMain::cbExpertModeClick()
{
    const bool expert = cbExpertMode->isChecked();
    pnLog->setVisible(expert);
    pnDevControls->setVisible(expert);
    cbAllGraphicsInVKP->setVisible(expert);
    SyncOptions();
}

bool TfmMain::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    // The layout is done again whenever a caption, the language or the skin changes a
    // control's size: the window's minimum follows it. (A window's own minimum overrides its
    // layout's, so the larger of the two is set.)
    if (event->type() == QEvent::LayoutRequest) {
        // The developer tools keep their whole width, in any language: widening the list
        // stops where they would be cut off.
        pnDevControls->setMinimumWidth(pnDevControls->sizeHint().width());
        setMinimumSize(kMinimumSize.expandedTo(layout()->minimumSize()));
    }
    return handled;
}

void TfmMain::ShowDeveloperControls()
{
    panes_->ShowRawDataButtons();
    pnDevControls->setVisible(true);
}

} // namespace glyphsmith::gui
