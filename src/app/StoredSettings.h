#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QAbstractSlider;
class QCheckBox;
class QSettings;
class QSpinBox;

namespace glyphsmith::gui {

// One choice the main window keeps between runs: the name it is stored under, its value on
// the first run, and how the control that shows it gives and takes the value. The type of
// the first-run value is the setting's: bool, int, QString or QByteArray.
struct StoredSetting {
    QString key;
    QVariant firstRun;
    std::function<QVariant()> get;
    std::function<void(const QVariant&)> set;
};

// A check box's state, a spin box's or a slider's value.
StoredSetting ControlSetting(const char* key, QCheckBox* box, bool firstRun);
StoredSetting ControlSetting(const char* key, QSpinBox* box, int firstRun);
StoredSetting ControlSetting(const char* key, QAbstractSlider* slider, int firstRun);

// The main window's group "fmMain" in the user's settings store (on systems with a
// registry, the registry).
std::unique_ptr<QSettings> OpenWindowSettings();

// Every control of `table` takes its first-run value.
void ShowFirstRunValues(const std::vector<StoredSetting>& table);
// Every control of `table` whose value is stored takes it. A value that is missing, or
// cannot be read as its type, leaves the control as it is. Booleans are read from the
// store's own values and from the texts TRUE, YES, Y and FALSE, NO, N in any letter case;
// numbers also from text.
void ReadStoredSettings(const QSettings& settings, const std::vector<StoredSetting>& table);
void WriteStoredSettings(QSettings& settings, const std::vector<StoredSetting>& table);

} // namespace glyphsmith::gui
