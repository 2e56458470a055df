#pragma once

#include "app/UserDialogs.h"

#include <QDialog>

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace glyphsmith::gui::test {

// Answers the main window's dialogs from queues and records what it was shown.
class ScriptedDialogs : public UserDialogs {
public:
    struct FileRequest {
        FileDialog dialog;
        QString filter;
        QString fileName; // the name the dialog opened with
    };
    struct Message {
        QString caption;
        QString text;
        MessageIcon icon;
    };

    std::deque<std::optional<QString>> files;   // file dialogs; empty: cancel
    std::deque<bool> answers;                   // questions; empty: Yes
    std::deque<std::optional<QString>> inputs;  // input boxes; empty: cancel
    std::deque<Answer> choices;                 // Yes/No/Cancel questions; empty: Cancel
    std::deque<std::optional<QString>> folders; // folder choosers; empty: cancel

    // Runs while a dialog the window made is shown, as the user works it (clicking its
    // buttons closes it); a dialog still open afterwards is cancelled. Empty: cancelled.
    std::function<void(QDialog&)> whileDialogShown;

    // Runs when an input box comes up, as if the user did something else meanwhile.
    std::function<void()> whileInputShown;
    // Runs while a file dialog is open, before it is answered (the user taking their time).
    std::function<void()> whileFileDialogShown;

    std::vector<FileRequest> fileRequests;
    std::vector<Message> messages;
    QStringList questions;
    QStringList folderRequests; // "caption: folder"
    QStringList dialogsShown;   // their object names

    std::optional<QString> ChooseFile(FileDialog dialog, const QString& filter, const QString& fileName) override
    {
        fileRequests.push_back({dialog, filter, fileName});
        if (whileFileDialogShown)
            whileFileDialogShown();
        return Take(files);
    }
    void ShowMessage(const QString& caption, const QString& text, MessageIcon icon) override
    {
        messages.push_back({caption, text, icon});
    }
    bool AskYesNo(const QString& caption, const QString& text, MessageIcon, bool) override
    {
        questions.append(caption + QStringLiteral(": ") + text);
        if (answers.empty())
            return true;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    Answer AskYesNoCancel(const QString& caption, const QString& text, MessageIcon) override
    {
        questions.append(caption + QStringLiteral(": ") + text);
        if (choices.empty())
            return Answer::Cancel;
        const Answer answer = choices.front();
        choices.pop_front();
        return answer;
    }
    std::optional<QString> InputText(const QString& caption, const QString& prompt, const QString& initial) override
    {
        questions.append(caption + QStringLiteral(": ") + prompt + QStringLiteral(" [") + initial
                         + QStringLiteral("]"));
        if (whileInputShown)
            whileInputShown();
        return Take(inputs);
    }

    std::optional<QString> ChooseFolder(const QString& caption, const QString& folder) override
    {
        folderRequests.append(caption + QStringLiteral(": ") + folder);
        return Take(folders);
    }
    bool Exec(QDialog& dialog) override
    {
        dialogsShown.append(dialog.objectName());
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        if (whileDialogShown)
            whileDialogShown(dialog);
        if (dialog.isVisible())
            dialog.reject();
        return dialog.result() == QDialog::Accepted;
    }

    QString LastMessage() const { return messages.empty() ? QString() : messages.back().text; }

private:
    static std::optional<QString> Take(std::deque<std::optional<QString>>& queue)
    {
        if (queue.empty() || !queue.front()) {
            if (!queue.empty())
                queue.pop_front();
            return std::nullopt;
        }
        const QString answer = *queue.front();
        queue.pop_front();
        return answer;
    }
};

} // namespace glyphsmith::gui::test
