// The command line where files and the system fail it: a full disk under every output, a
// signal in the middle of a picture tool, names that are no UTF-8, inputs that are devices,
// FIFOs or far too large, and outputs that are never overwritten without asking.
#include "../DemoPictures.h"
#include "../Fixtures.h"
#include "CliRun.h"
#include "core/base/InputLimits.h"
#include "core/formats/ProjectFile.h"
#include "demo/DemoFirmware.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <zlib.h>

#ifndef Q_OS_WIN
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace glyphsmith::test {
namespace {

// Runs the built program as a process of its own against a demo firmware. The demo is made once
// and shared by the tests, which only read it; what a test writes goes into `out`, a new folder
// for each test, or onto a small disk.
class CliFaultsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Held by pointer so that TearDownTestSuite can remove the folder at a set moment, after
        // the last test of the suite.
        demoDir = new QTemporaryDir;
        ASSERT_EQ(Cli({QStringLiteral("make-demo"), demoDir->path()}).exitCode, 0);
        // The firmware is built a second time in memory only to look up picture numbers. They fit
        // the file on disk as long as make-demo writes this same firmware.
        const demo::DemoFirmware fw = demo::BuildDemoFirmware();
        packed = QStringLiteral("#%1").arg(FirstDemoPicture(fw, TImageKind::ikPacked));
        png = QStringLiteral("#%1").arg(FirstDemoPicture(fw, TImageKind::ikPng));
    }
    static void TearDownTestSuite() { delete demoDir; }

    static QString Demo(const char* name) { return demoDir->filePath(QLatin1String(name)); }
    QString Out(const QString& name) const { return out.filePath(name); }
    // A small picture a PNG entry of the demo takes.
    QString SmallPicture()
    {
        // The colour x * 40 + y is at most 5 * 40 + 5 = 205, so it stays within the lowest byte
        // and the 36 pixels all differ. Each call writes the same file anew.
        return WriteFile(out, QStringLiteral("small.png"), MakePicture(6, 6, [](int x, int y) {
                                                               return 0xFF000000u | std::uint32_t(x * 40 + y);
                                                           }).Save());
    }

    static QTemporaryDir* demoDir;
    static QString packed, png; // a picture of each kind with an entry of its own
    QTemporaryDir out;
};

QTemporaryDir* CliFaultsTest::demoDir = nullptr;
QString CliFaultsTest::packed;
QString CliFaultsTest::png;

QByteArray Bytes(const QString& path) { return ReadWholeFile(path); }

