// The main window: its controls, their layout and the handlers that only change how
// the window looks.
#include "MainWindow.h"

#include "AboutWindow.h"
#include "ImageList.h"
#include "PictureBox.h"
#include "SkinManager.h"
#include "WaitWindow.h"
#include "WindowTexts.h"
#include "core/base/ProgramFiles.h"
#include "core/base/Translation.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStringListModel>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

static void InitResources() { Q_INIT_RESOURCE(glyphsmith); }

namespace glyphsmith::gui {

namespace {

constexpr int kTopBarHeight = 81;
constexpr int kImageButtonSize = 45;
constexpr int kLeftColumnWidth = 150;
constexpr int kFilterPanelHeight = 100;
constexpr int kLogPaneHeight = 186;
constexpr int kArrowWidth = 60;
constexpr int kRestoreButtonLeft = 13;
constexpr QSize kMinimumSize(920, 365);

// The filter toggle shows where the panel goes when pressed.
const QString kArrowUp = QStringLiteral("\u25B2");
const QString kArrowDown = QStringLiteral("\u25BC");

QFrame* Separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A flat scroll bar in the window's palette. The list is scrolled a lot, and the desktop
// styles' own scroll bars cost more to repaint than a page of rows.
void FlatScrollBar(QScrollBar* bar)
{
    bar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: palette(window); width: 14px; margin: 0; }"
        "QScrollBar::handle:vertical { background: palette(mid); min-height: 24px; border-radius: 4px; margin: 2px "
        "3px; }"
        "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed { background: palette(dark); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
}

// A panel of the window; skins draw it by its section (ApplyPanelSection).
QFrame* NewPanel(const char* name, QWidget* parent, const char* section = kSectionPanel)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setProperty(kSkinSectionProperty, QLatin1String(section));
    return panel;
}

QCheckBox* NewCheckBox(const char* name, const char* caption, bool checked, QWidget* parent)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    SetText(box, caption);
    box->setChecked(checked);
    return box;
}

QLabel* NewLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

TfmMain::TfmMain(std::unique_ptr<UserDialogs> dialogs, QWidget* parent)
    : QMainWindow(parent)
    , session_(*this)
    , dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtUserDialogs>(this))
{
    InitResources();
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(ProgramTitle());
    setWindowIcon(QIcon(QStringLiteral(":/icons/glyphsmith.png")));
    setMinimumSize(kMinimumSize);
    resize(922, 669);
    DeletedMark.load(QStringLiteral(":/PNG2/DELETEDPNG"));

    // Where a newer version can be had, named when a project is too new; a setting beside
    // the about window's addresses.
    session_.Options.DownloadPage
        = QSettings().value(QStringLiteral("About/DownloadPage"), session_.Options.DownloadPage).toString();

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
    CreateRecentMenus();
    CreateFolderMenus();
    setAcceptDrops(true);

    // The developer key chord: one function key with Ctrl, Shift and Alt.
    auto* chord = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_F12), this);
    connect(chord, &QShortcut::activated, this, &TfmMain::ShowDeveloperControls);

    CreateSkinsAndLanguages();
    fmWait = new TfmWait(this);
    fmAbout = new TfmAbout(this);
    for (QWidget* window : {static_cast<QWidget*>(this), static_cast<QWidget*>(fmWait), static_cast<QWidget*>(fmAbout)})
        sSkinManager1->AddWindow(window);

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
    auto* action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    SetText(action, hint);
    SetHint(action, hint);
    if (!icon.isEmpty())
        action->setIcon(QIcon(QStringLiteral(":/icons/") + icon + QStringLiteral(".png")));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this,
            [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    return action;
}

