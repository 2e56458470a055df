// Work of one firmware carried to its next version in the real window: "Port a patch from
// another firmware..." and a folder whose originals are gone.

#include "GuiTest.h"
#include "core/base/NullHost.h"
#include "core/codec/PictureHash.h"
#include "core/commands/PackManifest.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/ReplaceCommand.h"
#include "demo/DemoFirmware.h"

#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace glyphsmith;
using namespace glyphsmith::gui;
using namespace glyphsmith::gui::test;

class PortWindowTest : public GuiTest {
    Q_OBJECT

private:
    const demo::NextVersion& Next() const
    {
        if (!next_)
            next_ = demo::BuildNextVersion(Demo());
        return *next_;
    }
    QString NextFile() const
    {
        const QString file = Path(QStringLiteral("next_MAIN.raw"));
        if (!QFileInfo::exists(file))
            WriteBytes(file, Next().firmware.raw);
        return file;
    }
    // The next version's place of the demo's picture `i`, where it holds it once.
    int PlaceOf(int i) const
    {
        const auto it = std::find(Next().from.begin(), Next().from.end(), i);
        return std::count(Next().from.begin(), Next().from.end(), i) == 1 ? int(it - Next().from.begin()) : -1;
    }
    // A PNG picture of the demo that no other of the demo shows, at one place of the next.
    int HeldOnce(EditSession& s) const
    {
        QHash<PictureHash, int> shown;
        for (int i = 0; i < s.ImageCount(); ++i)
            if (const auto h = ContentOfPicture(s.Firmware(), s.TableInfo().PicBase, s.OriginalImages(), i).hash)
                ++shown[*h];
        for (int i = 0; i < s.ImageCount(); ++i) {
            const demo::DemoPicture& p = Demo().pictures[std::size_t(i)];
            const auto h = ContentOfPicture(s.Firmware(), s.TableInfo().PicBase, s.OriginalImages(), i).hash;
            if (p.kind == TImageKind::ikPng && p.sharesEntryWith < 0 && p.width <= 32 && h && shown.value(*h) == 1
                && PlaceOf(i) >= 0)
                return i;
        }
        return -1;
    }

    mutable std::optional<demo::NextVersion> next_;

private Q_SLOTS:
    void portingAPatchCarriesItsEditsIntoTheFirmwareOpen()
    {
        // A patch made for the demo: one picture it holds once, and the one the next holds twice.
        NullHost host;
        const QString patchFile = Path(QStringLiteral("theme.vkp"));
        EditSession demo(host);
        demo.Options.FixColors = false;
        QVERIFY(!demo.OpenFirmware(raw_).Refused());
        const int once = HeldOnce(demo);
        const int twice = Next().twice.at(0);
        QVERIFY(once >= 0);
        for (const int i : {once, twice})
            QVERIFY(ReplaceImage(demo, i, PngFile(QStringLiteral("p%1.png").arg(i), 6, 6)).changed);
        QVERIFY(!MakeVkpPatch(demo, {QStringLiteral("demo"), patchFile, true}).vkpFile.isEmpty());

        Window w(names_);
        w.Open(NextFile());
        w.main->show();
        w.dialogs->files = {raw_, patchFile};
        w.Trigger("acPortPatch");
        QCOMPARE(w.dialogs->fileRequests.size(), std::size_t(3)); // the firmware opened, the two chosen
        QVERIFY(w.Session().IsChanged(PlaceOf(once)));
        for (std::size_t k = 0; k < Next().from.size(); ++k)
            if (Next().from[k] == twice)
                QVERIFY(!w.Session().IsChanged(int(k)));
        QCOMPARE(w.dialogs->messages.back().caption, QStringLiteral("Port a patch"));
        QCOMPARE(w.dialogs->messages.back().icon, MessageIcon::Warning);
        QVERIFY(w.dialogs->messages.back().text.startsWith(QStringLiteral("Carried 1 of 2 edits.")));
        QCOMPARE(w.Text("sbStatusPanel0"), QStringLiteral("Patch ported: 1 of 2 edits carried"));
        // One step: undone, nothing of it is left.
        w.Trigger("acUndo");
        QVERIFY(!w.Session().IsChanged(PlaceOf(once)));

        // A patch whose old bytes are not the firmware's is ported only when the user says so.
        QByteArray patch = ReadBytes(patchFile);
        const qsizetype colon = patch.indexOf(':', patch.indexOf("+44140000"));
        patch[colon + 2] = patch[colon + 2] == '0' ? '1' : '0';
        const QString mismatched = WriteBytes(Path(QStringLiteral("mismatched.vkp")), patch);
        for (const bool yes : {false, true}) {
            w.dialogs->files = {raw_, mismatched};
            w.dialogs->answers = {yes};
            w.dialogs->questions.clear();
            w.Trigger("acPortPatch");
            QCOMPARE(w.dialogs->questions.size(), 1);
            QVERIFY(w.dialogs->questions[0].startsWith(QStringLiteral("Patch does not match: ")));
            QCOMPARE(w.Session().IsChanged(PlaceOf(once)), yes);
        }
    }

