#pragma once

#include "MainParts.h"

#include <QObject>

class QAction;

namespace glyphsmith::gui {

class ListController;

// Packs: "Save all images..." writes every picture the filter shows, as it now stands, into a
// folder; "Replace from folder..." replaces the pictures a folder's files name, after a
// review of what it would do, as one batch.
class PackController : public QObject {
    Q_OBJECT
public:
    PackController(const MainParts& parts, ListController& list);

    // The commands of a firmware with pictures.
    void UpdateCommandAvailability(bool pictures);

    QAction* acSaveAllImages = nullptr;
    QAction* acReplaceFromFolder = nullptr;

private:
    void acSaveAllImagesExecute();
    void acReplaceFromFolderExecute();

    MainParts parts_;
    EditSession& session_;
    ListController& list_;
};

} // namespace glyphsmith::gui