// Works in three steps: write each kind of output while there is room, fill the disk, then run the
// commands again with --force, so that what stops them is the full disk and not the refusal to
// overwrite.
TEST_F(CliFaultsTest, AFullDiskFailsEveryWriteWithTheSystemsReasonAndKeepsTheOldFiles)
{
    SmallDisk disk(3072);
    GLYPHSMITH_SKIP_WITHOUT(disk);
    const QString fw = Demo("demo_MAIN.raw");
    const auto on = [&disk](const char* name) { return disk.Path(QLatin1String(name)); };
    // The outputs as they were written while there was room.
    ASSERT_EQ(Cli({QStringLiteral("patch"), fw, on("a.vkp"), QStringLiteral("--delete"), packed,
                   QStringLiteral("--log"), on("log.txt"), QStringLiteral("--save-project"), on("p.imt")})
                  .exitCode,
              0);
    ASSERT_EQ(Cli({QStringLiteral("export"), fw, png, on("x.png")}).exitCode, 0);
    ASSERT_EQ(Cli({QStringLiteral("export-all"), fw, on("all")}).exitCode, 0);
    ASSERT_EQ(Cli({QStringLiteral("restore-patch"), fw, on("r.vkp")}).exitCode, 0);
    // The files are listed before the disk is filled, from the disk's top folder and from the
    // folder of export-all, since entryList does not go into subfolders.
    QStringList files;
    for (const QString& name : QDir(disk.Path(QString())).entryList(QDir::Files))
        files.append(disk.Path(name));
    for (const QString& name : QDir(on("all")).entryList(QDir::Files))
        files.append(QDir(on("all")).filePath(name));
    QHash<QString, QByteArray> before;
    for (const QString& file : files)
        before.insert(file, Bytes(file));
    // Makes sure export-all really wrote its many pictures; with an almost empty list the
    // comparison below would prove little.
    ASSERT_GT(before.size(), 300);
    disk.Fill();
    // The filler counts as an old file too: it lies in the top folder, so the number of files at
    // the end includes it.
    before.insert(disk.Path(QStringLiteral("filler")), Bytes(disk.Path(QStringLiteral("filler"))));

    const QString force = QStringLiteral("--force");
    // The commands reach the different outputs: patch with log, project without a patch, patch
    // with a replaced picture, single picture, picture folder, restoring patch and demo. The edits
    // differ from the first round (png deleted instead of packed, packed exported instead of png),
    // so a write that slipped through would change the old bytes. Only make-demo goes without
    // --force, as its folder is new.
    const QList<QStringList> writes{
        {QStringLiteral("patch"), fw, on("a.vkp"), QStringLiteral("--delete"), png, QStringLiteral("--log"),
         on("log.txt"), force},
        {QStringLiteral("patch"), fw, QStringLiteral("--delete"), png, QStringLiteral("--save-project"), on("p.imt"),
         force},
        {QStringLiteral("patch"), fw, on("a.vkp"), QStringLiteral("--replace"), png + QLatin1Char('=') + SmallPicture(),
         force},
        {QStringLiteral("export"), fw, packed, on("x.png"), force},
        {QStringLiteral("export-all"), fw, on("all"), force},
        {QStringLiteral("restore-patch"), fw, on("r.vkp"), force},
        {QStringLiteral("make-demo"), on("demo")},
    };
    for (const QStringList& args : writes) {
        const CliRun run = Cli(args);
        EXPECT_EQ(run.exitCode, 1) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(": No space left on device\n"))) << run.err.toStdString();
    }
    // Every old file as it was, and nothing new beside them.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(Bytes(it.key()), it.value()) << it.key().toStdString();
    // The contents were compared above; the count now shows that no half-written or temporary file
    // was added in either folder.
    EXPECT_EQ(QDir(disk.Path(QString())).entryList(QDir::Files).size() + QDir(on("all")).entryList(QDir::Files).size(),
              before.size());
    // The demo folder itself may have been made, but no file may remain in it.
    EXPECT_TRUE(QDir(on("demo")).entryList(QDir::Files).isEmpty());
}

// An existing output has to stop the command before it writes any other. So the tests look at both
// sides: the old file keeps its bytes, and the output that did not exist yet is still missing.
TEST_F(CliFaultsTest, OutputsAreNeverWrittenOverWithoutForceTheLogIncluded)
{
    const QString log = WriteFile(out, QStringLiteral("kept.log"), "an older log");
    const QStringList args{QStringLiteral("patch"),
                           Demo("demo_MAIN.raw"),
                           Out(QStringLiteral("l.vkp")),
                           QStringLiteral("--delete"),
                           packed,
                           QStringLiteral("--log"),
                           log};
    const CliRun refused = Cli(args);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(
        refused.err,
        QStringLiteral("error: %1: already exists (use --force to overwrite it)\n").arg(QDir::toNativeSeparators(log)));
    EXPECT_EQ(Bytes(log), "an older log");
    EXPECT_FALSE(QFile::exists(Out(QStringLiteral("l.vkp"))));
    // The same arguments with --force succeed, which shows that the existing log was the only
    // obstacle.
    ASSERT_EQ(Cli(args + QStringList{QStringLiteral("--force")}).exitCode, 0);
    EXPECT_TRUE(Bytes(log).contains("Patch verified"));
    // The demo's files too.
    const QString names = WriteFile(out, QStringLiteral("IconsHash.xml"), "my own names");
    // One file already in the folder is enough to refuse the whole demo: the firmware, which is
    // not there yet, must not appear.
    EXPECT_EQ(Cli({QStringLiteral("make-demo"), out.path()}).exitCode, 1);
    EXPECT_EQ(Bytes(names), "my own names");
    EXPECT_FALSE(QFile::exists(Out(QStringLiteral("demo_MAIN.raw"))));
    EXPECT_EQ(Cli({QStringLiteral("make-demo"), out.path(), QStringLiteral("--force")}).exitCode, 0);
    EXPECT_NE(Bytes(names), "my own names");
}