    void aFolderWhoseOriginalsAreGoneReplacesByNameOnlyWhenTheUserSays()
    {
        // A pack's file made for a picture the next version does not show, named after the id
        // of a picture there.
        int target = -1;
        for (std::size_t k = 0; k < Next().firmware.pictures.size() && target < 0; ++k)
            if (Next().firmware.pictures[k].kind == TImageKind::ikPng
                && Next().firmware.pictures[k].sharesEntryWith < 0)
                target = int(k);
        const demo::DemoPicture& picture = Next().firmware.pictures[std::size_t(target)];
        const QString id = QString::number(picture.id, 16).toUpper();
        const QString pack = Path(QStringLiteral("gone"));
        QDir().mkpath(pack);
        // Of the picture's own size, which the review would say otherwise.
        WriteBytes(QDir(pack).filePath(id + QStringLiteral(".png")),
                   SolidPng(picture.width, picture.height, 0xFF2040A0));
        PackManifest manifest;
        manifest.files.push_back({id + QStringLiteral(".png"),
                                  {0, QStringLiteral("1000"), QString()},
                                  TImageKind::ikPng,
                                  6,
                                  6,
                                  *PictureHash::FromText(QString(40, QLatin1Char('0')))});
        WriteBytes(QDir(pack).filePath(QLatin1String(kPackManifestName)), PackManifestBytes(manifest));

        Window w(names_);
        w.Open(NextFile());
        w.main->show();
        QString state, found;
        w.dialogs->whileDialogShown = [&](QDialog& review) {
            auto* table = review.findChild<QTableWidget*>(QStringLiteral("tbPackRows"));
            QCOMPARE(table->rowCount(), 1);
            found = table->item(0, 6)->text();
            state = table->item(0, 7)->text();
            auto* replace = review.findChild<QPushButton*>(QStringLiteral("btPackReplace"));
            if (replace->isEnabled())
                QTest::mouseClick(replace, Qt::LeftButton);
        };
        for (const bool yes : {false, true}) {
            w.dialogs->folders = {pack};
            w.dialogs->answers = {yes};
            w.dialogs->questions.clear();
            w.Trigger("acReplaceFromFolder");
            QCOMPARE(w.dialogs->questions.size(), 1);
            QVERIFY(w.dialogs->questions[0].startsWith(QStringLiteral("Originals not found: 1 file was made for")));
            QCOMPARE(state, yes ? QStringLiteral("will replace")
                                : QStringLiteral("gone: no picture of this firmware "
                                                 "shows its original"));
            QCOMPARE(found, yes ? QStringLiteral("id") : QString());
            QCOMPARE(w.Session().IsChanged(target), yes);
        }
    }
};

QTEST_MAIN(PortWindowTest)
#include "PortWindowTest.moc"
