#pragma once

#include <QApplication>
#include <functional>

namespace glyphsmith::gui {

// The product name with its version: the caption of the main window and the title of the
// application, "Glyphsmith v2.04".
QString ProgramTitle();

// The application: its one error handler shows every failure that reaches the message
// loop in an error box, and the program goes on.
class GlyphsmithApplication : public QApplication {
    Q_OBJECT
public:
    GlyphsmithApplication(int& argc, char** argv);

    void SetErrorHandler(std::function<void(const QString&)> handler) { errorHandler_ = std::move(handler); }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::function<void(const QString&)> errorHandler_;
};

} // namespace glyphsmith::gui