// Writes the same patch twice, first with its preview and then with --no-preview. The second run
// has to remove the first one's picture, which would otherwise pass for the preview of the new
// patch.
TEST_F(CliFaultsTest, APatchLeavesNoOlderPatchsPreviewBesideIt)
{
    const QString vkp = Out(QStringLiteral("p.vkp"));
    const QString preview = Out(QStringLiteral("p_preview.png"));
    const QStringList args{QStringLiteral("patch"),  Demo("demo_MAIN.raw"), vkp, QStringLiteral("--delete"), packed,
                           QStringLiteral("--force")};
    ASSERT_EQ(Cli(args).exitCode, 0);
    // Without this check the absence tested below would also hold if no preview had ever been
    // made.
    ASSERT_TRUE(QFile::exists(preview));
    ASSERT_EQ(Cli(args + QStringList{QStringLiteral("--no-preview")}).exitCode, 0);
    EXPECT_FALSE(QFile::exists(preview));
}

// Opening a FIFO for reading blocks until a writer comes, and /dev/zero has no end, so the program
// must find out what kind of file it has before it reads. The name of the output, never.vkp, is
// checked once after all the runs.
TEST_F(CliFaultsTest, EveryInputRefusesDevicesAndFifosNamingWhatTheyAre)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows has neither /dev/zero nor FIFOs in its folders";
#else
    const QString fifo = Out(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString fw = Demo("demo_MAIN.raw");
    const QString vkp = Out(QStringLiteral("never.vkp"));
    // Each input in turn, as a FIFO (which no writer ever opens) and as a device that never ends.
    const auto commands = [&](const QString& input) {
        // The input stands in turn for the firmware, the names file, the project, a replacement
        // picture, a patch to apply and a patch to inspect.
        return QList<QStringList>{
            {QStringLiteral("info"), input},
            {QStringLiteral("list"), fw, QStringLiteral("--names"), input},
            {QStringLiteral("patch"), fw, vkp, QStringLiteral("--project"), input},
            {QStringLiteral("patch"), fw, vkp, QStringLiteral("--replace"), png + QLatin1Char('=') + input},
            {QStringLiteral("patch"), fw, vkp, QStringLiteral("--apply-vkp"), input},
            {QStringLiteral("inspect-vkp"), fw, input},
        };
    };
    for (const auto& [input, kind] :
         {std::pair{fifo, QStringLiteral("it is a named pipe (FIFO), not a file")},
          std::pair{QStringLiteral("/dev/zero"), QStringLiteral("it is a character device, not a file")}}) {
        for (const QStringList& args : commands(input)) {
            QElapsedTimer clock;
            clock.start();
            const CliRun run = Cli(args);
            EXPECT_EQ(run.exitCode, 1) << args.join(QLatin1Char(' ')).toStdString();
            // The message starts with the path and ends with the kind of file; what stands between
            // them depends on the input and is left open.
            EXPECT_TRUE(run.err.startsWith(QStringLiteral("error: %1: ").arg(input))) << run.err.toStdString();
            EXPECT_TRUE(run.err.endsWith(QStringLiteral(": %1\n").arg(kind))) << run.err.toStdString();
            // Twenty seconds is generous for a refusal; the limit is there to tell a refusal from
            // a wait.
            EXPECT_LT(clock.elapsed(), 20000);
        }
    }
    EXPECT_FALSE(QFile::exists(vkp));
    // In a folder of pictures a FIFO is passed over as what it is.
    QDir(out.path()).mkdir(QStringLiteral("pack"));
    // A single odd file in a folder does not fail the command: match ends with 0 and reports the
    // FIFO in its output.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Out(QStringLiteral("pack/1A2B.png"))).constData(), 0600), 0);
    const CliRun match = Cli({QStringLiteral("match"), fw, Out(QStringLiteral("pack"))});
    EXPECT_EQ(match.exitCode, 0) << match.err.toStdString();
    EXPECT_TRUE(match.out.contains(QLatin1String("a special file"))) << match.out.toStdString();
#endif
}

