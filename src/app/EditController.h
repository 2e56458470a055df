#pragma once

#include "MainParts.h"
#include "StoredSettings.h"

#include <QObject>
#include <QString>

#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QToolBar;

namespace glyphsmith::gui {

class FitController;
class ListController;
class PicturePanes;

// Editing pictures: exporting, replacing, deleting and restoring the current or selected
// pictures, discarding every edit, and the free space the edits leave; with the developer's
// tools for linking a picture to another entry, its address, the free-space log and the raw
// data of its entries.
class EditController : public QObject {
    Q_OBJECT
public:
    EditController(const MainParts& parts, ListController& list, FitController& fit);

    // The developer tools of editing, added to the tool bar.
    void AddDeveloperTools(QToolBar* bar);
    // The line that says how much space is free and whether the edits place.
    QLabel* FreeSpaceLine() const { return lbFreeBlocks; }
    // The raw-data buttons of the panes run here.
    void ConnectRawData(PicturePanes* panes);

    // Replaces picture `index` with a PNG file, as the replace command and a drop do.
    void ReplacePicture(int index, const QString& pngFile);
    // The free-space statistics line, in red while the edits do not place.
    void ShowFreeSpace(const QString& text, bool red);

    // The commands a current picture of this kind allows (none with `current` -1), and
    // those a firmware with pictures allows.
    void UpdateCommandAvailability(int current, bool pictures);
    // "Fix colors and optimize image" into the session's options.
    void SyncOptions();
    std::vector<StoredSetting> StoredSettings();

    QAction* acSaveImg = nullptr;
    QAction* acDeleteImg = nullptr;
    QAction* acReplaceImg = nullptr;
    QAction* acRestoreOriginal = nullptr;
    QAction* acClearFW = nullptr;
    QCheckBox* cbFixColors = nullptr;

private:
    void acSaveImgExecute();
    void acReplaceImgExecute();
    void acDeleteImgExecute();
    void acRestoreOriginalExecute();
    void acClearFWExecute();
    void ToolButton2Click();
    void btShowImageAddressClick();
    void btLinkImgClick();
    // The raw-data buttons exchange one picture's entry data (the bytes after its 12-byte
    // header) with a file: the developer's way to look at what the firmware holds.
    void SaveRawData(bool replacement);
    void OpenRawData(bool replacement);

    MainParts parts_;
    EditSession& session_;
    ListController& list_;
    FitController& fit_;
    PicturePanes* panes_ = nullptr;
    QLabel* lbFreeBlocks = nullptr;
};

} // namespace glyphsmith::gui
