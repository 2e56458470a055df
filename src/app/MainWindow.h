#pragma once

#include "CommandDialogs.h"
#include "FileDialogMemory.h"
#include "RowText.h"
#include "UserDialogs.h"
#include "core/base/Host.h"
#include "core/editing/EditSession.h"

#include <QImage>
#include <QMainWindow>
#include <QSet>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QDropEvent;
class QMimeData;
class QPainter;
class QPlainTextEdit;
class QSettings;
class QShowEvent;
class QSlider;
class QSpinBox;
class QSplitter;
class QStringListModel;
class QToolButton;

namespace glyphsmith::gui {

class CommandGate;
class HistoryControls;
class PicturePanes;
class RecentFilesMenu;
class SkinManager;
class TfmAbout;
class TopBar;
struct ThemeEntry;
struct StoredSetting;

// The program's working window: the picture list with its filter, the original and its
// replacement side by side, the log, and every command. It is the host of its editing
// session: the session's questions, messages, log lines and progress appear here.
//
// It keeps the user's choices (options, sizes, skin, hue and language) in the settings
// group "fmMain" of the organization "Velmor", application "Glyphsmith": read when the
// window is made, written when it closes.
//
// Its parts that own state of their own are classes of their own: the command gate (every
// command, the busy state and failures), the file dialogs' memory, the recent-files menus,
// the undo and redo controls, and the picture panes.
class TfmMain : public QMainWindow, public Host {
    Q_OBJECT
public:
    // `dialogs` answers every dialog; without it the window shows real ones.
    explicit TfmMain(std::unique_ptr<UserDialogs> dialogs = nullptr, QWidget* parent = nullptr);
    ~TfmMain() override;

    EditSession& Session() { return session_; }

    // Opens a file by its type, as a file named on the command line or dropped on the
    // window: a project (".imt") is loaded and a patch (".vkp") opened as edits, each as
    // its command does; any other file is opened as firmware by the open command.
    void OpenFile(const QString& fileName);
    // Opens the files in the order given, as one command: a failure stops the files after
    // it (a patch needs the firmware named before it).
    void OpenFiles(const QStringList& fileNames);
    // Checks or unchecks "Use names", as a click on it does.
    void SetUseNames(bool on);
    // Reads readable names from `file`, with "Use names" checked, as "Names file..." does;
    // the file is kept in the settings.
    void ChooseNamesFile(const QString& file);

    // Shows a failure that stopped a command: the application's error box.
    void ShowError(const QString& message);

    // The picture of a list row: the first picture whose Name is the row's text; -2 is
    // the current row. -1 when the row does not exist.
    int RowToImageIndex(int row) const;
    // Refills the list through the filter check boxes and the filter text.
    void ApplyFilter();
    // Every picture shown again: the filter text emptied, the check boxes ticked.
    void ClearFilter();
    // The pictures the filter shows, in table order.
    std::vector<int> FilteredPictures() const;
    // Fills the information panels for the current row.
    void lbImagesClick();
    // Paints one list row; the list's delegate calls it.
    void lbImagesDrawItem(QPainter& painter, const QRect& rect, int row, bool selected, bool current);

    // Host
    void Log(const QString& line) override;
    void AppendToLastLogLine(const QString& text) override;
    void SetStatusText(int panel, const QString& text) override;
    void SetProgress(int percent) override;
    void ProcessEvents() override;
    void ShowMessage(const QString& caption, const QString& text, MessageIcon icon) override;
    bool AskYesNo(const QString& caption, const QString& text, MessageIcon icon, bool defaultYes) override;
    // The original and the reduced picture side by side, with Accept and Cancel.
    bool ConfirmFit(const FitPreview& preview) override;
    std::optional<QString> InputText(const QString& caption, const QString& prompt, const QString& initial) override;
    std::optional<QString> ChooseSaveFile(const QString& filter, const std::optional<QString>& proposedName) override;
    void BeginProcessing() override;
    void EndProcessing() override;
    // The open button pressed while a command runs ("Stop processing").
    bool StopRequested() override;
    void ImageTableChanged() override;
    void PicturesChanged() override;
    void HistoryChanged() override;
    void ShowFreeSpace(const QString& text, bool red) override;

    bool Busy() const;

