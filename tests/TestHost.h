#pragma once

#include "core/base/Host.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace glyphsmith::test {

struct ShownMessage {
    QString caption;
    QString text;
    MessageIcon icon;
};

// Records everything a command shows and answers its questions from queues.
class RecordingHost : public Host {
public:
    QStringList log;
    std::vector<ShownMessage> messages;
    std::vector<int> progress;
    QStringList status0;
    QString status1;
    int begins = 0;
    int ends = 0;
    int processEvents = 0;
    QString freeSpaceText;
    bool freeSpaceRed = false;
    QStringList questions;

    std::deque<bool> yesNoAnswers;                   // empty: answer Yes
    std::deque<std::optional<QString>> inputAnswers; // empty: cancel
    std::deque<std::optional<QString>> saveAnswers;  // empty: cancel
    std::vector<std::optional<QString>> proposedNames;
    std::function<bool()> stopWhen; // asked between the steps of a long command; empty: never

    void Log(const QString& line) override { log.append(line); }
    void AppendToLastLogLine(const QString& text) override
    {
        if (log.isEmpty())
            log.append(QString());
        log.last() += text;
    }
    void SetStatusText(int panel, const QString& text) override
    {
        if (panel == 0)
            status0.append(text);
        else
            status1 = text;
    }
    void SetProgress(int percent) override { progress.push_back(percent); }
    void ProcessEvents() override { ++processEvents; }
    void ShowMessage(const QString& caption, const QString& text, MessageIcon icon) override
    {
        messages.push_back({caption, text, icon});
    }
    bool AskYesNo(const QString& caption, const QString& text, MessageIcon, bool) override
    {
        questions.append(caption + QLatin1String(": ") + text);
        if (yesNoAnswers.empty())
            return true;
        const bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }
    std::optional<QString> InputText(const QString& caption, const QString& prompt, const QString& initial) override
    {
        questions.append(caption + QLatin1String(": ") + prompt + QLatin1String(" [") + initial + QLatin1Char(']'));
        return Take(inputAnswers);
    }
    std::optional<QString> ChooseSaveFile(const QString&, const std::optional<QString>& proposed) override
    {
        proposedNames.push_back(proposed);
        return Take(saveAnswers);
    }
    void BeginProcessing() override { ++begins; }
    void EndProcessing() override { ++ends; }
    // Fitted replacements: each preview shown ("PICTURE: description") and answered from
    // the queue (empty: accept), and each one applied.
    std::deque<bool> fitAnswers;
    QStringList fitPreviews;
    QStringList fitsApplied;
    bool ConfirmFit(const FitPreview& preview) override
    {
        fitPreviews.append(preview.picture + QLatin1String(": ") + preview.description);
        if (fitAnswers.empty())
            return true;
        const bool answer = fitAnswers.front();
        fitAnswers.pop_front();
        return answer;
    }
    void FitApplied(const QString& picture, const QString& description) override
    {
        fitsApplied.append(picture + QLatin1String(": ") + description);
    }

    int historyChanges = 0;
    void HistoryChanged() override { ++historyChanges; }
    bool StopRequested() override { return stopWhen && stopWhen(); }
    void ShowFreeSpace(const QString& text, bool red) override
    {
        freeSpaceText = text;
        freeSpaceRed = red;
    }

    static std::optional<QString> Take(std::deque<std::optional<QString>>& answers)
    {
        if (answers.empty() || !answers.front()) {
            if (!answers.empty())
                answers.pop_front();
            return std::nullopt;
        }
        const QString answer = *answers.front();
        answers.pop_front();
        return answer;
    }

    QString LastMessageText() const { return messages.empty() ? QString() : messages.back().text; }
};

} // namespace glyphsmith::test
