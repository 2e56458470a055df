// The main window: the features made and laid out, the window's own commands (about, the
// log, expert mode), and files routed by their type.
#include "MainWindow.h"

#include "AboutWindow.h"
#include "CommandGate.h"
#include "EditController.h"
#include "FitController.h"
#include "HistoryController.h"
#include "ListController.h"
#include "NamesController.h"
#include "PackController.h"
#include "PatchController.h"
#include "PicturePanes.h"
#include "ProjectController.h"
#include "SettingsController.h"
#include "SkinManager.h"
#include "StoredSettings.h"
#include "ThemeController.h"
#include "WaitWindow.h"
#include "WindowControls.h"
#include "WindowTexts.h"
#include "core/base/FileTypes.h"
#include "core/base/ProgramFiles.h"
#include "core/base/Translation.h"
#include "core/codec/PreparationCache.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Q_INIT_RESOURCE declares an external function, so it cannot be used inside a namespace; that is
// why this small wrapper stands at global scope. The constructor calls it before it loads the
// window icon from ":/icons/", since a resource that is not registered yet gives an empty icon.
static void InitResources() { Q_INIT_RESOURCE(glyphsmith); }

namespace glyphsmith::gui {

namespace {

constexpr int kLogPaneHeight = 186;

} // namespace

TfmMain::TfmMain(std::unique_ptr<UserDialogs> dialogs, QWidget* parent)
    : QMainWindow(parent)
    , session_(*this)
    , dialogs_(std::make_unique<CommandDialogs>(dialogs ? std::move(dialogs) : std::make_unique<QtUserDialogs>(this)))
    , fileDialogs_(*dialogs_, [this] { return session_.FirmwareSize() > 0 ? session_.FirmwareFileName() : QString(); })
{
    InitResources();
    setObjectName(QStringLiteral("fmMain"));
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
    sbStatusPanel0 = NewLabel("sbStatusPanel0", this);
    sbStatusPanel1 = NewLabel("sbStatusPanel1", this);
    parts_ = std::make_unique<MainParts>(MainParts{this, session_, *gate_, *dialogs_, fileDialogs_, *this,
                                                   sbStatusPanel0, sbStatusPanel1, [this] { ShowChanges(); }});

    // The features, each with its actions, controls and texts.
    list_ = new ListController(*parts_);
    fit_ = new FitController(*parts_);
    edit_ = new EditController(*parts_, *list_, *fit_);
    pack_ = new PackController(*parts_, *list_);
    names_ = new NamesController(*parts_, *list_);
    project_ = new ProjectController(*parts_, *list_, *names_);
    patch_ = new PatchController(*parts_, *list_, *project_);
    theme_ = new ThemeController(*parts_, *list_);
    history_ = new HistoryController(
        session_, *gate_,
        [this](const QString& said) {
            SetStatusText(0, said);
            list_->TakeFocus();
        },
        this);
    settings_ = new SettingsController(*parts_, *list_);
    acAbout = gate_->NewAction("acAbout", TrNoop("About..."), QStringLiteral("about"), QKeySequence(),
                               [this] { acAboutExecute(); });
    acClearLog = gate_->NewAction("acClearLog", TrNoop("Clear log"), QString(), QKeySequence(),
                                  [this] { acClearLogExecute(); });
    cbExpertMode = NewCheckBox("cbExpertMode", TrNoop("Expert mode"), false, this);
    connect(cbExpertMode, &QCheckBox::toggled, this, &TfmMain::cbExpertModeClick);

    // The firmware shown in the title, after whatever a command opened or failed to; the
    // list and its panes follow what the command changed.
    connect(gate_, &CommandGate::CommandEnded, this, [this] {
        UpdateTitle();
        ShowChanges();
        list_->CommandEnded();
    });
    connect(list_, &ListController::CurrentPictureShown, this, &TfmMain::UpdateCommandAvailability);
    connect(list_, &ListController::WidthWanted, this, &TfmMain::FitListToNames);
    connect(list_, &ListController::DeleteKeyPressed, this, [this] { btDelImg->click(); });
    connect(settings_, &SettingsController::LanguageChanged, this, &TfmMain::ShowInLanguage);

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
    sSplitter1->addWidget(list_->CreateColumn(this));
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
    connect(gate_, &CommandGate::ListDrawnChanged, list_, &ListController::Repaint);

    // The developer key chord: one function key with Ctrl, Shift and Alt.
    auto* chord = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_F12), this);
    connect(chord, &QShortcut::activated, this, &TfmMain::ShowDeveloperControls);

    fmAbout = new TfmAbout(this);
    for (QWidget* window :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(gate_->WaitWindow()), static_cast<QWidget*>(fmAbout)})
        settings_->Skins()->AddWindow(window);

    list_->BoundThumbnailSize();
    // The stored options and sizes as designed; the settings read last replace them.
    ShowFirstRunValues(StoredSettingsTable());
    SyncOptions();
    cbExpertModeClick();
    UpdateCommandAvailability();
    history_->Refresh();
    ReadSettings();
}

