#pragma once

// The base of every GUI test program: the demo firmware's files in a folder of the test's
// own, the user's folders and settings of its own (TestFolders.h, never the user's), and
// each test starting as a first run, in English, with the catalogues beside the program.

#include "../TestFolders.h"
#include "Fixtures.h"
#include "WindowFixture.h"
#include "app/Application.h"
#include "core/base/ProgramFiles.h"
#include "core/base/Translation.h"
#include "core/codec/PreparationCache.h"
#include "demo/DemoFirmware.h"

#include <QObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace glyphsmith::gui::test {

inline QtMessageHandler testHandler = nullptr;

// The offscreen platform cannot raise windows, nor size them by their contents, and says so
// each time the wait window or a dialog comes up; everything else goes to the test's own
// handler.
inline void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message != QLatin1String("This plugin does not support raise()")
        && message != QLatin1String("This plugin does not support propagateSizeHints()"))
        testHandler(type, context, message);
}

// A test that needs external picture tools skips without them and says which (Fixtures.h).
#define GLYPHSMITH_QSKIP_WITHOUT_TOOLS(...)                                                                            \
    if (const QString missingTools_ = ::glyphsmith::test::MissingTools({__VA_ARGS__}); missingTools_.isEmpty()) {      \
    } else                                                                                                             \
        QSKIP(qPrintable(QStringLiteral("needs %1, which is not where the program finds its tools or does not run "    \
                                        "there")                                                                       \
                             .arg(missingTools_)))

class GuiTest : public QObject {
    Q_OBJECT

protected:
    QTemporaryDir folder_;
    ToolkitTranslator toolkitTexts_;
    QString raw_, mbn_, names_; // the demo firmware, as RAW and as MBN, and its names file

    // The demo firmware as built, for the tests that look into it; built once, when first
    // asked for (each test runs in a program of its own).
    const demo::DemoFirmware& Demo() const
    {
        if (!demo_)
            demo_ = demo::BuildDemoFirmware();
        return *demo_;
    }

    QString Path(const QString& name) const { return folder_.filePath(name); }

    // A PNG file of one colour in the test's folder.
    QString PngFile(const QString& name, int width, int height) const
    {
        return WriteBytes(Path(name), SolidPng(width, height, 0xFF3060C0));
    }

    static void Delete(Window& w, int picture)
    {
        w.SelectPictures({picture});
        w.Trigger("acDeleteImg");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder_.isValid());
        // The windows keep their settings among the test's own folders.
        QVERIFY2(ProgramSettings()->fileName().startsWith(glyphsmith::test::kTestFolders),
                 qPrintable(ProgramSettings()->fileName()));
#ifndef Q_OS_WIN
        // A window that takes the default cache of prepared replacements keeps it there too.
        QVERIFY2(PreparationCache::DefaultFolder().startsWith(glyphsmith::test::kTestFolders),
                 qPrintable(PreparationCache::DefaultFolder()));
#endif
        testHandler = qInstallMessageHandler(QuietHandler);
        QCoreApplication::installTranslator(&toolkitTexts_);
        demo::WriteDemoFiles(folder_.path());
        raw_ = Path(QStringLiteral("demo_MAIN.raw"));
        mbn_ = Path(QStringLiteral("demo_MAIN.mbn"));
        names_ = Path(QStringLiteral("IconsHash.xml"));
    }

    void init()
    {
        StoredSettings()->clear();
        SetCatalogFolder(QString());
        SelectLanguage(QStringLiteral("en"));
    }

private:
    mutable std::optional<demo::DemoFirmware> demo_;
};

} // namespace glyphsmith::gui::test