TEST_F(CliFaultsTest, AProjectThatClaimsAHugeItemIsRefusedWithinLittleMemory)
{
#if defined(CLI_SANITIZED)
    GTEST_SKIP() << "AddressSanitizer takes more address space than the limit leaves";
#elif defined(Q_OS_WIN)
    GTEST_SKIP() << "the limit is set by a Linux shell (ulimit -v)";
#else
    // A small file whose one item holds 200 MB of zeros, deflated as it is made.
    QByteArray head = ProjectInt(kProjectFormatVersion) + ProjectItem(Demo("demo_MAIN.raw").toLocal8Bit())
                      + ProjectInt(1) + ProjectItem("record");
    // The byte 9 is the length of the nine digits after it, which claim an item of 200000000
    // bytes. The literal is split because a hex escape takes in as many hex digits as follow, so
    // "\x09200000000" would be read as one number.
    head += "\x09" "200000000";
    QByteArray file(16 << 20, Qt::Uninitialized);
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 9), Z_OK);
    z.next_out = reinterpret_cast<Bytef*>(file.data());
    z.avail_out = static_cast<uInt>(file.size());
    z.next_in = reinterpret_cast<Bytef*>(head.data());
    z.avail_in = static_cast<uInt>(head.size());
    ASSERT_EQ(deflate(&z, Z_NO_FLUSH), Z_OK);
    QByteArray zeros(1 << 20, '\0');
    // One block of zeros is fed 200 times: 200 * 1048576 = 209715200 bytes, enough to cover the
    // claimed 200000000. Only the last call asks deflate to finish, so only that one may return
    // Z_STREAM_END.
    for (int mib = 0; mib < 200; ++mib) {
        z.next_in = reinterpret_cast<Bytef*>(zeros.data());
        z.avail_in = static_cast<uInt>(zeros.size());
        ASSERT_EQ(deflate(&z, mib == 199 ? Z_FINISH : Z_NO_FLUSH), mib == 199 ? Z_STREAM_END : Z_OK);
    }
    file.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    // The point of the test is a small file that unpacks to a huge one, so the packed size has to
    // stay below 1 MiB.
    ASSERT_LT(file.size(), 1 << 20);
    const QString project = WriteFile(out, QStringLiteral("huge.imt"), file);

    // Bash sets the limit on itself, and exec then puts the program in its place, so the limit
    // holds for the program and the exit code is the program's own. The first argument after the
    // script becomes $0, the program's path, and the rest become $@. ulimit -v counts in KiB, so
    // 400000 is about 410 MB of address space.
    const CliRun run = Cli(QStringList{QStringLiteral("-c"), QStringLiteral("ulimit -v 400000 && exec \"$0\" \"$@\""),
                                       QStringLiteral(CLI_PATH), QStringLiteral("patch"), Demo("demo_MAIN.raw"),
                                       Out(QStringLiteral("h.vkp")), QStringLiteral("--project"), project},
                           QStringLiteral("/bin/bash"));
    EXPECT_EQ(run.exitCode, 1);
    // The refusal must be an ordinary message about the project; running out of memory would end
    // in another way.
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("error: %1: The project file is damaged: ").arg(project)))
        << run.err.toStdString();
#endif
}

#ifndef Q_OS_WIN
// A PATH with a zopflipng first that never ends by itself: it notes its process, its parent
// and its folder in `runs`.
QString SlowToolPath(const QTemporaryDir& dir, const QString& runs)
{
    QDir(dir.path()).mkdir(QStringLiteral("slow"));
    // exec turns the shell into sleep without changing the process number, so the number noted as
    // $$ is that of the process to look for later. Lines are appended, one for each run of the
    // tool.
    WriteStandInTool(dir.filePath(QStringLiteral("slow/zopflipng")),
                     QStringLiteral("echo \"$$ $PPID $(pwd)\" >> '%1'\nexec sleep 60\n").arg(runs).toUtf8());
    return dir.filePath(QStringLiteral("slow")) + QLatin1Char(':') + qEnvironmentVariable("PATH");
}