// The members are destroyed first and the child widgets afterwards, by the QObject base. Children
// therefore outlive session_ and dialogs_, and a child's destructor must not reach back into
// either of them.
TfmMain::~TfmMain() = default;

QWidget* TfmMain::CreateRightArea()
{
    auto* area = NewPanel("sPanel2", this);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(2, 0, 4, 2);
    layout->setSpacing(0);
    layout->addWidget(CreateDeveloperTools(area));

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
    layout->addWidget(edit_->FreeSpaceLine());

    // The original, the arrow with the restore button, and the replacement; the log under
    // their splitter.
    PicturePanes* panes = list_->CreatePanes(edit_->acRestoreOriginal, area);
    edit_->ConnectRawData(panes);
    auto* sSplitter2 = new QSplitter(Qt::Vertical, area);
    sSplitter2->setObjectName(QStringLiteral("sSplitter2"));
    sSplitter2->setChildrenCollapsible(false);
    sSplitter2->setHandleWidth(4);
    sSplitter2->addWidget(panes);
    sSplitter2->addWidget(CreateLogPane(area));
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

QWidget* TfmMain::CreateDeveloperTools(QWidget* parent)
{
    auto* devTools = new QToolBar(parent);
    pnDevControls = devTools;
    pnDevControls->setObjectName(QStringLiteral("pnDevControls"));
    devTools->setProperty(kSkinSectionProperty, QLatin1String(kSectionToolBar));
    devTools->setMovable(false);
    devTools->setFloatable(false);
    devTools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    devTools->setFixedHeight(24);
    edit_->AddDeveloperTools(devTools);
    patch_->AddDeveloperTools(devTools);
    devTools->addSeparator();
    // Where the window is too narrow for every tool (a small screen), the rest are behind
    // the tool bar's extension button; its buttons show text only, and so does it.
    if (auto* more = devTools->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        more->setText(QStringLiteral("\u00BB"));
        more->setToolButtonStyle(Qt::ToolButtonTextOnly);
        SetHint(more, TrNoop("More tools"));
    }
    names_->AddDeveloperTools(devTools);
    return devTools;
}

QWidget* TfmMain::CreateLogPane(QWidget* parent)
{
    pnLog = NewPanel("pnLog", parent);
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
    return pnLog;
}

void TfmMain::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sbStatus"));
    // At least 300 pixels, and wide enough for the step it names.
    sbStatusPanel0->setMinimumWidth(300);
    SetText(sbStatusPanel0, TrNoop("Waiting"));
    bar->addWidget(sbStatusPanel0);
    bar->addWidget(gate_->ProgressBar(), 229);
    bar->addWidget(gate_->StopButton());
    sbStatusPanel1->setMinimumWidth(50);
    sbStatusPanel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(sbStatusPanel1, 393);
}

