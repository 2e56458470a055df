#pragma once

#include "MainParts.h"
#include "StoredSettings.h"

#include <QObject>
#include <QString>

#include <vector>

class QCheckBox;
class QToolBar;

namespace glyphsmith::gui {

class ListController;

// Readable names: "Use names", which reads them from the firmware's names table with the
// names file, and the names file chosen (kept in the settings).
class NamesController : public QObject {
    Q_OBJECT
public:
    NamesController(const MainParts& parts, ListController& list);

    // The check box and the names-file button, on the developer tools.
    void AddDeveloperTools(QToolBar* bar);
    // Checks or unchecks "Use names", as a click on it does.
    void SetUseNames(bool on);
    // Reads readable names from `file`, with "Use names" checked, as "Names file..." does;
    // the file is kept in the settings.
    void ChooseNamesFile(const QString& file);
    // With "Use names" on, a firmware opened whose names table the names file did not find
    // says so.
    void SayWhenNotFound();
    void SyncOptions();
    std::vector<StoredSetting> StoredSettings();

private:
    void cbUseNamesClick();
    void btNamesFileClick();
    void UseNamesFile(const QString& file);
    // The names file read: the one chosen, else the one found where the program's files are.
    QString NamesFileShown() const;
    void SayNamesNotFound();

    MainParts parts_;
    EditSession& session_;
    ListController& list_;
    QCheckBox* cbUseNames = nullptr;
};

} // namespace glyphsmith::gui
