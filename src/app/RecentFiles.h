#pragma once

#include <QString>
#include <QStringList>

class QSettings;

namespace glyphsmith::gui {

// The files last used for one purpose, most recent first, at most eight; kept in the
// settings under a name of their own.
class RecentFiles {
public:
    static constexpr int kMaxFiles = 8;

    explicit RecentFiles(QString settingName)
        : settingName_(std::move(settingName))
    {
    }

    const QStringList& Files() const { return files_; }
    // Puts the file first; an older entry of the same file goes.
    void Add(const QString& fileName);
    void Remove(const QString& fileName);

    void Read(const QSettings& settings);
    void Write(QSettings& settings) const;

private:
    QString settingName_;
    QStringList files_;
};

} // namespace glyphsmith::gui
