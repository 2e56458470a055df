// Icon packs in the real window, on the demo firmware: "Replace from folder..." with its
// review, stopping a batch with its Stop button, and "Save all images..." of the pictures
// the filter shows.

#include "../GrainedPicture.h"
#include "GuiTest.h"
#include "core/base/Translation.h"
#include "core/commands/Export.h"
#include "core/commands/PackFileNames.h"
#include "core/editing/SpaceCheck.h"
#include "demo/DemoFirmware.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace glyphsmith;
using namespace glyphsmith::gui;
using namespace glyphsmith::gui::test;

namespace {

// The cells of a table as "a | b | c" lines.
QStringList Cells(const QTableWidget& table)
{
    // Picture columns come out as empty texts, so a row of the review begins " |  | name.png". The
    // columns are file at 2, id at 3, readable name at 4, kind at 5, way of matching at 6 and
    // state at 7. Each cell needs an item, even one without text, because item() gives null for a
    // cell that has none.
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table.columnCount(); ++c)
            cells.append(table.item(r, c)->text());
        rows.append(cells.join(QStringLiteral(" | ")));
    }
    return rows;
}

Bytes AsBytesOf(const QByteArray& bytes)
{
    return Bytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
}

} // namespace

// Qt Test runs the private slots one after another, each as a test of its own. A command that
// opens a dialog runs it inside Trigger or Run, so a test sets the folders and the
// whileDialogShown hook beforehand, lets the hook read and click, and checks the rest once the
// call has returned. Indices into the demo's pictures serve for the session's images too.
class PackWindowTest : public GuiTest {
    Q_OBJECT

private:
    // Pictures of the demo whose readable name no other picture has, of kinds that can be
    // replaced.
    std::vector<int> Named(int count) const
    {
        // The result holds indices in the demo's order and may be shorter than `count` when the
        // demo has fewer such pictures. Callers that index into it or expect an exact number in a
        // text rely on the demo having enough.
        std::vector<int> found;
        for (std::size_t i = 0; i < Demo().pictures.size() && int(found.size()) < count; ++i) {
            const demo::DemoPicture& p = Demo().pictures[i];
            // Counts the pictures with this id, the picture itself among them, and those that
            // share its entry. A count of 1 therefore means that replacing it touches no other
            // picture.
            const auto same
                = std::count_if(Demo().pictures.begin(), Demo().pictures.end(), [&](const demo::DemoPicture& q) {
                      return q.id == p.id || q.sharesEntryWith == int(i);
                  });
            // The test on sharesEntryWith leaves out the other side of a sharing: a picture that
            // points to the entry of an earlier or later one.
            if (!p.readableName.isEmpty() && same == 1 && p.sharesEntryWith < 0
                && (p.kind == TImageKind::ikPng || p.kind == TImageKind::ikPacked))
                found.push_back(static_cast<int>(i));
        }
        return found;
    }

    // A folder with a small picture for each of `pictures` under its readable name, and
    // `extra` files (name, content).
    QString Pack(const QString& name, const std::vector<int>& pictures, const QList<QPair<QString, QByteArray>>& extra)
    {
        const QString pack = Path(name);
        // Files left by an earlier run would show up as extra rows and change the totals, so the
        // folder is made from nothing.
        QDir(pack).removeRecursively();
        QDir().mkpath(pack);
        // The factor gives the files different colours: black for k = 0, 1F3D5B for k = 1. From k
        // = 9 the product passes 24 bits (9 gives 1192833), but the OR keeps the top byte at FF,
        // so the colour is FF192833.
        for (std::size_t k = 0; k < pictures.size(); ++k)
            WriteBytes(
                QDir(pack).filePath(Demo().pictures[std::size_t(pictures[k])].readableName + QStringLiteral(".png")),
                SolidPng(6, 6, 0xFF000000u | std::uint32_t(k * 0x1F3D5B)));
        for (const auto& [file, bytes] : extra)
            WriteBytes(QDir(pack).filePath(file), bytes);
        return pack;
    }