void TfmMain::CreateActions()
{
    acOpen = NewAction("acOpen", TrNoop("Open RAW file"), QStringLiteral("open"), QKeySequence(Qt::CTRL | Qt::Key_O),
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
    // Their hints name the step they would undo or redo once there is one (HistoryChanged).
    acUndo = NewAction("acUndo", TrNoop("Undo"), QStringLiteral("undo"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                       &TfmMain::acUndoExecute);
    acRedo = NewAction("acRedo", TrNoop("Redo"), QStringLiteral("redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                       &TfmMain::acRedoExecute);
    acRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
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
    connect(acOpen, &QAction::triggered, this, [this] {
        if (commandRunning_)
            stopRequested_ = true;
    });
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

    btOpenFw = NewImageButton("btOpenFw", acOpen);
    btDelImg = NewImageButton("btDelImg", acDeleteImg);
    btLoadProject = NewImageButton("btLoadProject", acLoadProject);
    btSaveImg = NewImageButton("btSaveImg", acSaveImg);
    btReplaceImg = NewImageButton("btReplaceImg", acReplaceImg);
    const QList<QWidget*> buttons = {btOpenFw,
                                     NewImageButton("btOpenPatch", acOpenPatch),
                                     Separator(bar),
                                     btSaveImg,
                                     btDelImg,
                                     btReplaceImg,
                                     CreateHistoryButtons(bar),
                                     Separator(bar),
                                     NewImageButton("btMakeVKP", acMakeVKP),
                                     NewImageButton("btClearFW", acClearFW),
                                     Separator(bar),
                                     btLoadProject,
                                     NewImageButton("btSaveProject", acSaveProject),
                                     Separator(bar),
                                     NewImageButton("btAbout", acAbout)};
    for (QWidget* w : buttons)
        row->addWidget(w);
    row->addSpacing(8);

    // Thumbnail size.
    auto* thumbs = new QVBoxLayout;
    thumbs->setSpacing(2);
    seThumbHeight = new QSpinBox(bar);
    seThumbHeight->setObjectName(QStringLiteral("seThumbHeight"));
    seThumbHeight->setRange(0, 256);
    seThumbHeight->setValue(40);
    seThumbHeight->setFixedWidth(84);
    auto* thumbLabel = new QLabel(bar);
    thumbLabel->setObjectName(QStringLiteral("lbThumbHeight"));
    SetText(thumbLabel, TrNoop("Thumnail size:"));
    thumbLabel->setBuddy(seThumbHeight);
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
    cbFixColors = NewCheckBox("cbFixColors", TrNoop("Fix colors and optimize image"), true, bar);
    cbExpertMode = NewCheckBox("cbExpertMode", TrNoop("Expert mode"), false, bar);
    cbAllGraphicsInVKP = NewCheckBox("cbAllGraphicsInVKP", TrNoop("Include all graphics in VKP"), false, bar);
    cbFitColors = NewCheckBox("cbFitColors", TrNoop("Reduce colors to fit"), false, bar);
    seMinFitQuality = new QSpinBox(bar);
    seMinFitQuality->setObjectName(QStringLiteral("seMinFitQuality"));
    seMinFitQuality->setRange(0, 100);
    seMinFitQuality->setValue(kDefaultMinFitQuality);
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
    return bar;
}

QWidget* TfmMain::CreateLeftColumn()
{
    auto* column = NewPanel("sPanel6", this);
    column->setMinimumWidth(120);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(4, 4, 0, 2);
    layout->setSpacing(2);

    pnFilter = NewPanel("pnFilter", column);
    pnFilter->setFixedHeight(kFilterPanelHeight);
    auto* filter = new QVBoxLayout(pnFilter);
    filter->setContentsMargins(2, 0, 2, 0);
    filter->setSpacing(0);
    cbDeleted = NewCheckBox("cbDeleted", TrNoop("Deleted"), true, pnFilter);
    cbReplaced = NewCheckBox("cbReplaced", TrNoop("Replaced"), true, pnFilter);
    cbUnchanged = NewCheckBox("cbUnchanged", TrNoop("Unchanged"), true, pnFilter);
    for (QCheckBox* box : {cbDeleted, cbReplaced, cbUnchanged}) {
        filter->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &TfmMain::ApplyFilter);
    }
    filter->addSpacing(4);
    edFilterName = new QLineEdit(pnFilter);
    edFilterName->setObjectName(QStringLiteral("edFilterName"));
    edFilterName->setClearButtonEnabled(false);
    auto* filterLabel = new QLabel(pnFilter);
    filterLabel->setObjectName(QStringLiteral("lbFilterBy"));
    SetText(filterLabel, TrNoop("Filter by"));
    filterLabel->setBuddy(edFilterName);
    filter->addWidget(filterLabel);
    auto* edit = new QHBoxLayout;
    edit->setSpacing(2);
    edit->addWidget(edFilterName, 1);
    auto* clear = new QToolButton(pnFilter);
    clear->setObjectName(QStringLiteral("sbClearEdFilter"));
    SetText(clear, TrNoop("X"));
    clear->setFixedWidth(22);
    edit->addWidget(clear);
    filter->addLayout(edit);
    filter->addStretch();
    connect(edFilterName, &QLineEdit::textChanged, this, &TfmMain::ApplyFilter);
    connect(clear, &QToolButton::clicked, edFilterName, &QLineEdit::clear);
    layout->addWidget(pnFilter);

    sbHideFilter = new QToolButton(column);
    sbHideFilter->setObjectName(QStringLiteral("sbHideFilter"));
    sbHideFilter->setText(kArrowUp);
    sbHideFilter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sbHideFilter->setFixedHeight(12);
    sbHideFilter->setAutoRaise(true);
    QFont arrows = sbHideFilter->font();
    arrows.setPixelSize(8);
    sbHideFilter->setFont(arrows);
    connect(sbHideFilter, &QToolButton::clicked, this, &TfmMain::sbHideFilterClick);
    layout->addWidget(sbHideFilter);

    lbImages = new QListView(column);
    lbImages->setObjectName(QStringLiteral("lbImages"));
    imageRows_ = new QStringListModel(this);
    lbImages->setModel(imageRows_);
    auto* rows = new ImageRowDelegate(*this, lbImages);
    rows->SetRowHeight(seThumbHeight->value());
    lbImages->setItemDelegate(rows);
    lbImages->setUniformItemSizes(true);
    // The rows draw their own thumbnails; a set icon size spares the view asking the
    // style for one at every paint.
    lbImages->setIconSize(QSize(16, 16));
    lbImages->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbImages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbImages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbImages->setMouseTracking(true);
    FlatScrollBar(lbImages->verticalScrollBar());
    lbImages->installEventFilter(this);
    lbImages->viewport()->installEventFilter(this);
    connect(lbImages->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!suppressClick_)
            RunCommand([this] { lbImagesClick(); });
    });
    layout->addWidget(lbImages, 1);

    lbFilteredImages = NewLabel("lbFilteredImages", column);
    SetText(lbFilteredImages, TrNoop("Images shown: %1"), {QStringLiteral("0")});
    layout->addWidget(lbFilteredImages);
    return column;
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
        devTools->widgetForAction(action)->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this,
                [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    };
    tool("ToolButton2", TrNoop("Free space log"), &TfmMain::ToolButton2Click);
    tool("btShowImageAddress", TrNoop("Show image address"), &TfmMain::btShowImageAddressClick);
    tool("btLinkImg", TrNoop("Link image to another"), &TfmMain::btLinkImgClick);
    tool("btRestoreGraphicsVKP", TrNoop("Restore graphics patch"), &TfmMain::btRestoreGraphicsVKPClick);
    devTools->addSeparator();
    cbUseNames = NewCheckBox("cbUseNames", TrNoop("Use names"), false, devTools);
    devTools->addWidget(cbUseNames);
    connect(cbUseNames, &QCheckBox::toggled, this, [this] {
        if (!RunCommand([this] { cbUseNamesClick(); })) {
            // Refused while another command runs: the box keeps the state the session has.
            const QSignalBlocker block(cbUseNames);
            cbUseNames->setChecked(session_.Options.UseNames);
        }
    });
    layout->addWidget(pnDevControls);

    // The notice and the free space.
    pnAbout = NewPanel("pnAbout", area);
    auto* about = new QVBoxLayout(pnAbout);
    about->setContentsMargins(4, 2, 4, 2);
    lbNoWarranty = NewLabel("lbNoWarranty", pnAbout);
    SetText(lbNoWarranty, TrNoop("This program comes without any warranty. You use it, and flash what it makes, "
                                 "entirely at your own risk."));
    lbNoWarranty->setAlignment(Qt::AlignCenter);
    lbNoWarranty->setWordWrap(true);
    about->addWidget(lbNoWarranty);
    layout->addWidget(pnAbout);
    lbFreeBlocks = NewLabel("lbFreeBlocks", area);
    lbFreeBlocks->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbFreeBlocks);

    // The original, the arrow with the restore button, and the replacement.
    auto* pictures = NewPanel("sPanel3", area);
    auto* side = new QHBoxLayout(pictures);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    const auto group = [this, pictures](const char* name, const char* title, const char* info, const char* box,
                                        const char* save, const char* open, bool replacement, QLabel*& infoLabel,
                                        PictureBox*& pictureBox) {
        auto* g = new QGroupBox(pictures);
        g->setObjectName(QLatin1String(name));
        SetText(g, title);
        auto* v = new QVBoxLayout(g);
        v->setContentsMargins(6, 2, 6, 4);
        v->setSpacing(2);
        infoLabel = NewLabel(info, g);
        infoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        infoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Five lines, filled or not, so that the picture does not jump.
        infoLabel->setMinimumHeight(infoLabel->fontMetrics().lineSpacing() * 5 + 4);
        v->addWidget(infoLabel);
        pictureBox = new PictureBox(g);
        pictureBox->setObjectName(QLatin1String(box));
        pictureBox->setMinimumSize(16, 16);
        v->addWidget(pictureBox, 1);
        auto* raw = new QHBoxLayout;
        for (const auto& [buttonName, caption, opens] :
             {std::tuple{save, TrNoop("Save RAW data"), false}, std::tuple{open, TrNoop("Open RAW data"), true}}) {
            auto* button = new QToolButton(g);
            button->setObjectName(QLatin1String(buttonName));
            SetText(button, caption);
            button->setVisible(false);
            raw->addWidget(button);
            rawDataButtons_.append(button);
            connect(button, &QToolButton::clicked, this, [this, opens, replacement] {
                RunCommand([this, opens, replacement] { opens ? OpenRawData(replacement) : SaveRawData(replacement); });
            });
        }
        raw->addStretch();
        v->addLayout(raw);
        return g;
    };
    gbOriginal = group("gbOriginal", TrNoop("Original image"), "lbOrigImageInfo", "imOriginal", "btSaveOrig",
                       "btOpenOrig", false, lbOrigImageInfo, imOriginal);
    imArrow = new PictureBox(pictures);
    imArrow->setObjectName(QStringLiteral("imArrow"));
    imArrow->setFixedWidth(kArrowWidth);
    imArrow->SetPicture(QImage(QStringLiteral(":/icons/arrow.png")));
    imArrow->SetCanvas(false);
    imArrow->installEventFilter(this);
    btRestoreOriginal = new QToolButton(imArrow);
    btRestoreOriginal->setObjectName(QStringLiteral("btRestoreOriginal"));
    btRestoreOriginal->setDefaultAction(acRestoreOriginal);
    btRestoreOriginal->setFixedSize(34, 34);
    btRestoreOriginal->setIconSize(QSize(24, 24));
    gbPreview = group("gbPreview", TrNoop("New image"), "lbImageInfo", "imPreview", "btSaveRepl", "btOpenRepl", true,
                      lbImageInfo, imPreview);
    side->addWidget(gbOriginal, 1);
    side->addWidget(imArrow);
    side->addWidget(gbPreview, 1);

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

    sSplitter2 = new QSplitter(Qt::Vertical, area);
    sSplitter2->setObjectName(QStringLiteral("sSplitter2"));
    sSplitter2->setChildrenCollapsible(false);
    sSplitter2->setHandleWidth(4);
    sSplitter2->addWidget(pictures);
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
    pbProgress = new QProgressBar(bar);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->setTextVisible(false);
    pbProgress->setMaximumHeight(14);
    pbProgress->setVisible(false);
    bar->addWidget(pbProgress, 229);
    sbStatusPanel1 = NewLabel("sbStatusPanel1", bar);
    sbStatusPanel1->setMinimumWidth(50);
    sbStatusPanel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(sbStatusPanel1, 393);

    tmHideProgress = new QTimer(this);
    tmHideProgress->setObjectName(QStringLiteral("tmHideProgress"));
    tmHideProgress->setInterval(2000);
    connect(tmHideProgress, &QTimer::timeout, this, [this] {
        pbProgress->setVisible(false);
        tmHideProgress->stop();
    });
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

void TfmMain::seThumbHeightChange(int value)
{
    if (value <= 0)
        return;
    static_cast<ImageRowDelegate*>(lbImages->itemDelegate())->SetRowHeight(value);
    // Uniform rows: the view measures one row again only when its layout is redone.
    lbImages->setUniformItemSizes(false);
    lbImages->setUniformItemSizes(true);
    lbImages->doItemsLayout();
}

void TfmMain::cbStretchPreviewClick()
{
    imOriginal->SetStretch(cbStretchPreview->isChecked());
    imPreview->SetStretch(cbStretchPreview->isChecked());
}

void TfmMain::cbExpertModeClick()
{
    const bool expert = cbExpertMode->isChecked();
    pnLog->setVisible(expert);
    pnDevControls->setVisible(expert);
    cbAllGraphicsInVKP->setVisible(expert);
    SyncOptions();
}

void TfmMain::sbHideFilterClick()
{
    pnFilter->setVisible(pnFilter->isHidden());
    ShowFilterToggleCaption();
}

void TfmMain::ShowFilterToggleCaption() { sbHideFilter->setText(pnFilter->isHidden() ? kArrowDown : kArrowUp); }

bool TfmMain::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    // The layout is done again whenever a caption, the language or the skin changes a
    // control's size: the window's minimum follows it. (A window's own minimum overrides its
    // layout's, so the larger of the two is set.)
    if (event->type() == QEvent::LayoutRequest)
        setMinimumSize(kMinimumSize.expandedTo(layout()->minimumSize()));
    return handled;
}