    // Settings, skins and language.
    // Gives every panel and tool bar of the window the section of the skin shown.
    void cbSkinsChange();
    void sSkinManager1AfterChange();
    void tbHueChange();
    // Shows every text of the main, wait and about windows in the language chosen.
    void cbLanguageChange();

protected:
    // The window is at least 920 x 365 pixels where the screen has room for that, and large
    // enough for every control's caption in the language and skin shown (MainLayout.cpp).
    bool event(QEvent* event) override;
    // The window fits the free area of its screen when it is shown, and when it moves to
    // another screen.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The window stays while a command runs: the command works on what it owns, and while
    // unsaved edits are kept (see MayDiscardEdits). When it does close, it writes its
    // settings.
    void closeEvent(QCloseEvent* event) override;
    // Files dropped on the window: a PNG picture on a list row or on the new-image pane
    // replaces that row's picture; any other file is opened by its type (OpenFile). Files
    // are copied from where they are dragged, never moved, and a picture is refused over a
    // row whose picture cannot be replaced. Where a drop is refused, the status bar says why.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Layout (MainWindow.cpp; the top bar in MainTopBar.cpp, the left column with the list in
    // ImageList.cpp)
    void CreateActions();
    QWidget* CreateTopBar();
    // The filter panel over the picture list.
    QWidget* CreateLeftColumn();
    QWidget* CreateRightArea();
    void CreateStatusBar();
    // An action whose handler runs through the command gate.
    QAction* NewAction(const char* name, const char* hint, const QString& icon, const QKeySequence& shortcut,
                       void (TfmMain::*handler)());
    QToolButton* NewImageButton(const char* name, QAction* action, QWidget* parent);

    // Sizes (MainLayout.cpp)
    // The most room the window's screen leaves the window inside its frame.
    QSize ScreenRoom() const;
    void UpdateMinimumSize();
    void FitToScreen();
    // The list's column as wide as the longest row of the firmware, within bounds, unless the
    // user has moved the splitter.
    void FitListToNames();
    // The log pane as high as the user left it, while the pictures above keep a useful height.
    void KeepPicturesInSight();

    // Commands on whole files of work (MainFileCommands.cpp)
    void acOpenExecute();
    // The file is read and its image table found before anything of the work open changes:
    // a file that fails leaves the firmware, its edits, history and title as they were.
    void OpenFirmwareFile(const QString& fileName);
    void LoadProjectFile(const QString& fileName);
    // A patch given to open, chosen, dropped or named on the command line: every such route
    // comes here. After the unsaved-edits question, its pictures become the edits.
    void acOpenPatchExecute();
    void OpenPatchFile(const QString& fileName);
    // Asks for the firmware a patch is for and opens it; false when none was opened.
    bool OpenFirmwareForPatch(const QString& patch);
    void OpenFileByType(const QString& fileName);
    // Before work is replaced or closed: asks whether to save the unsaved edits as a
    // project first. True when the caller may go on (saved, or discarded on purpose).
    bool MayDiscardEdits();
    void acLoadProjectExecute();
    void acSaveProjectExecute();
    // Shows `text` in status panel 0 while a file dialog is open; a cancelled dialog puts
    // the text before back. The chosen file, or nothing.
    std::optional<QString> ChooseFileSaying(const char* text, FileDialog dialog, const QString& filter);
    // The program's title with the name of the open firmware.
    void UpdateTitle();

    // Commands on pictures, and the developer's tools (MainCommands.cpp)
    void acSaveImgExecute();
    // Every picture the filter shows, as it now stands, into a folder: a pack.
    void acSaveAllImagesExecute();
    void acDeleteImgExecute();
    void acReplaceImgExecute();
    // The pictures a folder's files find, after a review of what it would do.
    void acReplaceFromFolderExecute();
    // A patch made for another firmware, its edits carried to the one open (MainPortCommand.cpp).
    void acPortPatchExecute();
    void acMakeVKPExecute();
    // The theme being made and what a patch wrote, in view (MainTheme.cpp).
    void acShowThemeExecute();
    std::vector<ThemeEntry> ThemeEntries();
    void SaveThemeSheet(const QImage& sheet);
    void ShowPatchMade(const QString& vkpFile, const QString& previewFile);
    void acClearFWExecute();
    void acRestoreOriginalExecute();
    void acAboutExecute();
    void acClearLogExecute();
    void acCopyIdExecute();
    void acCopyReadableNameExecute();
    void cbUseNamesClick();
    void btNamesFileClick();
    void UseNamesFile(const QString& file);
    // The names file read: the one chosen, else the one found where the program's files are.
    QString NamesFileShown() const;
    void SayNamesNotFound();
    void ToolButton2Click();
    void btShowImageAddressClick();
    void btLinkImgClick();
    void btRestoreGraphicsVKPClick();
    void SaveRawData(bool replacement);
    void OpenRawData(bool replacement);
    // Asks "Rewrite?" when `target` exists; true to go on writing it.
    bool MayWrite(const QString& target);