    // A stand-in for a picture tool in the folder `tools`: a shell script.
    QString StandInTool(const QString& tools, const QString& name, const QByteArray& script) const
    {
        QDir().mkpath(tools);
        const QString path = WriteBytes(QDir(tools).filePath(name), "#!/bin/sh\n" + script);
        // Without the execute permission the system would refuse to start the script, whatever its
        // first line says.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // A window on the demo with names, not yet shown.
    std::unique_ptr<Window> Opened()
    {
        // The caller owns the window, so it goes away at the end of the test. Names are switched
        // on before the file is opened, and showing is left to the tests that need real painting
        // or visibility.
        auto w = std::make_unique<Window>(names_);
        w->main->SetUseNames(true);
        w->Open(raw_);
        return w;
    }

private Q_SLOTS:
    void replaceFromFolderShowsTheReviewBeforeAnythingChanges()
    {
        GLYPHSMITH_QSKIP_WITHOUT_TOOLS(GLYPHSMITH_PREPARATION_TOOLS);
        auto w = Opened();
        w->main->show();
        const std::vector<int> named = Named(3);
        const demo::DemoPicture& first = Demo().pictures[std::size_t(named[0])];
        // Finds the first black and white picture, a kind the review must refuse. The loop has no
        // end of its own and relies on the demo holding one.
        int blackWhite = 0;
        while (Demo().pictures[std::size_t(blackWhite)].kind != TImageKind::ikBlackWhite)
            ++blackWhite;
        const QString bwId = w->Session().OriginalImages()[std::size_t(blackWhite)].Name;
        // Five files: three to replace, one that matches nothing, and one of a kind that cannot be
        // replaced. The last is named by its id in lower case, so it also shows that ids match
        // whatever their case.
        const QString pack = Pack(QStringLiteral("pack"), named,
                                  {{QStringLiteral("readme.txt"), "a theme"},
                                   {bwId.toLower() + QStringLiteral(".png"), SolidPng(4, 4, 0xFF0000FF)}});

        // Cancel: the review was shown, nothing changed.
        QStringList cells;
        QString totals;
        bool replaceOffered = false;
        w->dialogs->folders = {pack};
        // The hook runs while the command is still inside its dialog. A failed QCOMPARE or QVERIFY
        // in here returns from the lambda and not from the test, so what matters later is copied
        // to locals and checked after Trigger.
        w->dialogs->whileDialogShown = [&](QDialog& review) {
            QCOMPARE(review.windowTitle(), QStringLiteral("Replace from folder"));
            auto* table = review.findChild<QTableWidget*>(QStringLiteral("tbPackRows"));
            cells = Cells(*table);
            totals = review.findChild<QLabel*>(QStringLiteral("lbPackTotals"))->text();
            // Each row shows the picture as it stands beside the file's, at the list's size;
            // a double click shows both at full size.
            QVERIFY(QTest::qWaitForWindowExposed(&review));
            // The row is looked up by its file name, so the test does not depend on how the review
            // sorts. The loop ends because the pack holds this file.
            int row = 0;
            while (!table->item(row, 2)->text().startsWith(first.readableName + QStringLiteral(".png")))
                ++row;
            QVERIFY(table->rowHeight(row) >= w->Find<QSpinBox>("seThumbHeight")->value());
            const QImage file(QDir(pack).filePath(first.readableName + QStringLiteral(".png")));
            // The file has one colour throughout, so the pixel at the cell's centre can be
            // compared with any pixel of the file, here (3, 3) of its 6 x 6.
            const QPoint newCell = table->visualItemRect(table->item(row, 1)).center();
            QCOMPARE(table->viewport()->grab().toImage().pixelColor(newCell), file.pixelColor(3, 3));
            const QPoint fileCell = table->visualItemRect(table->item(row, 2)).center();
            // An item view accepts a double click on the cell that was pressed last and treats it
            // as a plain press otherwise, so a single click on the same cell goes first.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, fileCell);
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, fileCell);
            // The lookup follows straight after the double click, so the window with both pictures
            // must open without blocking the review beneath it.
            auto* pictures = review.findChild<QDialog*>(QStringLiteral("fmPackPictures"));
            QVERIFY(pictures && pictures->isVisible());
            // 126 is 21 times 6: the small file is enlarged by a whole factor, the same in both
            // directions.
            QCOMPARE(pictures->findChild<QLabel*>(QStringLiteral("imPackNew"))->pixmap().size(), QSize(126, 126));
            QVERIFY(!pictures->findChild<QLabel*>(QStringLiteral("imPackCurrent"))->pixmap().isNull());
            pictures->close();
            auto* replace = review.findChild<QPushButton*>(QStringLiteral("btPackReplace"));
            // Being the default button as well as enabled means that Enter in the review starts
            // the replacement.
            replaceOffered = replace->isEnabled() && replace->isDefault();
            auto* cancel = review.findChild<QPushButton*>(QStringLiteral("btPackCancel"));
            QTest::mouseClick(cancel, Qt::LeftButton);
        };
        w->Trigger("acReplaceFromFolder");
        QCOMPARE(w->dialogs->dialogsShown, QStringList{QStringLiteral("fmPackReview")});
        QVERIFY(w->dialogs->folderRequests.front().startsWith(QStringLiteral("Replace from folder: ")));
        QCOMPARE(cells.size(), 5);
        // The pictures' columns hold no text; a file of another size than its picture says both.
        const auto otherSize = [](const demo::DemoPicture& p) {
            // Gives an empty text when the sizes agree. For a 24 x 24 picture it gives ": a 6 x 6
            // file onto a 24 x 24 picture", which is appended directly to "will replace".
            return p.width != 6 || p.height != 6
                       ? QStringLiteral(": a 6 x 6 file onto a %1 x %2 picture").arg(p.width).arg(p.height)
                       : QString();
        };
        // The four texts go into one arg() call, which fills the places in a single pass, so a
        // percent sign in a name is not taken for another place. The id is expected in upper case
        // hexadecimal without padding: 0x1a becomes 1A.
        QVERIFY(
            cells.contains(QStringLiteral(" |  | %1.png | %2 | %1 | %3 | name | will replace%4")
                               .arg(first.readableName, QString::number(first.id, 16).toUpper(),
                                    first.kind == TImageKind::ikPng ? QStringLiteral("PNG") : QStringLiteral("packed"),
                                    otherSize(first))));
        QVERIFY(cells.contains(QStringLiteral(" |  | readme.txt |  |  |  |  | not matched")));
        QVERIFY(cells.contains(QStringLiteral(" |  | %1.png | %2 | %3 | Black&White | id | kind cannot be replaced")
                                   .arg(bwId.toLower(), bwId, w->Session().ReadableName(bwId))));
        QCOMPARE(totals, QStringLiteral("5 files: 3 will replace, 1 not matched, 1 of a kind that cannot be replaced"));
        QVERIFY(replaceOffered);
        // The working images may still be empty when nothing was ever changed. That is asked
        // first, so IsChanged is called only when there is a list to look into.
        QVERIFY(w->Session().WorkingImages().empty() || !w->Session().IsChanged(named[0]));
        QVERIFY(w->dialogs->messages.empty());

        // Replace: every named picture, one summary, the window usable again.
        w->dialogs->folders = {pack};
        w->dialogs->whileDialogShown = [](QDialog& review) {
            QTest::mouseClick(review.findChild<QPushButton*>(QStringLiteral("btPackReplace")), Qt::LeftButton);
        };
        w->Trigger("acReplaceFromFolder");
        for (const int i : named)
            QVERIFY(w->Session().IsChanged(i));
        QCOMPARE(w->dialogs->messages.size(), std::size_t(1));
        QCOMPARE(w->dialogs->messages[0].caption, QStringLiteral("Replace from folder"));
        // Whether the summary has a line of warnings depends on the demo's picture sizes, so the
        // expected text is worked out from them. With no picture of another size the summary is
        // expected to begin with the two counts alone.
        const auto resized = std::count_if(
            named.begin(), named.end(), [&](int i) { return !otherSize(Demo().pictures[std::size_t(i)]).isEmpty(); });
        QString said = QStringLiteral("Replaced 3 of 3 pictures.\n\rFound by name: 3");
        if (resized > 0)
            said += QStringLiteral("\n\rWarnings on %1 of them:").arg(resized);
        // Only the beginning is compared, because the details of the warnings may follow. The
        // whole text is printed on failure.
        QVERIFY2(w->dialogs->messages[0].text.startsWith(said), qPrintable(w->dialogs->messages[0].text));
        QVERIFY(w->Idle());
        // The dialog for the folder starts where the user was before: this request names the pack
        // chosen the first time.
        QCOMPARE(w->dialogs->folderRequests.back(), QStringLiteral("Replace from folder: ") + pack);

        // A folder that names nothing: Replace is not offered.
        const QString nothing = Pack(QStringLiteral("nothing"), {}, {{QStringLiteral("x.png"), "x"}});
        // Starts as true, so the check below also fails if the review is not shown at all. The
        // hook looks without clicking, and the number of messages staying at 1 shows that no batch
        // ran.
        bool offered = true;
        w->dialogs->folders = {nothing};
        w->dialogs->whileDialogShown = [&offered](QDialog& review) {
            offered = review.findChild<QPushButton*>(QStringLiteral("btPackReplace"))->isEnabled();
        };
        w->Trigger("acReplaceFromFolder");
        QVERIFY(!offered);
        QCOMPARE(w->dialogs->messages.size(), std::size_t(1));
    }

