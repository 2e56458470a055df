#pragma once

#include <QApplication>
#include <QTranslator>
#include <functional>

namespace glyphsmith::gui {

// The toolkit's own texts (standard buttons, file dialog captions, context menus) looked up
// in the program's catalogues: the text domain "acnt" of the language selected.
class ToolkitTranslator : public QTranslator {
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// The application: its one error handler shows every failure that reaches the message
// loop in an error box, and the program goes on.
// It names itself (organization "Velmor", application "Glyphsmith", and its version, which
// place its settings) and starts in English with the toolkit's texts taken from the
// catalogues.
class GlyphsmithApplication : public QApplication {
    Q_OBJECT
public:
    GlyphsmithApplication(int& argc, char** argv);

    void SetErrorHandler(std::function<void(const QString&)> handler) { errorHandler_ = std::move(handler); }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::function<void(const QString&)> errorHandler_;
    ToolkitTranslator toolkitTexts_;
};

} // namespace glyphsmith::gui