    // Window handlers
    void cbStretchPreviewClick();
    void cbExpertModeClick();
    void ShowDeveloperControls();
    void SyncOptions();

    // Drops (MainFileCommands.cpp): the one local file dragged, and the row a picture
    // dropped at `position` (in window coordinates) would replace, or -1.
    static std::optional<QString> DraggedFile(const QMimeData* dragged);
    int PictureDropRow(const QPoint& position) const;
    // Why the window takes no drop of what is dragged, wherever it is dropped; nothing when
    // it may take one.
    std::optional<QString> DragRefusal(const QDropEvent* drag) const;
    // Why it takes no drop where the file now is; nothing when it does.
    std::optional<QString> DropRefusal(const QDropEvent* drop) const;
    void SayDropRefusal(const std::optional<QString>& refusal);
    // Takes the drag as a copy, or refuses it saying why; whether it was taken.
    bool TakeDrag(QDropEvent* event, const std::optional<QString>& refusal);

    // Settings, skins and language (MainSettings.cpp).
    void CreateSkinsAndLanguages();
    // The choices the window keeps between runs, each with its control and first-run value.
    std::vector<StoredSetting> StoredSettingsTable();
    void ReadSettings();
    void WriteSettings();
    void JvFormStorage1RestorePlacement(QSettings& settings);
    void JvFormStorage1AfterRestorePlacement();
    void JvFormStorage1SavePlacement(QSettings& settings);
    void JvFormStorage1AfterSavePlacement(QSettings& settings);
    void SetInfoLabelColours();
    QString NoSkinText() const;

    // The picture list (ImageList.cpp): its row height, the filter panel's toggle, the
    // rows' keys, hints and menu.
    void seThumbHeightChange(int value);
    void sbHideFilterClick();
    // "Up" while the filter panel is shown, "down" while it is hidden.
    void ShowFilterToggleCaption();
    void lbImagesKeyDown();
    void lbImagesMouseMove(const QPoint& position);
    // The menu of the row under `position` (in the list's viewport).
    void lbImagesContextPopup(const QPoint& position);
    void CreateRowMenu();
    // The keys of the window that belong to one control: the list's delete keys and menu
    // key, the menu buttons' arrow keys, and the order Tab follows.
    void CreateKeyboardRoutes();
    // Makes `row` the current row (and the only selected one) without the click handling.
    void SetCurrentRow(int row);
    void SetListRows(const QStringList& rows);
    // "Images shown: %1" with the number of rows; the notice over the list when the filter
    // hides every picture.
    void ShowFilteredCount();
    void CreateNoRowsNotice();
    // The rows the filter shows depend on the pictures' edits (a check box is unticked and
    // no text decides).
    bool FilterFollowsEdits() const;
    // The data of the image table read, in the log pane.
    void ShowTableInfo();
    void UpdateCommandAvailability();
    // The smallest thumbnail size at which rows still show their text whole.
    void BoundThumbnailSize();
    // The text of picture i's row: its readable name, id and kind, and how it was fitted.
    QString RowLabel(int index) const;
    // The decoded original of picture i, or nothing when it cannot be decoded (the
    // failure is logged once).
    std::shared_ptr<const PngPicture> DecodeOriginal(int index);
    // Picture i as it now stands: its replacement, or the original; empty when deleted or
    // when it cannot be decoded.
    QImage PictureAsItStands(int index);
    // The decoded new entry of changed picture i, sharing the record's pixels; null when it
    // cannot be decoded (the failure is logged once).
    QImage NewPictureImage(int index);