    void stopProcessingEndsTheBatchWithTheWindowResponsive()
    {
        GLYPHSMITH_QSKIP_WITHOUT_TOOLS(GLYPHSMITH_PREPARATION_TOOLS);
        auto w = Opened();
        w->main->show();
        // With the colour fix the picture tools run.
        w->Find<QCheckBox>("cbFixColors")->setChecked(true);
        // The number 12 comes back in the expression for the status line and in the expected
        // summary, so these have to change together.
        const std::vector<int> named = Named(12);
        const QString pack = Pack(QStringLiteral("long"), named, {});
        auto* progress = w->Find<QProgressBar>("pbProgress");
        auto* open = w->Find<QToolButton>("btOpenFw");
        auto* stop = w->Find<QPushButton>("btStop");
        QVERIFY(!stop->isVisible());
        // One answer for each of the two rounds of the loop below; both use the same pack, which
        // is what lets the second round find its files prepared.
        w->dialogs->folders = {pack, pack};
        w->dialogs->whileDialogShown = [](QDialog& review) {
            QTest::mouseClick(review.findChild<QPushButton*>(QStringLiteral("btPackReplace")), Qt::LeftButton);
        };
        // With the files prepared anew, and again with those prepared before taken from the
        // cache, done at once.
        for (const bool cached : {false, true}) {
            bool busyMeanwhile = false;
            int progressMeanwhile = 0;
            // The starting values are the wrong ones on purpose: if the watch below never gets as
            // far as measuring, the checks after the command fail.
            bool stopShown = false, waitShown = true;
            int rowColours = 0;
            QString hint;
            // Once two pictures are done, the user presses Stop, beside the progress bar; the
            // list shows the rows meanwhile, with no wait window over them. The batch moves the
            // progress bar after each picture, however fast the tools or the cache are.
            QMetaObject::Connection watch;
            // The connection is declared before it is made so that the lambda can refer to it and
            // cut itself off. The lambda runs inside the batch, directly from the bar's signal,
            // and so sees the window exactly as it is between two pictures.
            watch = connect(progress, &QProgressBar::valueChanged, this, [&] {
                static const QRegularExpression step(QStringLiteral("^Replacing from folder: (\\d+) of 12$"));
                const QRegularExpressionMatch done = step.match(w->Text("sbStatusPanel0"));
                // Other texts in the status line and "1 of 12" are passed over; the measuring
                // happens at the first count of 2 or more.
                if (!done.hasMatch() || done.captured(1).toInt() < 2)
                    return;
                // Cut off before anything else, so that a further change of the bar cannot measure
                // again or press Stop a second time.
                disconnect(watch);
                busyMeanwhile = w->main->Busy() && !w->List()->isEnabled();
                // A hidden bar counts as -1, which fails the check for 17 below just as a bar that
                // stands too low does.
                progressMeanwhile = progress->isVisible() ? progress->value() : -1;
                hint = open->toolTip();
                stopShown = stop->isVisible() && stop->text() == QStringLiteral("Stop");
                waitShown = w->main->findChild<TfmWait*>()->isVisible();
                // Counts the different colours in the painted list, looking at every second pixel
                // both ways. A blank list has a handful at most, while rows with pictures and text
                // give many, hence the bound of 20 below.
                QSet<QRgb> colours;
                const QImage rows = w->List()->viewport()->grab().toImage();
                for (int y = 0; y < rows.height(); y += 2)
                    for (int x = 0; x < rows.width(); x += 2)
                        colours.insert(rows.pixel(x, y));
                rowColours = static_cast<int>(colours.size());
                QTest::mouseClick(stop, Qt::LeftButton);
            });
            // The summary of the round before must go, since the checks below expect exactly one
            // message.
            w->dialogs->messages.clear();
            w->Trigger("acReplaceFromFolder");

            QVERIFY2(busyMeanwhile, cached ? "cached" : "prepared");
            // Two of twelve are 16.7 per cent, which rounds to 17 on a scale of 100.
            QVERIFY(progressMeanwhile >= 17);
            QVERIFY(stopShown);
            QVERIFY(!waitShown);
            QVERIFY2(rowColours > 20, qPrintable(QString::number(rowColours)));
            QCOMPARE(hint, QStringLiteral("Stop processing (Ctrl+O)"));
            QCOMPARE(w->dialogs->messages.size(), std::size_t(1));
            // The files' pictures are of other sizes than theirs, which the summary says after.
            QVERIFY(w->dialogs->messages[0].text.startsWith(
                QStringLiteral("Stopped after 2 of 12 pictures; 2 replaced.\n\rFound by name: 12\n\r")));
            // Counted over the whole pack, so a third picture replaced after Stop was pressed
            // would show here even if the summary said 2.
            int changed = 0;
            for (const int i : named)
                changed += w->Session().IsChanged(i) ? 1 : 0;
            QCOMPARE(changed, 2);
            QVERIFY(w->Idle());
            // The open button opens again, and nothing is left asking to stop the next batch.
            QVERIFY(!w->main->StopRequested());
            QCOMPARE(open->toolTip(), QStringLiteral("Open RAW file (Ctrl+O)"));
            QVERIFY(!stop->isVisible());
            // One undo takes back the batch, so the second round starts again from unchanged
            // pictures. Without it, the count of changed pictures would include those of the first
            // round.
            w->Trigger("acUndo");
            QVERIFY(!w->Session().IsChanged(named[0]));
        }
    }

