#pragma once

#include "CommandDialogs.h"
#include "FileDialogMemory.h"
#include "MainParts.h"
#include "UserDialogs.h"
#include "core/base/Host.h"
#include "core/editing/EditSession.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QCheckBox;
class QDropEvent;
class QLabel;
class QMimeData;
class QPlainTextEdit;
class QShowEvent;
class QSplitter;
class QToolButton;

namespace glyphsmith::gui {

class CommandGate;
class EditController;
class FitController;
class HistoryController;
class ListController;
class NamesController;
class PackController;
class PatchController;
class ProjectController;
class SettingsController;
class TfmAbout;
class ThemeController;
class TopBar;
struct StoredSetting;

// The program's working window. It assembles the features, each of which owns its actions,
// state and texts: browsing the list with its filter and panes (ListController), editing
// pictures (EditController), packs (PackController), patches (PatchController), the files of
// work (ProjectController), fitting (FitController), readable names (NamesController),
// settings, skins and language (SettingsController), the history (HistoryController) and the
// theme in view (ThemeController). The window itself lays them out, is the host of its
// editing session (the log, the progress, the dialogs), routes files opened or dropped to
// the feature of their type, and keeps its sizes, keys and settings.
//
// It keeps the user's choices (options, sizes, skin, hue and language) in the settings
// group "fmMain" of the organization "Velmor", application "Glyphsmith": read when the
// window is made, written when it closes.
class TfmMain : public QMainWindow, public Host, public BusyState {
    Q_OBJECT
public:
    // `dialogs` answers every dialog; without it the window shows real ones.
    explicit TfmMain(std::unique_ptr<UserDialogs> dialogs = nullptr, QWidget* parent = nullptr);
    ~TfmMain() override;

    EditSession& Session() { return session_; }
    ListController& PictureList() { return *list_; }

    // Opens a file by its type, as a file named on the command line or dropped on the
    // window: a project (".imt") is loaded and a patch (".vkp") opened as edits, each as
    // its command does; any other file is opened as firmware by the open command.
    void OpenFile(const QString& fileName);
    // Opens the files in the order given, as one command: a failure stops the files after
    // it (a patch needs the firmware named before it).
    void OpenFiles(const QStringList& fileNames);
    // Checks or unchecks "Use names", as a click on it does.
    void SetUseNames(bool on);
    // Reads readable names from `file`, with "Use names" checked, as "Names file..." does.
    void ChooseNamesFile(const QString& file);
    // Shows a failure that stopped a command: the application's error box.
    void ShowError(const QString& message);
    bool Busy() const;

    // Host: the log, the step in status panel 0, the progress bar.
    void Log(const QString& line) override;
    void AppendToLastLogLine(const QString& text) override;
    void SetStep(const QString& text) override;
    void SetProgress(int percent) override;
    void ProcessEvents() override;
    // The open button pressed while a command runs ("Stop processing").
    bool StopRequested() override;

    // The busy state of long commands: the wait window, the list taking no input, and once
    // it ends how long the work took.
    void BeginProcessing() override;
    void EndProcessing() override;

protected:
    // The window is at least 920 x 365 pixels where the screen has room for that, and large
    // enough for every control's caption in the language and skin shown (MainLayout.cpp).
    bool event(QEvent* event) override;
    // The window fits the free area of its screen when it is shown, and when it moves to
    // another screen.
    void showEvent(QShowEvent* event) override;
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
    // Layout (MainWindow.cpp; the top bar in MainTopBar.cpp)
    QWidget* CreateTopBar();
    QWidget* CreateRightArea();
    QWidget* CreateDeveloperTools(QWidget* parent);
    QWidget* CreateLogPane(QWidget* parent);
    void CreateStatusBar();
    void CreateRowMenu();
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

    // The keys of the window that belong to one control: the list's delete keys and menu
    // key, the menu buttons' arrow keys, and the order Tab follows (MainKeyboard.cpp).
    void CreateKeyboardRoutes();

    // Files by their type, and the window's own commands.
    void OpenFileByType(const QString& fileName);
    void acAboutExecute();
    void acClearLogExecute();
    void cbExpertModeClick();
    void ShowDeveloperControls();
    // Every feature's options into the session's.
    void SyncOptions();
    // Which commands are available: the firmware's while it has pictures, a picture's while a
    // row is current.
    void UpdateCommandAvailability();
    // The data of the image table read, in the log pane.
    void ShowTableInfo();
    // What the session changed since it was last shown: a new table's rows, table data and
    // count; the pictures' edits in the list and panes, and the free space; the history.
    void ShowChanges();
    void ShowFreeSpaceLine();
    void SetStatusText(int panel, const QString& text);
    // The program's title with the name of the open firmware.
    void UpdateTitle();

    // Settings and language (MainSettings.cpp)
    // The choices the window keeps between runs, each with its control and first-run value.
    std::vector<StoredSetting> StoredSettingsTable();
    void ReadSettings();
    void WriteSettings();
    // Every text of the main, wait and about windows, and those built from the firmware, in
    // the language just chosen.
    void ShowInLanguage();

    // Drops (MainDrops.cpp): the one local file dragged, and the row a picture dropped at
    // `position` (in window coordinates) would replace, or -1.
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

    EditSession session_;
    std::unique_ptr<CommandDialogs> dialogs_;
    FileDialogMemory fileDialogs_;
    CommandGate* gate_ = nullptr;
    QLabel* sbStatusPanel0 = nullptr;
    QLabel* sbStatusPanel1 = nullptr;
    std::unique_ptr<MainParts> parts_;

    ListController* list_ = nullptr;
    EditController* edit_ = nullptr;
    PackController* pack_ = nullptr;
    NamesController* names_ = nullptr;
    ProjectController* project_ = nullptr;
    PatchController* patch_ = nullptr;
    FitController* fit_ = nullptr;
    SettingsController* settings_ = nullptr;
    HistoryController* history_ = nullptr;
    ThemeController* theme_ = nullptr;

    bool listWidthChosen_ = false;  // the user moved the list's splitter
    int logHeightWanted_ = 0;       // the log's height as the user left it
    int listWidthFitted_ = 150;     // the list's width for its longest name
    bool dropRefusalShown_ = false; // the status bar says why a drop is refused
    QString statusBeforeDrag_;
    std::uint64_t shownChanges_ = 0; // the session's count of changes last shown
    std::uint64_t shownTable_ = 0;   // and of its tables

    // Controls of the window itself, named as the window's design names them; tests find them
    // (and those of the features) by these names.
    QAction* acAbout = nullptr;
    QAction* acClearLog = nullptr;
    TopBar* topBar_ = nullptr;
    QToolButton* btDelImg = nullptr;
    QList<QWidget*> topBarTabOrder_; // the top bar's controls as they are seen, left to right
    QCheckBox* cbExpertMode = nullptr;
    QSplitter* sSplitter1 = nullptr;
    QWidget* pnDevControls = nullptr;
    QWidget* pnLog = nullptr;
    QLabel* lbData = nullptr;
    QPlainTextEdit* meLog = nullptr;
    TfmAbout* fmAbout = nullptr;
};

} // namespace glyphsmith::gui