// The first run the stand-in noted, once it is noted.
QList<QByteArray> FirstRun(const QString& runs)
{
    // Waits at most 400 * 25 ms = 10 s. If nothing is noted by then, splitting the empty text
    // gives a list with one empty item, which the caller notices by its size.
    for (int k = 0; k < 400 && ReadWholeFile(runs).isEmpty(); ++k)
        QThread::msleep(25);
    return ReadWholeFile(runs).split('\n').first().split(' ');
}

// Signal 0 sends nothing and only asks whether the process exists. A process that has ended still
// counts until its parent collects it, hence up to 80 * 25 ms = 2 s of patience before the final
// answer.
bool Gone(const QByteArray& pid)
{
    for (int k = 0; k < 80 && ::kill(pid.toInt(), 0) == 0; ++k)
        QThread::msleep(25);
    return ::kill(pid.toInt(), 0) != 0;
}
#endif

// Each round starts a patch whose picture tool never finishes, waits until the tool has noted
// itself, and signals the program, not the tool. The program's end must take the tool along and
// leave the older patch as it was.
TEST_F(CliFaultsTest, ASignalEndsTheRunningToolAndLeavesNoTemporaryFilesNorOutputs)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the stand-in tool is a shell script and the signals are POSIX ones";
#else
    const QString vkp = WriteFile(out, QStringLiteral("old.vkp"), "an older patch");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        const QString runs = Out(QStringLiteral("runs%1").arg(signal));
        // Through a shell that reports how the program ended, as shells do: 128 + the signal.
        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), SlowToolPath(out, runs));
        shell.setProcessEnvironment(env);
        // The signal ends the program alone; the shell around it lives on to print the exit code
        // as the last line of the error output. --no-cache makes sure the tool is really needed,
        // whatever pictures were prepared before.
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\"; echo $? >&2"), QStringLiteral(CLI_PATH),
                     QStringLiteral("patch"), Demo("demo_MAIN.raw"), vkp, QStringLiteral("--no-cache"),
                     QStringLiteral("--replace"), png + QLatin1Char('=') + SmallPicture(), QStringLiteral("--force")});
        const QList<QByteArray> run = FirstRun(runs);
        // The three items are the tool's process, its parent, which is the program, and the folder
        // the tool runs in. The size has to be right before run[1] is used as the target of a
        // signal.
        ASSERT_EQ(run.size(), 3) << signal;
        ASSERT_EQ(::kill(run[1].toInt(), signal), 0);
        ASSERT_TRUE(shell.waitForFinished(10000)) << signal;
        const QByteArray said = shell.readAllStandardError();
        // For example SIGINT, which is 2, gives 130, and SIGKILL, which is 9, gives 137.
        EXPECT_EQ(said.trimmed().split('\n').last(), QByteArray::number(128 + signal)) << said.toStdString();
        // This holds for SIGKILL too, where the program gets no chance to end the tool by itself.
        EXPECT_TRUE(Gone(run[0])) << "the tool runs on after signal " << signal;
        // The command's temporary folder goes with it, but for kill -9, which nothing outlives.
        if (signal != SIGKILL)
            EXPECT_FALSE(QFileInfo::exists(QString::fromUtf8(run[2]))) << signal;
        else
            QDir(QString::fromUtf8(run[2])).removeRecursively();
        EXPECT_EQ(Bytes(vkp), "an older patch") << signal;
        // The pattern old* would also show a temporary file named after the target that was left
        // beside it.
        EXPECT_EQ(QDir(out.path()).entryList({QStringLiteral("old*")}, QDir::Files),
                  QStringList{QStringLiteral("old.vkp")});
    }
#endif
}

