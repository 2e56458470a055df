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

constexpr int kLogPaneHeight = 186;
constexpr const char* kOpenHint = TrNoop("Open RAW file");

} // namespace

TfmMain::TfmMain(std::unique_ptr<UserDialogs> dialogs, QWidget* parent)
    : QMainWindow(parent)
    , session_(*this)
    , dialogs_(std::make_unique<CommandDialogs>(dialogs ? std::move(dialogs) : std::make_unique<QtUserDialogs>(this)))
    , fileDialogs_(*dialogs_, [this] { return session_.FirmwareSize() > 0 ? session_.FirmwareFileName : QString(); })
{
    InitResources();
    setObjectName(QStringLiteral("fmMain"));
    deletedMark_ = DeletedMarkPicture();
    setWindowTitle(ProgramTitle());
    setWindowIcon(QIcon(QStringLiteral(":/icons/glyphsmith.png")));
    resize(922, 669);

    // Where a newer version can be had, named when a project is too new; a setting beside
    // the about window's addresses.
    session_.Options.DownloadPage
        = ProgramSettings()->value(QStringLiteral("About/DownloadPage"), session_.Options.DownloadPage).toString();
    // Replacement files prepared before are taken from the program's cache folder.
    session_.Options.PreparationCacheFolder = PreparationCache::DefaultFolder();

    gate_ = new CommandGate(this, [this](const QString& message) { ShowError(message); });
    dialogs_->SetGate(gate_);
    // Said at once: the command ends as soon as what it does can end.
    connect(gate_, &CommandGate::StopAsked, this, [this] { SetStatusText(0, Tr("Stopping...")); });
    // The firmware shown in the title, after whatever a command opened or failed to; the
    // panes follow a current row that changed meanwhile.
    // The filter's rows follow the edits the command made (undo, redo and Restore RAW among
    // them).
    connect(gate_, &CommandGate::CommandEnded, this, [this] {
        UpdateTitle();
        const bool panesStale = std::exchange(panesStale_, false);
        if (std::exchange(filterStale_, false) && FilterFollowsEdits())
            ApplyFilter(); // which shows the current row in the panes too
        else if (panesStale)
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
    connect(sSplitter1, &QSplitter::splitterMoved, this, [this] { listWidthChosen_ = true; });
    layout->addWidget(sSplitter1, 1);
    setCentralWidget(central);
    CreateStatusBar();
    CreateRowMenu();
    CreateKeyboardRoutes();
    setAcceptDrops(true);
    // A file dragged over a text box is dropped on the window, not typed into the box.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->setAcceptDrops(false);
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
    acPortPatch = NewAction("acPortPatch", TrNoop("Port a patch from another firmware..."), QString(), QKeySequence(),
                            &TfmMain::acPortPatchExecute);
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
        session_, *gate_,
        [this](const QString& said) {
            SetStatusText(0, said);
            lbImages->setFocus();
        },
        this);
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
    acShowTheme = NewAction("acShowTheme", TrNoop("Theme..."), QString(),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), &TfmMain::acShowThemeExecute);
    // While a command runs, the open button stops it where it can stop.
    gate_->SetStopAction(acOpen, kOpenHint);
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
        return action;
    };
    tool("ToolButton2", TrNoop("Free space log"), &TfmMain::ToolButton2Click);
    tool("btShowImageAddress", TrNoop("Show image address"), &TfmMain::btShowImageAddressClick);
    tool("btLinkImg", TrNoop("Link image to another"), &TfmMain::btLinkImgClick);
    tool("btRestoreGraphicsVKP", TrNoop("Restore graphics patch"), &TfmMain::btRestoreGraphicsVKPClick);
    devTools->addSeparator();
    // Where the window is too narrow for every tool (a small screen), the rest are behind
    // the tool bar's extension button; its buttons show text only, and so does it.
    if (auto* more = devTools->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        more->setText(QStringLiteral("\u00BB"));
        more->setToolButtonStyle(Qt::ToolButtonTextOnly);
        SetHint(more, TrNoop("More tools"));
    }
    cbUseNames = NewCheckBox("cbUseNames", TrNoop("Use names"), false, devTools);
    devTools->addWidget(cbUseNames);
    // Beside it, the names file it reads: a button of its own, as narrow as it can be.
    SetHint(tool("btNamesFile", TrNoop("..."), &TfmMain::btNamesFileClick), TrNoop("Names file..."));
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
    // A long line (what does not place, by name) wraps rather than widening the window.
    lbFreeBlocks->setWordWrap(true);
    KeepWrappedLines(lbFreeBlocks);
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
    // Its two lines wrap where the window is narrow.
    lbData->setWordWrap(true);
    KeepWrappedLines(lbData);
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
    logHeightWanted_ = kLogPaneHeight;
    connect(sSplitter2, &QSplitter::splitterMoved, this,
            [this, sSplitter2] { logHeightWanted_ = sSplitter2->sizes().value(1); });
    OnResize(sSplitter2, [this] { KeepPicturesInSight(); });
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
    KeepPicturesInSight();
    SyncOptions();
}

void TfmMain::ShowDeveloperControls()
{
    panes_->ShowRawDataButtons();
    pnDevControls->setVisible(true);
}

} // namespace glyphsmith::gui