void TfmMain::ShowDeveloperControls()
{
    for (QWidget* button : rawDataButtons_)
        button->setVisible(true);
    pnDevControls->setVisible(true);
}

void TfmMain::lbImagesKeyDown()
{
    btDelImg->click();
    lbImages->setFocus();
}

void TfmMain::lbImagesMouseMove(const QPoint& position)
{
    const QModelIndex index = lbImages->indexAt(position);
    QString hint;
    if (index.isValid()) {
        const QString name = index.data().toString();
        // With a readable name the id stays in sight beside it.
        const QString readable = session_.NamesMap ? ReadableName(*session_.NamesMap, name) : QString();
        hint = readable.isEmpty() ? name : readable + QStringLiteral(" (") + name + QLatin1Char(')');
    }
    if (hint == currentHint_)
        return;
    currentHint_ = hint;
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(lbImages->viewport()->mapToGlobal(position), hint, lbImages->viewport());
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Delete, on the main keys or the keypad.
    if (watched == lbImages && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete
        && (static_cast<QKeyEvent*>(event)->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        lbImagesKeyDown();
        return true;
    }
    if (watched == lbImages->viewport()) {
        if (event->type() == QEvent::MouseMove)
            lbImagesMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            lbImagesMouseMove(QPoint(-1, -1));
        else if (event->type() == QEvent::ToolTip)
            return true; // the hint follows the mouse at once instead
    }
    if (watched == imArrow && event->type() == QEvent::Resize) {
        // The restore button sits over the arrow, just above its point.
        btRestoreOriginal->move(kRestoreButtonLeft, qMax(0, imArrow->height() / 2 - 20 - btRestoreOriginal->height()));
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace glyphsmith::gui