// Goes through the commands with names that hold bytes such as 0xFF, which UTF-8 never uses. Files
// are made, looked up and listed by system calls and the arguments are passed as raw bytes, so the
// test itself converts no name on the way.
TEST_F(CliFaultsTest, NamesThatAreNoUtf8AreOpenedAndWrittenUnderTheirOwnBytes)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows names files in UTF-16: Qt keeps those names as they are";
#else
    const QByteArray dir = QFile::encodeName(out.path()) + '/';
    // An ASSERT in here ends only the lambda; the test goes on and fails at the command that needs
    // the file.
    const auto make = [](const QByteArray& path, const QByteArray& bytes) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
        ::close(fd);
    };
    const auto exists = [](const QByteArray& path) {
        struct stat status { };
        return ::stat(path.constData(), &status) == 0;
    };
    // What the folder holds, as the system names it.
    const auto listed = [](const QByteArray& folder) {
        // The list includes "." and "..", and stays empty if the folder cannot be opened.
        QList<QByteArray> names;
        if (DIR* d = ::opendir(folder.constData())) {
            while (const dirent* entry = ::readdir(d))
                names.append(entry->d_name);
            ::closedir(d);
        }
        return names;
    };
    const QByteArray fw = dir + "fw\xFF_MAIN.raw";
    const QByteArray names = dir + "names\xE9.xml";
    const QByteArray picture = dir + "pic\xFE.png";
    make(fw, Bytes(Demo("demo_MAIN.raw")));
    make(names, Bytes(Demo("IconsHash.xml")));
    make(picture, Bytes(SmallPicture()));

    EXPECT_EQ(RawCli({"info", fw, "--names", names}).exitCode, 0);
    EXPECT_EQ(RawCli({"export", fw, png.toLatin1(), dir + "e\xFF.png"}).exitCode, 0);
    EXPECT_TRUE(exists(dir + "e\xFF.png"));
    EXPECT_EQ(RawCli({"export-all", fw, dir + "all\xFF"}).exitCode, 0);
    EXPECT_GT(listed(dir + "all\xFF").size(), 300);
    const CliRun patched = RawCli({"patch", fw, dir + "out\xFF.vkp", "--names", names, "--replace",
                                   png.toLatin1() + '=' + picture, "--save-project", dir + "work\xFF.imt"});
    // This run writes the patch, its preview and the project, and the commands below read the
    // patch and the project back, so it has to succeed before they mean anything.
    ASSERT_EQ(patched.exitCode, 0) << patched.err.toStdString();
    EXPECT_TRUE(exists(dir + "out\xFF.vkp") && exists(dir + "out\xFF_preview.png") && exists(dir + "work\xFF.imt"));
    // The project keeps the firmware's name: it opens it again by itself.
    EXPECT_EQ(
        RawCli({"patch", fw, dir + "again\xFF.vkp", "--project", dir + "work\xFF.imt", "--delete", packed.toLatin1()})
            .exitCode,
        0);
    EXPECT_EQ(RawCli({"inspect-vkp", fw, dir + "out\xFF.vkp"}).exitCode, 0);
    EXPECT_EQ(RawCli({"patch", fw, dir + "carried.vkp", "--apply-vkp", dir + "out\xFF.vkp"}).exitCode, 0);
    EXPECT_EQ(RawCli({"restore-patch", fw, dir + "r\xFF.vkp"}).exitCode, 0);
    EXPECT_TRUE(exists(dir + "r\xFF.vkp"));
    // A folder of pictures, itself and its files named so.
    ::mkdir((dir + "pack\xFF").constData(), 0700);
    // The content is no picture on purpose: the file only has to appear in the table under its
    // name.
    make(dir + "pack\xFF/1\xFF.png", "not matched");
    const CliRun match = RawCli({"match", fw, dir + "pack\xFF"});
    EXPECT_EQ(match.exitCode, 0) << match.err.toStdString();
    // Its table gives the name as the system has it.
    EXPECT_TRUE(match.outBytes.contains("1\xFF.png")) << match.out.toStdString();
    // An error names the file with its bytes shown.
    const CliRun missing = RawCli({"info", dir + "none\xFF.raw"});
    // The message holds the byte as the four plain characters \xFF, so it can be compared as
    // ordinary text.
    EXPECT_TRUE(missing.err.startsWith(QStringLiteral("error: %1none\\xFF.raw: ").arg(out.path() + QLatin1Char('/'))))
        << missing.err.toStdString();
    // No output went under another name: none holds the bytes of U+FFFD.
    for (const QByteArray& name : listed(dir))
        EXPECT_FALSE(name.contains("\xEF\xBF\xBD")) << name.toStdString();
    // The folder is removed by rm, which takes names as bytes; QTemporaryDir works with QString
    // names and could leave these files behind.
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), out.path()});
#endif
}

} // namespace
} // namespace glyphsmith::test
