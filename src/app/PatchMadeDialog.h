#pragma once

#include <QDialog>

namespace glyphsmith::gui {

// What Make patch wrote, shown once it is written: that the patch was verified, the preview
// picture saved beside it, and a button that opens the folder they are in.
class TfmPatchMade : public QDialog {
    Q_OBJECT
public:
    // `previewFile` is empty when no preview was written.
    TfmPatchMade(const QString& vkpFile, const QString& previewFile, QWidget* parent);
};

} // namespace glyphsmith::gui
