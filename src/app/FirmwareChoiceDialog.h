#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;

namespace glyphsmith::gui {

// Asked when a patch is opened with no firmware open (a .vkp opened from the file
// manager): which firmware the patch is for, among the firmware files opened last, or
// another one, chosen in the open dialog.
class FirmwareChoiceDialog : public QDialog {
    Q_OBJECT
public:
    // `patch` is the patch being opened; `recent` the firmware files to offer, the latest
    // first.
    FirmwareChoiceDialog(const QString& patch, const QStringList& recent, QWidget* owner);

    // The firmware chosen in the list; empty when the user asked for another one.
    QString Chosen() const;

private:
    QListWidget* list_;
};

} // namespace glyphsmith::gui
