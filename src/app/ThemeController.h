#pragma once

#include "MainParts.h"

#include <QObject>

#include <vector>

class QAction;
class QImage;

namespace glyphsmith::gui {

class ListController;
struct ThemeEntry;

// The theme being made, in view: "Theme..." shows every changed picture on a labelled sheet,
// its original beside what it becomes, and saves the sheet as a picture.
class ThemeController : public QObject {
    Q_OBJECT
public:
    ThemeController(const MainParts& parts, ListController& list);

    // The command of a firmware with pictures.
    void UpdateCommandAvailability(bool pictures);

    QAction* acShowTheme = nullptr;

private:
    void acShowThemeExecute();
    std::vector<ThemeEntry> ThemeEntries();
    void SaveThemeSheet(const QImage& sheet);

    MainParts parts_;
    EditSession& session_;
    ListController& list_;
};

} // namespace glyphsmith::gui
