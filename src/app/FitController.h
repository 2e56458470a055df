#pragma once

#include "MainParts.h"
#include "StoredSettings.h"

#include <QObject>

#include <vector>

class QCheckBox;
class QHBoxLayout;
class QSpinBox;

namespace glyphsmith {
struct FitPreview;
}

namespace glyphsmith::gui {

// Fitting: "Reduce colors to fit" with "Lowest fit quality", which need pngquant, and the
// window that shows a replacement reduced to fit beside the file as given before it is taken.
class FitController : public QObject {
    Q_OBJECT
public:
    explicit FitController(const MainParts& parts);

    // The option and its quality, side by side.
    QHBoxLayout* CreateOptions();
    // The options into the session's: off while pngquant cannot be found, which the hint says.
    void SyncOptions();
    std::vector<StoredSetting> StoredSettings();
    // The original and the reduced picture side by side, with Accept and Cancel; true to take it.
    bool ConfirmFit(const FitPreview& preview);

    QCheckBox* cbFitColors = nullptr;    // "Reduce colors to fit"
    QSpinBox* seMinFitQuality = nullptr; // "Lowest fit quality"

private:
    MainParts parts_;
    EditSession& session_;
};

} // namespace glyphsmith::gui