    EditSession session_;
    std::unique_ptr<CommandDialogs> dialogs_;
    FileDialogMemory fileDialogs_;
    CommandGate* gate_ = nullptr;
    HistoryControls* history_ = nullptr;
    RecentFilesMenu* recentFirmware_ = nullptr; // the menu of the open button
    RecentFilesMenu* recentProjects_ = nullptr; // and of the load-project button
    PicturePanes* panes_ = nullptr;

    bool suppressClick_ = false;
    bool listWidthChosen_ = false;  // the user moved the list's splitter
    int logHeightWanted_ = 0;       // the log's height as the user left it
    int listWidthFitted_ = 150;     // the list's width for its longest name
    bool dropRefusalShown_ = false; // the status bar says why a drop is refused
    QString statusBeforeDrag_;
    bool panesStale_ = false;     // the current row changed while a command ran
    bool filterStale_ = false;    // pictures changed while a command ran
    QSet<int> decodeFailures_;    // pictures whose failure to decode is already logged
    QSet<int> newDecodeFailures_; // and of their new entries
    QImage deletedMark_;          // drawn for deleted pictures where the list shows new ones
    RowText rowText_;
    QFont boldRowFont_; // the list's font in bold, for changed pictures
    QString currentHint_;
    std::vector<int> rowPictures_; // the picture each row of the list leads to

    // Controls, named as the window's design names them; tests find them by these names.
    QAction* acOpen = nullptr;
    QAction* acOpenPatch = nullptr;
    QAction* acSaveImg = nullptr;
    QAction* acDeleteImg = nullptr;
    QAction* acReplaceImg = nullptr;
    QAction* acMakeVKP = nullptr;
    QAction* acClearFW = nullptr;
    QAction* acLoadProject = nullptr;
    QAction* acSaveProject = nullptr;
    QAction* acRestoreOriginal = nullptr;
    QAction* acAbout = nullptr;
    QAction* acClearLog = nullptr;
    QAction* acCopyId = nullptr;
    QAction* acCopyReadableName = nullptr;
    QAction* acSaveAllImages = nullptr;
    QAction* acReplaceFromFolder = nullptr;
    QAction* acPortPatch = nullptr;
    QAction* acShowTheme = nullptr;
    QMenu* pmImages = nullptr; // the rows' menu
    TopBar* topBar_ = nullptr;
    QToolButton* btDelImg = nullptr;
    QList<QWidget*> topBarTabOrder_; // the top bar's controls as they are seen, left to right
    QSpinBox* seThumbHeight = nullptr;
    QCheckBox* cbStretchPreview = nullptr;
    QCheckBox* cbFixColors = nullptr;
    QCheckBox* cbFitColors = nullptr;    // "Reduce colors to fit"
    QSpinBox* seMinFitQuality = nullptr; // "Lowest fit quality"
    QCheckBox* cbExpertMode = nullptr;
    QCheckBox* cbAllGraphicsInVKP = nullptr;
    QComboBox* cbSkins = nullptr;
    QComboBox* cbLanguage = nullptr;
    QSlider* tbHue = nullptr;
    SkinManager* sSkinManager1 = nullptr;
    QStringList LanguageCodes; // item k of cbLanguage stands for code k

    QSplitter* sSplitter1 = nullptr;
    QWidget* pnFilter = nullptr;
    QCheckBox* cbDeleted = nullptr;
    QCheckBox* cbReplaced = nullptr;
    QCheckBox* cbUnchanged = nullptr;
    QLineEdit* edFilterName = nullptr;
    QCheckBox* cbShowNewPictures = nullptr; // the list shows the new pictures
    QToolButton* sbHideFilter = nullptr;
    QListView* lbImages = nullptr;
    QStringListModel* imageRows_ = nullptr;
    QLabel* lbFilteredImages = nullptr;
    QWidget* pnNoRows = nullptr; // over the list while the filter hides every picture

    QWidget* pnDevControls = nullptr;
    QCheckBox* cbUseNames = nullptr;
    QLabel* lbFreeBlocks = nullptr;

    QWidget* pnLog = nullptr;
    QLabel* lbData = nullptr;
    QPlainTextEdit* meLog = nullptr;

    QLabel* sbStatusPanel0 = nullptr;
    QLabel* sbStatusPanel1 = nullptr;

    TfmAbout* fmAbout = nullptr;
};

} // namespace glyphsmith::gui