    void stopEndsASlowToolAtOnceAndKeepsWhatWasDone()
    {
#ifdef Q_OS_WIN
        // QSKIP returns from the test function, so nothing below runs on Windows.
        QSKIP("the stand-in tool is a shell script, which Windows does not run");
#endif
        auto w = Opened();
        w->main->show();
        // A zopflipng that never ends by itself; it notes its process and its folder.
        const QString tools = Path(QStringLiteral("slow-tools"));
        const QString runs = QDir(tools).filePath(QStringLiteral("runs"));
        // The script appends to this file, and the watch below takes its existence as the sign
        // that the tool has started. One left from an earlier run would make the test press Stop
        // too early.
        QFile::remove(runs);
        // $$ is the shell's process number, and exec lets sleep take over that same process. The
        // number noted is therefore the one that has to end, with no child of a shell left running
        // behind it.
        StandInTool(tools, QStringLiteral("zopflipng"),
                    QStringLiteral("echo \"$$ $(pwd)\" >> '%1'\nexec sleep 60\n").arg(runs).toUtf8());
        w->Session().Options.ToolFolder = tools;
        w->Find<QCheckBox>("cbFixColors")->setChecked(true);
        // Two packed pictures first, whose conversion is quick, then a PNG picture, whose
        // optimiser runs on: files named by id, leading zeros putting the packed ones first.
        QStringList files;
        std::vector<int> packed;
        int png = -1;
        // 40 is an upper bound: the loop keeps the first two packed pictures and the first PNG
        // picture it meets, and the check after it stops the test if the demo lacks them.
        for (const int i : Named(40)) {
            const demo::DemoPicture& p = Demo().pictures[std::size_t(i)];
            const QString id = QString::number(p.id, 16).toUpper();
            if (p.kind == TImageKind::ikPacked && packed.size() < 2) {
                packed.push_back(i);
                // The zeros change the order of the names but not the id they stand for: 001A.png
                // comes before 2B.png and still matches 1A. The test relies on the batch taking
                // the files in the order of their names.
                files.append(QStringLiteral("00") + id + QStringLiteral(".png"));
            } else if (p.kind == TImageKind::ikPng && png < 0 && !id.startsWith(QLatin1Char('0'))) {
                png = i;
                files.append(id + QStringLiteral(".png"));
            }
        }
        QVERIFY(packed.size() == 2 && png >= 0);
        const QString pack = Path(QStringLiteral("slow"));
        QDir(pack).removeRecursively();
        QDir().mkpath(pack);
        for (qsizetype k = 0; k < files.size(); ++k)
            WriteBytes(QDir(pack).filePath(files[k]), SolidPng(6, 6, 0xFF000000u | std::uint32_t(k * 0x1F3D5B)));

        // Stop, once the two are done and the tool runs on the third.
        QString statusAtStop;
        QElapsedTimer sinceStop;
        // Nothing signals that an outside tool has started, so a timer looks every 5 ms. It fires
        // only while events are handled, so pressing Stop from it also shows that the window stays
        // responsive during the tool's run.
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, this, [&] {
            // The count alone is not enough: "2 of 3" can appear before the third file's tool is
            // running. The file of runs shows that the tool has really begun.
            if (w->Text("sbStatusPanel0") != QStringLiteral("Replacing from folder: 2 of 3") || !QFile::exists(runs))
                return;
            watch.stop();
            // Timing starts before the click, so the handling of the click counts towards the
            // limit as well.
            sinceStop.start();
            QTest::mouseClick(w->Find<QPushButton>("btStop"), Qt::LeftButton);
            statusAtStop = w->Text("sbStatusPanel0");
        });
        w->dialogs->folders = {pack};
        w->dialogs->whileDialogShown = [&watch](QDialog& review) {
            watch.start();
            QTest::mouseClick(review.findChild<QPushButton*>(QStringLiteral("btPackReplace")), Qt::LeftButton);
        };
        w->Trigger("acReplaceFromFolder");

