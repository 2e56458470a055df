#include "StoredSettings.h"

#include "core/base/ProgramFiles.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QSettings>
#include <QSpinBox>

#include <optional>

namespace glyphsmith::gui {

namespace {

std::optional<bool> ReadBool(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toUpper();
    if (text == QLatin1String("TRUE") || text == QLatin1String("YES") || text == QLatin1String("Y"))
        return true;
    if (text == QLatin1String("FALSE") || text == QLatin1String("NO") || text == QLatin1String("N"))
        return false;
    return std::nullopt;
}

std::optional<int> ReadInt(const QVariant& value)
{
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

// The stored value of `setting` as its type; nothing when missing or unreadable.
std::optional<QVariant> ReadValue(const QSettings& settings, const StoredSetting& setting)
{
    const QVariant value = settings.value(setting.key);
    switch (setting.firstRun.typeId()) {
    case QMetaType::Bool:
        if (const std::optional<bool> b = ReadBool(value))
            return QVariant(*b);
        return std::nullopt;
    case QMetaType::Int:
        if (const std::optional<int> n = ReadInt(value))
            return QVariant(*n);
        return std::nullopt;
    case QMetaType::QByteArray: return value.isValid() ? std::optional<QVariant>(value.toByteArray()) : std::nullopt;
    default: return value.isValid() ? std::optional<QVariant>(value.toString()) : std::nullopt;
    }
}

} // namespace

StoredSetting ControlSetting(const char* key, QCheckBox* box, bool firstRun)
{
    return {QLatin1String(key), firstRun, [box] { return QVariant(box->isChecked()); },
            [box](const QVariant& value) { box->setChecked(value.toBool()); }};
}

StoredSetting ControlSetting(const char* key, QSpinBox* box, int firstRun)
{
    return {QLatin1String(key), firstRun, [box] { return QVariant(box->value()); },
            [box](const QVariant& value) { box->setValue(value.toInt()); }};
}

StoredSetting ControlSetting(const char* key, QAbstractSlider* slider, int firstRun)
{
    return {QLatin1String(key), firstRun, [slider] { return QVariant(slider->value()); },
            [slider](const QVariant& value) { slider->setValue(value.toInt()); }};
}

std::unique_ptr<QSettings> OpenWindowSettings()
{
    std::unique_ptr<QSettings> settings = ProgramSettings();
    settings->beginGroup(QStringLiteral("fmMain"));
    return settings;
}

void ShowFirstRunValues(const std::vector<StoredSetting>& table)
{
    for (const StoredSetting& setting : table)
        setting.set(setting.firstRun);
}

void ReadStoredSettings(const QSettings& settings, const std::vector<StoredSetting>& table)
{
    for (const StoredSetting& setting : table)
        if (const std::optional<QVariant> value = ReadValue(settings, setting))
            setting.set(*value);
}

void WriteStoredSettings(QSettings& settings, const std::vector<StoredSetting>& table)
{
    for (const StoredSetting& setting : table)
        settings.setValue(setting.key, setting.get());
}

} // namespace glyphsmith::gui