void TfmMain::CreateRowMenu()
{
    list_->CreateRowMenu({
        {"miSaveImage", TrNoop("Save image..."), edit_->acSaveImg},
        {"miReplaceImage", TrNoop("Replace..."), edit_->acReplaceImg},
        {"miDeleteImage", TrNoop("Delete"), edit_->acDeleteImg},
        {"miRestoreOriginal", TrNoop("Restore original"), edit_->acRestoreOriginal},
        {nullptr, nullptr, nullptr},
        {"miCopyId", TrNoop("Copy id"), list_->acCopyId},
        {"miCopyReadableName", TrNoop("Copy readable name"), list_->acCopyReadableName},
        {nullptr, nullptr, nullptr},
        {"miSaveAllImages", TrNoop("Save all images..."), pack_->acSaveAllImages},
        {"miReplaceFromFolder", TrNoop("Replace from folder..."), pack_->acReplaceFromFolder},
    });
}

void TfmMain::SyncOptions()
{
    edit_->SyncOptions();
    fit_->SyncOptions();
    names_->SyncOptions();
    patch_->SyncOptions();
    session_.Options.ExpertMode = cbExpertMode->isChecked();
}

void TfmMain::cbExpertModeClick()
{
    const bool expert = cbExpertMode->isChecked();
    pnLog->setVisible(expert);
    pnDevControls->setVisible(expert);
    patch_->cbAllGraphicsInVKP->setVisible(expert);
    KeepPicturesInSight();
    SyncOptions();
}

void TfmMain::ShowDeveloperControls()
{
    list_->Panes()->ShowRawDataButtons();
    pnDevControls->setVisible(true);
}

void TfmMain::UpdateCommandAvailability()
{
    const bool pictures = !session_.ImageNameList().isEmpty();
    const int current = pictures ? list_->RowToImageIndex(-2) : -1;
    edit_->UpdateCommandAvailability(current, pictures);
    list_->UpdateCommandAvailability(current);
    pack_->UpdateCommandAvailability(pictures);
    patch_->UpdateCommandAvailability(pictures);
    project_->UpdateCommandAvailability(pictures);
    theme_->UpdateCommandAvailability(pictures);
}

void TfmMain::ShowTableInfo()
{
    // Without a table there is no table data; two blank lines keep the pane's height.
    lbData->setText(session_.ImageNameList().isEmpty() ? QStringLiteral("\u00A0\n\u00A0")
                                                       : ShownText(TableInfoText(session_.TableInfo())));
}

void TfmMain::UpdateTitle()
{
    QString title = ProgramTitle();
    if (session_.FirmwareSize() > 0)
        title += QStringLiteral(" - ") + QFileInfo(session_.FirmwareFileName()).fileName();
    setWindowTitle(title);
}

void TfmMain::acAboutExecute() { fmAbout->exec(); }

void TfmMain::acClearLogExecute() { meLog->clear(); }

// Every failure's box has one caption, as the refusals of the commands have.
void TfmMain::ShowError(const QString& message) { dialogs_->ShowMessage(Tr("Error"), message, MessageIcon::Error); }

void TfmMain::OpenFile(const QString& fileName)
{
    gate_->Run([this, fileName] { OpenFileByType(fileName); });
}

void TfmMain::OpenFiles(const QStringList& fileNames)
{
    gate_->Run([this, fileNames] {
        for (const QString& fileName : fileNames)
            OpenFileByType(fileName);
    });
}

void TfmMain::OpenFileByType(const QString& fileName)
{
    if (IsNamedAs(fileName, FileType::Project))
        project_->LoadProjectFile(fileName);
    else if (IsNamedAs(fileName, FileType::Patch))
        patch_->OpenPatchFile(fileName);
    else
        project_->OpenFirmwareFile(fileName);
}

void TfmMain::SetUseNames(bool on) { names_->SetUseNames(on); }

void TfmMain::ChooseNamesFile(const QString& file) { names_->ChooseNamesFile(file); }

void TfmMain::closeEvent(QCloseEvent* event)
{
    bool mayClose = false;
    if (!gate_->Run([this, &mayClose] { mayClose = project_->MayDiscardEdits(); }) || !mayClose) {
        event->ignore();
        return;
    }
    WriteSettings();
    QMainWindow::closeEvent(event);
}

} // namespace glyphsmith::gui
