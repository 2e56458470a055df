#include "UserDialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QSettings>

namespace glyphsmith::gui {

namespace {

// Qt's file dialogs write their own memory (the last folder, the history) into the
// settings every Qt program of the user shares ("QtProject", in the registry on Windows)
// as they close. The window keeps its own, and a portable folder must leave nothing
// behind, so what they write is undone: the keys are as the dialog found them, and none
// are left where there were none.
class QtDialogMemoryUndone {
public:
    QtDialogMemoryUndone()
    {
        const QSettings qt = Settings();
        hadAny_ = !qt.allKeys().isEmpty();
        fileExisted_ = QFileInfo::exists(qt.fileName());
        for (const QString& key : qt.allKeys())
            if (key.startsWith(Group() + QLatin1Char('/')))
                values_.append({key, qt.value(key)});
    }
    ~QtDialogMemoryUndone()
    {
        {
            QSettings qt = Settings();
            qt.remove(Group());
            for (const auto& [key, value] : values_)
                qt.setValue(key, value);
            if (hadAny_ || !qt.allKeys().isEmpty())
                return;
            qt.clear();
        }
#ifdef Q_OS_WIN
        // The organisation's key, when no other Qt program keeps anything under it.
        const QString software = QStringLiteral("HKEY_CURRENT_USER\\Software");
        if (QSettings(software + QStringLiteral("\\QtProject"), QSettings::NativeFormat).allKeys().isEmpty())
            QSettings(software, QSettings::NativeFormat).remove(QStringLiteral("QtProject"));
#else
        if (!fileExisted_)
            QFile::remove(Settings().fileName());
#endif
    }
    QtDialogMemoryUndone(const QtDialogMemoryUndone&) = delete;
    QtDialogMemoryUndone& operator=(const QtDialogMemoryUndone&) = delete;

private:
    // As the dialogs open them.
    static QSettings Settings() { return QSettings(QSettings::UserScope, QStringLiteral("QtProject")); }
    static QString Group() { return QStringLiteral("FileDialog"); }

    bool hadAny_ = false;
    bool fileExisted_ = false;
    QList<std::pair<QString, QVariant>> values_;
};

} // namespace

QStringList QtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i].trimmed();
        const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        // "MBN files (*.mbn)" already names its patterns the way Qt reads them.
        const QString tail = QStringLiteral("(") + patterns + QStringLiteral(")");
        if (!text.endsWith(tail))
            text += QStringLiteral(" ") + tail;
        filters.append(text);
    }
    return filters;
}

QString ShownText(QString text)
{
    text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

std::optional<QString> QtUserDialogs::ChooseFile(FileDialog dialog, const QString& filter, const QString& fileName)
{
    const bool save = dialog == FileDialog::SaveFile || dialog == FileDialog::SavePicture;
    const QtDialogMemoryUndone undone; // made before the dialog, so undone after it is gone
    QFileDialog chooser(owner_);
    chooser.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    chooser.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The commands force the extension and ask "Rewrite?" themselves.
    chooser.setOption(QFileDialog::DontConfirmOverwrite);
    chooser.setNameFilters(QtNameFilters(filter));
    // The name may be a folder alone: the dialog opens there with no name chosen.
    if (QFileInfo(fileName).isDir())
        chooser.setDirectory(fileName);
    else if (!fileName.isEmpty())
        chooser.selectFile(fileName);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return std::nullopt;
    return chooser.selectedFiles().constFirst();
}

namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

} // namespace

std::unique_ptr<QMessageBox> NewMessageBox(MessageIcon icon, const QString& caption, const QString& text,
                                           QMessageBox::StandardButtons buttons, QWidget* owner)
{
    auto box = std::make_unique<QMessageBox>(BoxIcon(icon), caption, ShownText(text), buttons, owner);
    box->setWindowModality(Qt::ApplicationModal);
    // A box as narrow as a short text would have the window manager cut its caption: the
    // box is at least as wide as the caption in a bold title font, with room for the title
    // bar's icon and buttons.
    QFont title = box->font();
    title.setBold(true);
    constexpr int kTitleBarExtras = 140;
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(QFontMetrics(title).horizontalAdvance(caption) + kTitleBarExtras, 0,
                                      QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

void QtUserDialogs::ShowMessage(const QString& caption, const QString& text, MessageIcon icon)
{
    NewMessageBox(icon, caption, text, QMessageBox::Ok, owner_)->exec();
}

bool QtUserDialogs::AskYesNo(const QString& caption, const QString& text, MessageIcon icon, bool defaultYes)
{
    const auto box = NewMessageBox(icon, caption, text, QMessageBox::Yes | QMessageBox::No, owner_);
    box->setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    return box->exec() == QMessageBox::Yes;
}

Answer QtUserDialogs::AskYesNoCancel(const QString& caption, const QString& text, MessageIcon icon)
{
    const auto box
        = NewMessageBox(icon, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner_);
    box->setDefaultButton(QMessageBox::Yes);
    box->setEscapeButton(QMessageBox::Cancel);
    switch (box->exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

std::optional<QString> QtUserDialogs::InputText(const QString& caption, const QString& prompt, const QString& initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(owner_, caption, ShownText(prompt), QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> QtUserDialogs::ChooseFolder(const QString& caption, const QString& folder)
{
    const QtDialogMemoryUndone undone;
    const QString chosen = QFileDialog::getExistingDirectory(owner_, caption, folder);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

bool QtUserDialogs::Exec(QDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

} // namespace glyphsmith::gui