        // The timer stays invalid until it is started, so this fails when the batch ended without
        // Stop ever being pressed.
        QVERIFY(sinceStop.isValid());
        QCOMPARE(statusAtStop, QStringLiteral("Stopping..."));
        // The tool would sleep for 60 seconds, so returning within 2 means that it was ended and
        // not waited for.
        QVERIFY2(sinceStop.elapsed() < 2000, qPrintable(QString::number(sinceStop.elapsed())));
        QCOMPARE(w->dialogs->messages.size(), std::size_t(1));
        // The files' pictures are of other sizes than theirs, which the summary says after.
        QVERIFY(w->dialogs->messages[0].text.startsWith(
            QStringLiteral("Stopped after 2 of 3 pictures; 2 replaced.\n\rFound by id: 3\n\r")));
        QVERIFY(w->Session().IsChanged(packed[0]) && w->Session().IsChanged(packed[1]));
        QVERIFY(!w->Session().IsChanged(png));
        // The tool is gone, and so is the command's folder it worked in.
        const QList<QByteArray> started = ReadBytes(runs).trimmed().split('\n');
        QVERIFY(!started.isEmpty());
        for (const QByteArray& run : started) {
            const QList<QByteArray> fields = run.split(' ');
            // On Linux a process that has ended keeps its entry in /proc until its parent has
            // collected it, so this checks that the tool was both ended and waited for.
            QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(QString::fromLatin1(fields[0]))));
            QVERIFY(!QFileInfo::exists(QString::fromUtf8(fields[1])));
        }
        QVERIFY(w->Idle());
        QVERIFY(!w->main->StopRequested());
    }

    void saveAllImagesWritesThePicturesTheFilterShows()
    {
        auto w = Opened();
        const std::vector<int> named = Named(2);
        w->dialogs->folders = {Pack(QStringLiteral("two"), named, {})};
        w->dialogs->whileDialogShown = [](QDialog& review) {
            QTest::mouseClick(review.findChild<QPushButton*>(QStringLiteral("btPackReplace")), Qt::LeftButton);
        };
        w->Trigger("acReplaceFromFolder");
        w->Find<QCheckBox>("cbDeleted")->setChecked(false);
        w->Find<QCheckBox>("cbUnchanged")->setChecked(false);
        // With deleted and unchanged pictures hidden, the two just replaced are what remains, and
        // so what the save below has to write.
        QCOMPARE(w->Rows().size(), 2);

        const QString out = Path(QStringLiteral("saved"));
        // The folder does not exist when the command starts, so this first save finds nothing to
        // overwrite.
        QDir(out).removeRecursively();
        w->dialogs->folders = {out};
        w->Trigger("acSaveAllImages");
        QStringList expected;
        for (const int i : named)
            expected.append(Demo().pictures[std::size_t(i)].readableName + QStringLiteral(".png"));
        // entryList returns the names in sorted order, while Named gives them in the demo's order.
        expected.sort();
        QCOMPARE(QDir(out).entryList({QStringLiteral("*.png")}, QDir::Files), expected);
        QCOMPARE(w->Text("sbStatusPanel0"), QStringLiteral("2 images saved in %1").arg(QDir::toNativeSeparators(out)));
        // The replacement went out, in the colours it shows.
        const PngPicture saved = PngPicture::Load(AsBytesOf(ReadBytes(QDir(out).filePath(expected[0]))));
        QCOMPARE(saved.Width(), 6);

        // Again into the same folder: asked once, and No writes nothing.
        QFile::resize(QDir(out).filePath(expected[0]), 0);
        w->dialogs->folders = {out};
        w->dialogs->answers = {false};
        w->Trigger("acSaveAllImages");
        // The whole list of questions is compared and was not cleared before, so this also shows
        // that the first save asked nothing.
        QCOMPARE(w->dialogs->questions,
                 QStringList{QStringLiteral("Rewrite?: 2 of these files already exist in the folder. Rewrite them?")});
        QCOMPARE(QFileInfo(QDir(out).filePath(expected[0])).size(), 0);
        QVERIFY(w->Idle());
    }

    void aReplacementReducedToFitIsShownBeforeItIsTaken()
    {
        GLYPHSMITH_QSKIP_WITHOUT_TOOLS("pngquant", GLYPHSMITH_PREPARATION_TOOLS);
        // A demo whose largest PNG entry takes a grained copy of its picture only reduced.
        const QString dir = Path(QStringLiteral("fit"));
        QDir().mkpath(dir);
        const demo::DemoFirmware& demo = glyphsmith::test::FittingDemo();
        // Before :: only namespaces and types are looked up, so demo:: still means the namespace
        // beside the variable of that name. The files need the same options as the demo in memory,
        // because the picture's index and contents are taken from there.
        demo::WriteDemoFiles(dir, glyphsmith::test::kFittingDemoOptions);
        const int picture = glyphsmith::test::LargestDemoPicture(demo, TImageKind::ikPng);
        const QString file = WriteBytes(Path(QStringLiteral("grained.png")),
                                        glyphsmith::test::Grained(demo.pictures[std::size_t(picture)]).Save());
        Window w(QDir(dir).filePath(QStringLiteral("IconsHash.xml")));
        w.Open(QDir(dir).filePath(QStringLiteral("demo_MAIN.raw")));
        auto* fit = w.Find<QCheckBox>("cbFitColors");
        QVERIFY(fit->isEnabled()); // pngquant is installed here
        QCOMPARE(w.Find<QSpinBox>("seMinFitQuality")->value(), 60);
        EditSession& s = w.Session();

        // Without the option: taken, with a warning that it does not fit the free space.
        w.SelectPictures({picture});
        w.Run("acReplaceImg", file);
        QVERIFY(s.IsChanged(picture));
        QVERIFY2(w.dialogs->messages.back().text.startsWith(s.PictureLabel(picture)
                                                            + QStringLiteral(" does not fit the free space: ")),
                 qPrintable(w.dialogs->messages.back().text));
        w.Trigger("acUndo");
        QVERIFY(!s.IsChanged(picture));

        // With it: the preview, original and result side by side; Cancel keeps everything.
        QTest::mouseClick(fit, Qt::LeftButton, {}, QPoint(4, fit->height() / 2));
        QVERIFY(s.Options.FitColors);
        QString shownInfo, shownBytes;
        QSize shownOriginal, shownResult;
        // Reads the preview before pressing the button, since the press closes it. The button is a
        // parameter so that Cancel and OK go through the same reading.
        const auto look = [&](QDialog& dialog, QDialogButtonBox::StandardButton button) {
            shownInfo = dialog.findChild<QLabel*>(QStringLiteral("lbFitInfo"))->text();
            shownBytes = dialog.findChild<QLabel*>(QStringLiteral("lbFitBytes"))->text();
            shownOriginal = dialog.findChild<QLabel*>(QStringLiteral("imFitOriginal"))->pixmap().size();
            shownResult = dialog.findChild<QLabel*>(QStringLiteral("imFitResult"))->pixmap().size();
            QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(button), Qt::LeftButton);
        };
        // The user looks at it for a while: that time is not the command's.
        constexpr int kLookingMs = 1500;
        w.dialogs->whileDialogShown = [&](QDialog& d) {
            QTest::qSleep(kLookingMs);
            look(d, QDialogButtonBox::Cancel);
        };
        QElapsedTimer wall;
        wall.start();
        w.Run("acReplaceImg", file);
        const qint64 wallMs = wall.elapsed();
        static const QRegularExpression finished(QStringLiteral("^Finished in (\\d+) milliseconds, now waiting$"));
        const QRegularExpressionMatch took = finished.match(w.Text("sbStatusPanel0"));
        // However long the fitting takes (under an emulator, seconds), the looking is left out.
        QVERIFY2(took.hasMatch() && took.captured(1).toInt() < wallMs - kLookingMs / 2,
                 qPrintable(w.Text("sbStatusPanel0")));
        QVERIFY(shownInfo.contains(QStringLiteral(": reduced to ")));
        // With what it weighs, against what the entry holds.
        static const QRegularExpression bytes(
            QStringLiteral("^File: (\\d+) bytes; reduced: (\\d+) bytes; the entry holds at most (\\d+) bytes$"));
        const QRegularExpressionMatch weighed = bytes.match(shownBytes);
        QVERIFY2(weighed.hasMatch(), qPrintable(shownBytes));
        QCOMPARE(weighed.captured(3).toInt(), s.OriginalImages().at(std::size_t(picture)).Size);
        QVERIFY(weighed.captured(2).toInt() <= weighed.captured(3).toInt());
        // The size of a file is a 64-bit number in Qt, and QCOMPARE wants both sides of the same
        // type, hence toLongLong here and toInt above.
        QCOMPARE(weighed.captured(1).toLongLong(), QFileInfo(file).size());
        QVERIFY(!shownOriginal.isEmpty());
        // Fitting reduces colours and not measures, so both sides of the preview must come out
        // equally large.
        QCOMPARE(shownResult, shownOriginal);
        QVERIFY(!s.IsChanged(picture));

        // Accept takes it; the information panel says what was done.
        w.dialogs->whileDialogShown = [&](QDialog& d) { look(d, QDialogButtonBox::Ok); };
        w.Run("acReplaceImg", file);
        QVERIFY(s.IsChanged(picture));
        const TfnImage& r = s.WorkingImages().at(std::size_t(picture));
        // Checked before the values are read below, because reading through an empty optional is
        // undefined.
        QVERIFY(r.Fit.has_value());
        QVERIFY(
            w.Text("lbImageInfo")
                .contains(QStringLiteral("reduced to %1 colors, quality %2").arg(r.Fit->colors).arg(r.Fit->quality)));
        QVERIFY(w.Idle());
    }

    void aBatchSaysWhatItDidToEveryPicture()
    {
        GLYPHSMITH_QSKIP_WITHOUT_TOOLS("pngquant", GLYPHSMITH_PREPARATION_TOOLS);
        // A demo whose largest PNG entry takes a grained copy of its picture only reduced, and
        // a pack with that copy and the picture of another PNG entry as it stands.
        const QString dir = Path(QStringLiteral("said"));
        QDir().mkpath(dir);
        const demo::DemoFirmware& demo = glyphsmith::test::FittingDemo();
        demo::WriteDemoFiles(dir, glyphsmith::test::kFittingDemoOptions);
        const int grained = glyphsmith::test::LargestDemoPicture(demo, TImageKind::ikPng);
        // The index passed last is left out of the search, so this is the largest PNG picture
        // apart from the grained one.
        const int same = glyphsmith::test::LargestDemoPicture(demo, TImageKind::ikPng, grained);
        // Looks for the packed picture with the least data, so that deleting it later frees as
        // little as possible. Pictures that share another's entry are passed over, and of equal
        // sizes the first is kept.
        int smallestPacked = -1;
        for (int i = 0; i < int(demo.pictures.size()); ++i) {
            const demo::DemoPicture& p = demo.pictures[std::size_t(i)];
            if (p.kind == TImageKind::ikPacked && p.sharesEntryWith < 0
                && (smallestPacked < 0 || p.dataSize < demo.pictures[std::size_t(smallestPacked)].dataSize))
                smallestPacked = i;
        }
        Window w(QDir(dir).filePath(QStringLiteral("IconsHash.xml")));
        w.Open(QDir(dir).filePath(QStringLiteral("demo_MAIN.raw")));
        EditSession& s = w.Session();
        const QString pack = QDir(dir).filePath(QStringLiteral("pack"));
        QDir().mkpath(pack);
        const QString grainedFile = PackFileNames(s).FileName(grained);
        WriteBytes(QDir(pack).filePath(grainedFile),
                   glyphsmith::test::Grained(demo.pictures[std::size_t(grained)]).Save());
        // Exported from the session with its own setting for the colours, so the file equals the
        // picture as it stands. That is what makes the batch find it by content and count it as
        // unchanged.
        WriteBytes(QDir(pack).filePath(PackFileNames(s).FileName(same)),
                   ExportedCurrentPng(s, same, s.Options.FixColors));
        const QString grainedRow
            = grainedFile + QStringLiteral(" \u2192 ") + s.PictureLabel(grained) + QStringLiteral(": ");

        // The batch run through its review: the state the review gives the grained file, and
        // the lines of the summary.
        QString reviewState;
        bool reviewMarked = false;
        // Shared by the three runs below. It returns the last message cut at its line breaks, one
        // entry per line, and leaves the grained file's state and mark from the review in the two
        // variables above.
        const auto batch = [&] {
            w.dialogs->folders = {pack};
            w.dialogs->whileDialogShown = [&](QDialog& review) {
                auto* table = review.findChild<QTableWidget*>(QStringLiteral("tbPackRows"));
                for (int r = 0; r < table->rowCount(); ++r)
                    if (table->item(r, 2)->text() == grainedFile) {
                        reviewState = table->item(r, 7)->text();
                        reviewMarked = !table->item(r, 7)->icon().isNull();
                    }
                QTest::mouseClick(review.findChild<QPushButton*>(QStringLiteral("btPackReplace")), Qt::LeftButton);
            };
            w.Trigger("acReplaceFromFolder");
            return w.dialogs->messages.back().text.split(QStringLiteral("\n\r"));
        };

        // Reduced to fit, and the unchanged file left alone.
        auto* fit = w.Find<QCheckBox>("cbFitColors");
        QTest::mouseClick(fit, Qt::LeftButton, {}, QPoint(4, fit->height() / 2));
        QVERIFY(s.Options.FitColors);
        QStringList lines = batch();
        const std::optional<ColorFit> reduced = s.WorkingImages().at(std::size_t(grained)).Fit;
        QVERIFY2(reduced, qPrintable(lines.join(QLatin1Char('\n'))));
        // Of the two files, the unchanged one is counted on a line of its own and not in the
        // total, so the first line says 1 of 1. The figures for the fit are taken from the
        // session, which ties the text to what was really stored.
        QCOMPARE(
            lines,
            (QStringList{QStringLiteral("Replaced 1 of 1 picture."), QStringLiteral("Found by content: 1, id: 1"),
                         QStringLiteral("1 unchanged, left as they are."), QStringLiteral("Reduced to fit, 1 picture:"),
                         grainedRow
                             + QStringLiteral("reduced to %1 colors, quality %2; %3 bytes gained")
                                   .arg(reduced->colors)
                                   .arg(reduced->quality)
                                   .arg(reduced->gained)}));
        QVERIFY(reduced->gained > 0);
        QCOMPARE(reviewState, QStringLiteral("will replace"));
        QVERIFY(!reviewMarked);

        // Left out: without fitting the copy does not fit the free space. The review marks it
        // before anything changes, and the summary names it after, with what it lacks.
        w.Trigger("acUndo");
        QVERIFY(!s.IsChanged(grained));
        QTest::mouseClick(fit, Qt::LeftButton, {}, QPoint(4, fit->height() / 2));
        QVERIFY(!s.Options.FitColors);
        lines = batch();
        QVERIFY(!s.IsChanged(grained));
        QVERIFY2(reviewState.startsWith(QStringLiteral("will replace; would not fit the free space: about ")),
                 qPrintable(reviewState));
        QVERIFY(reviewMarked);
        // The fifth line ends in figures that depend on the packing, so the first four are
        // compared exactly and that one by its beginning.
        QCOMPARE(lines.mid(0, 4),
                 (QStringList{QStringLiteral("Replaced 0 of 1 picture."), QStringLiteral("Found by content: 1, id: 1"),
                              QStringLiteral("1 unchanged, left as they are."),
                              QStringLiteral("Left out 1 picture, so that the others fit the "
                                             "free space:")}));
        QVERIFY2(lines.value(4).startsWith(grainedRow + QStringLiteral("does not fit the free space: ")),
                 qPrintable(lines.value(4)));
        QCOMPARE(w.dialogs->messages.back().icon, MessageIcon::Warning);

        // A deletion that frees too little changes nothing of that: after it, as before.
        w.SelectPictures({smallestPacked});
        w.Trigger("acDeleteImg");
        lines = batch();
        QVERIFY(!s.IsChanged(grained));
        // The deletion by itself leaves a state that can be placed, so the picture is left out
        // because of its own size.
        QVERIFY(CheckSpace(s).Places());
        QVERIFY(reviewMarked);
        // value() gives an empty text when the summary is shorter than expected, so a missing line
        // fails the comparison and does not end the program.
        QCOMPARE(lines.value(3), QStringLiteral("Left out 1 picture, so that the others fit the free space:"));
        QVERIFY(w.Idle());
    }

    void theReviewFitsItsTextsInEveryLanguage()
    {
        auto w = Opened();
        w->main->show();
        const QString pack = Pack(QStringLiteral("languages"), Named(2), {{QStringLiteral("readme.txt"), "x"}});
        auto* languages = w->Find<QComboBox>("cbLanguage");
        // Collects the cut texts of all languages and checks the list once at the end, so a single
        // run names them all.
        QStringList cut;
        for (int k = 0; k < languages->count(); ++k) {
            Choose(languages, k);
            w->dialogs->folders = {pack};
            w->dialogs->whileDialogShown = [&](QDialog& review) {
                QVERIFY(QTest::qWaitForWindowExposed(&review));
                // A title that differs from the English one shows that the review itself follows
                // the language chosen in the window.
                if (SelectedLanguage() != QLatin1String("en"))
                    QVERIFY(review.windowTitle() != QLatin1String("Replace from folder"));
                for (const QString& caption : CutCaptions(&review))
                    cut.append(SelectedLanguage() + QStringLiteral(": ") + caption);
                const auto* table = review.findChild<QTableWidget*>(QStringLiteral("tbPackRows"));
                // Measured with the header's own font, which may differ from that of the cells. A
                // column counts as cut when it is narrower than its title in pixels.
                const QFontMetrics metrics = table->horizontalHeader()->fontMetrics();
                for (int c = 0; c < table->columnCount(); ++c) {
                    const QString title = table->horizontalHeaderItem(c)->text();
                    if (table->columnWidth(c) < metrics.horizontalAdvance(title))
                        cut.append(SelectedLanguage() + QStringLiteral(": column ") + title);
                }
            };
            w->Trigger("acReplaceFromFolder");
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }
};

// Provides main with an application object for the widgets. The moc file is included because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(PackWindowTest)
#include "PackWindowTest.moc"
