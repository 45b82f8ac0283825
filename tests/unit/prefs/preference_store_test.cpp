/*
 * Runs the preference store against real files and reads the results back independently as JSON.
 * The common pattern is to prepare a file, change values through a store, flush, and then compare
 * the bytes on disk, the values in memory and the lines in the recording logger. Later tests bring
 * in real faults: small or read-only mounts, a writer process killed at random moments, a system
 * call trace, and a user without permission to read. Changes sit in memory until they are saved,
 * so a test must flush before it looks at the file.
 */
#include "platform/logger.h"
#include "providers/preference_store.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>

#include <unistd.h>

using qb::PreferenceStore;
using json = nlohmann::ordered_json;

namespace {

// A file that cannot be opened reads as empty bytes, just like an empty file. Callers therefore
// compare with known content or parse the result, which fails on empty input.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces any earlier content. A failed ASSERT here leaves only this helper, not the calling
// test. The bytes reach the file when f is destroyed on return.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives each test a folder and a log of its own. Both outlive the stores that tests create as
// local variables, so a store can still use them while it is being destroyed.
class PreferenceStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    qb::RecordingLogger log;
    QString path() const { return dir.filePath(QStringLiteral("preferences.json")); }
};

} // namespace

TEST_F(PreferenceStoreTest, EveryKindSurvivesARestartWithItsKindAndOrder) {
    writeAll(path(), R"({"foreign": {"keep": [1, 2]}, "qb.first": 7})");
    {
        // The block destroys this store before the file is parsed and a second store opens it, so
        // what comes back can only come from disk.
        PreferenceStore s(path(), log);
        s.setDouble("volume", 1.0);
        s.setInt("count", 42);
        s.setBool("flag", true);
        s.setString("name", QString::fromUtf8("Grüße 日本"));
        s.setStringList("list", {"Study", "My Yoga"});
        s.setInt("first", 8); // replacing keeps the member's place
        s.flush();
    }
    // The ordered JSON type keeps members as they stand in the file; a sorting one would hide a
    // change of order.
    const json doc = json::parse(readAll(path()).toStdString());
    std::vector<std::string> order;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        order.push_back(it.key());
    // The foreign member and qb.first keep their places from the file, and new keys follow in the
    // order they were set.
    EXPECT_EQ(order, (std::vector<std::string>{"foreign", "qb.first", "qb.volume", "qb.count",
                                               "qb.flag", "qb.name", "qb.list"}));
    EXPECT_EQ(doc["foreign"], json::parse(R"({"keep": [1, 2]})"));
    EXPECT_TRUE(doc["qb.volume"].is_number_float());
    // Looks at the text itself: written as plain 1, the value would come back as an integer after
    // a restart.
    EXPECT_NE(readAll(path()).indexOf("1.0"), -1);

    PreferenceStore again(path(), log);
    EXPECT_EQ(again.getDouble("volume"), 1.0);
    EXPECT_EQ(again.getInt("volume"), std::nullopt) << "a double must not come back as integer";
    EXPECT_EQ(again.getInt("count"), 42);
    EXPECT_EQ(again.getBool("flag"), true);
    EXPECT_EQ(again.getString("name"), QString::fromUtf8("Grüße 日本"));
    EXPECT_EQ(again.getStringList("list"), (QStringList{"Study", "My Yoga"}));
    EXPECT_EQ(again.getInt("first"), 8);
    // Keys come back without the "qb." prefix, and the foreign member, which lacks it, is not
    // listed.
    EXPECT_EQ(again.keys(), (QStringList{"first", "volume", "count", "flag", "name", "list"}));
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(PreferenceStoreTest, WrongKindReadsAsAbsentForThatKeyAlone) {
    // Each value is valid JSON, but a, c, d and e are read below as a kind they do not fit. The
    // number in e is 2^64 - 1, about twice the largest signed 64-bit value, so it has to read as
    // absent instead of wrapping round to -1.
    writeAll(
        path(),
        R"({"qb.a": "text", "qb.b": 3, "qb.c": [1], "qb.d": true, "qb.e": 18446744073709551615})");
    PreferenceStore s(path(), log);
    EXPECT_EQ(s.getInt("a"), std::nullopt);
    EXPECT_EQ(s.getInt("e"), std::nullopt) << "too large for a 64-bit integer";
    EXPECT_EQ(s.getBool("b"), std::nullopt);
    // It is a list, but its element is a number, and a string list needs strings throughout.
    EXPECT_EQ(s.getStringList("c"), std::nullopt);
    EXPECT_EQ(s.getString("d"), std::nullopt);
    EXPECT_EQ(s.getInt("b"), 3);
    EXPECT_EQ(s.getBool("d"), true);
}

TEST_F(PreferenceStoreTest, ReadsComeFromMemoryRightAfterAWriteAndRemove) {
    PreferenceStore s(path(), log);
    s.setInt("x", 1);
    EXPECT_EQ(s.getInt("x"), 1);
    s.remove("x");
    EXPECT_FALSE(s.contains("x"));
    s.remove("never-there"); // not an error
    s.flush();
    // Removing the last key leaves an empty object on disk. A missing or empty file would make the
    // parse throw and fail the test.
    EXPECT_EQ(json::parse(readAll(path()).toStdString()), json::object());
}

TEST_F(PreferenceStoreTest, ABurstOfWritesBecomesOneDiskWrite) {
    PreferenceStore s(path(), log);
    for (int i = 0; i < 20; ++i)
        s.setInt(QStringLiteral("k%1").arg(i), i);
    qbtest::drainEvents();
    s.flush();
    // Holds whether the write happened while the events were drained or in flush(). The member
    // count below shows that this single write carried all 20 values.
    EXPECT_EQ(s.diskWrites(), 1);
    EXPECT_EQ(json::parse(readAll(path()).toStdString()).size(), 20u);
}

TEST_F(PreferenceStoreTest, UnreadableFileIsKeptAsideAndTheProgramStartsEmpty) {
    // One input is not JSON at all, the other is valid JSON but not an object. Both have to be
    // treated as unreadable.
    for (const QByteArray& bad : {QByteArray("{not json"), QByteArray("[1, 2, 3]")}) {
        // Clears what the previous case left, so the counts of log lines and kept files below
        // belong to this case alone.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        log.lines.clear();
        writeAll(path(), bad);
        {
            PreferenceStore s(path(), log);
            EXPECT_TRUE(s.keys().isEmpty());
            // Saving must go on working after the bad file has been moved aside, and must not
            // touch the kept copy, which is compared byte for byte below.
            s.setInt("after", 1);
            s.flush();
        }
        ASSERT_EQ(log.lines.size(), 1) << bad.constData();
        EXPECT_TRUE(log.lines[0].startsWith("Unreadable preferences file kept as: "));
        const QStringList aside = QDir(dir.path()).entryList({"preferences.json.unreadable-*"});
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readAll(dir.filePath(aside[0])), bad);
    }
}

TEST_F(PreferenceStoreTest, EmptyFileStartsEmptyWithoutComplaint) {
    writeAll(path(), "");
    PreferenceStore s(path(), log);
    EXPECT_TRUE(s.keys().isEmpty());
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(PreferenceStoreTest, AFileInPlaceOfTheFolderLogsOnceAndKeepsMemory) {
    // A path whose parent is a regular file can never be created, even by root.
    writeAll(dir.filePath("blocker"), "x");
    PreferenceStore s(dir.filePath("blocker/preferences.json"), log);
    s.setInt("a", 1);
    qbtest::drainEvents();
    s.flush();
    s.setInt("b", 2);
    qbtest::drainEvents();
    s.flush();
    // Handles whatever is still queued for this thread before the log lines are counted.
    qbtest::drainEvents();
    EXPECT_EQ(s.getInt("a"), 1);
    EXPECT_EQ(s.getInt("b"), 2);
    // Two saves were attempted and both failed, yet only the first one is reported.
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith("Could not save preferences: "));
}

namespace {
// A folder on a filesystem of its own (a 64 KiB tmpfs, or the same folder bound read-only), for
// real full-disk and read-only faults. Needs root, as the test suite runs.
class Mounted {
public:
    bool tmpfs(const QString& dir) {
        return run({"-t", "tmpfs", "-o", "size=64k", "none", dir}, dir);
    }
    bool readOnlyBind(const QString& dir) {
        // A bind mount becomes read-only in a second step, by remounting it. That step passes no
        // point, because it alters the existing mount and adds none: one umount undoes both. If it
        // fails, the first mount is already recorded and still gets undone.
        return run({"--bind", dir, dir}, dir) && run({"-o", "remount,bind,ro", dir}, {});
    }
    ~Mounted() {
        // Goes backwards because a later mount may lie on top of or inside an earlier one, which
        // could then not be released first.
        for (auto it = _points.rbegin(); it != _points.rend(); ++it)
            QProcess::execute("umount", {*it});
    }

private:
    bool run(const QStringList& args, const QString& point) {
        if (QProcess::execute("mount", args) != 0)
            return false;
        // Recorded only once the mount has succeeded, so the destructor never unmounts something
        // this object did not mount.
        if (!point.isEmpty())
            _points.append(point);
        return true;
    }
    QStringList _points;
};

// Fills a filesystem but for one page, so that a larger write is cut short (the system takes
// what fits and reports no error for it).
void fill(const QString& path) {
    QFile f(path);
    // Unbuffered, so that write() returns what the filesystem really took. With a buffer the loop
    // below would see success for blocks that never fitted.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (f.write(block) == block.size()) {
    }
    // Rounds the size down to whole pages and takes one more off. A filler of 61440 bytes (15
    // pages) shrinks to 57344 (14 pages), and one of 61000 shrinks to 53248.
    ASSERT_TRUE(f.resize(f.size() - (f.size() % 4096) - 4096));
}

// Hidden files are included so that a leftover temporary file with a leading dot shows up. The
// list is sorted by name, so it can be compared with a fixed one.
QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}
} // namespace

TEST_F(PreferenceStoreTest, AFullDiskNeverReplacesTheFileAndTheSaveCatchesUpWithSpace) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small filesystem needs root";
    const QString data = dir.filePath("data");
    QDir().mkpath(data);
    // Declared before the store and therefore destroyed after it: the filesystem is still mounted
    // while the store shuts down, and no longer in use when it is unmounted.
    Mounted mount;
    ASSERT_TRUE(mount.tmpfs(data));
    const QString file = data + "/preferences.json";
    PreferenceStore s(file, log);
    // Has to exist before the first failure in order to count it. The successful save that follows
    // emits nothing, since the count is still 1 after the disk has filled.
    QSignalSpy state(&s, &PreferenceStore::saveStateChanged);
    s.setInt("kept", 1);
    qbtest::drainEvents();
    s.flush();
    const QByteArray good = readAll(file);
    ASSERT_TRUE(good.contains("\"qb.kept\": 1"));

    // The disk fills; a save larger than what is left fails part-way and changes nothing.
    fill(data + "/filler");
    // 8000 characters need more than the one free page of 4096 bytes, so the write begins and then
    // runs out of space.
    s.setString("history", QString(8000, QLatin1Char('h')));
    qbtest::drainEvents();
    s.flush();
    qbtest::drainEvents();
    // Byte for byte the last good state: the failed save never reached the file under its real
    // name.
    EXPECT_EQ(readAll(file), good);
    EXPECT_EQ(filesIn(data), QStringList({"filler", "preferences.json"})) << "no temporary file";
    EXPECT_FALSE(s.saveError().isEmpty());
    EXPECT_EQ(state.count(), 1);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith("Could not save preferences: "));
    // Failing again says nothing new.
    s.setInt("more", 2);
    qbtest::drainEvents();
    s.flush();
    qbtest::drainEvents();
    EXPECT_EQ(readAll(file), good);
    EXPECT_EQ(state.count(), 1);
    EXPECT_EQ(log.lines.size(), 1);

    // Space comes back: the next attempt writes everything memory kept.
    QFile::remove(data + "/filler");
    // A new change sets off the next attempt. The history value that failed twice has to come
    // along with it, as checked below.
    s.setInt("more", 3);
    qbtest::drainEvents();
    s.flush();
    qbtest::drainEvents();
    EXPECT_TRUE(s.saveError().isEmpty());
    // The signal marks changes of state: one for the first failure, one for the recovery, none for
    // the repeated failure in between.
    EXPECT_EQ(state.count(), 2);
    const json saved = json::parse(readAll(file).toStdString());
    EXPECT_EQ(saved["qb.kept"], 1);
    EXPECT_EQ(saved["qb.more"], 3);
    EXPECT_EQ(saved["qb.history"].get<std::string>().size(), 8000u);
}

TEST_F(PreferenceStoreTest, AReadOnlyFolderKeepsTheFileAndSaysSoUntilItIsWritableAgain) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a read-only bind mount needs root";
    const QString data = dir.filePath("data");
    QDir().mkpath(data);
    writeAll(data + "/preferences.json", "{\"qb.kept\": 1}");
    const QByteArray good = readAll(data + "/preferences.json");
    {
        Mounted mount;
        // Comes after the file is written and read, because nothing can be created in the folder
        // from here on.
        ASSERT_TRUE(mount.readOnlyBind(data));
        PreferenceStore s(data + "/preferences.json", log);
        QSignalSpy state(&s, &PreferenceStore::saveStateChanged);
        EXPECT_EQ(s.getInt("kept"), 1);
        s.setInt("kept", 2);
        qbtest::drainEvents();
        s.flush();
        qbtest::drainEvents();
        EXPECT_EQ(state.count(), 1);
        EXPECT_FALSE(s.saveError().isEmpty());
        EXPECT_EQ(s.getInt("kept"), 2) << "memory keeps the change";
        EXPECT_EQ(readAll(data + "/preferences.json"), good);
    }
    // Checked after the block, when the store is gone and the mount undone, so this lists the
    // underlying folder: neither a temporary file nor a copy was left in it.
    EXPECT_EQ(filesIn(data), QStringList({"preferences.json"}));
}

TEST(DataLocation, FolderNamesAreCleaned) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Quibora Labs", "Quibora Labs"},
        {"a<b>c:d\"e/f\\g|h?i*j", "a_b_c_d_e_f_g_h_i_j"},
        {"Trailing. . ", "Trailing"},
        {"dots...", "dots"},
        {"", ""},
    };
    // Each forbidden character turns into one underscore. Dots and spaces are stripped together
    // from the end, even when they alternate, while a space inside a name stays.
    for (const auto& c : cases)
        EXPECT_EQ(qb::DataLocation::cleanFolderName(QString::fromUtf8(c.in)),
                  QString::fromUtf8(c.out))
            << c.in;
    // Longer names are cut to 255, the usual limit for one path component.
    EXPECT_EQ(qb::DataLocation::cleanFolderName(QString(300, 'x')).size(), 255);
}

TEST(PreferenceCrashSafety, KillingAWriterNeverLeavesATornFileNorLosesASavedState) {
    QTemporaryDir dir;
    const QString file = dir.filePath("preferences.json");
    const QString writer = qbtest::testBinDir() + "/pref_writer";
    int checked = 0;
    // tools/durability.py runs the same rounds a thousand times and prints the figures.
    for (int round = 0; round < 200; ++round) {
        QProcess p;
        // All rounds share one file, so each writer starts from whatever the killed one before it
        // left behind.
        p.start(writer, {file});
        ASSERT_TRUE(p.waitForStarted());
        // Waits for the first output, so the kill cannot land before the writer has got to work.
        ASSERT_TRUE(p.waitForReadyRead(30000)) << "the writer never started writing";
        // A random wait of 0 to 29 ms spreads the kills over different moments of a save.
        QThread::msleep(QRandomGenerator::global()->bounded(30));
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        p.waitForFinished();
        // The last state the writer had saved before it died.
        qint64 saved = 0;
        // The last matching line wins: "saved 17" gives 17. Should the kill cut a number short, it
        // only gets smaller, which loosens the check below but cannot make it fail wrongly.
        for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
            if (line.startsWith("saved "))
                saved = line.mid(6).toLongLong();
        const QByteArray bytes = readAll(file);
        // The false turns exceptions off: broken text gives a discarded value, which the next line
        // reports together with its round.
        const json doc = json::parse(bytes.toStdString(), nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << "round " << round << ": torn file";
        ASSERT_TRUE(doc.is_object());
        const auto counter = doc.at("qb.counter").get<qint64>();
        const auto blob = doc.at("qb.blob").get<std::string>();
        // The blob is derived from the counter, so a mix of two saves cannot match. Counter 28
        // gives 28 % 26 = 2, that is 4000 times 'c' followed by "28".
        const std::string expected =
            std::string(4000, char('a' + counter % 26)) + std::to_string(counter);
        ASSERT_EQ(blob, expected) << "round " << round
                                  << ": counter and blob from different states";
        // The counter may be ahead of the report, since the writer can die after a save but before
        // printing it. It must never be behind.
        ASSERT_GE(counter, saved) << "round " << round << ": a saved state was lost";
        ++checked;
    }
    EXPECT_EQ(checked, 200);
}

// A save is complete only when the folder that holds the renamed file is on disk too: the
// tracer shows the folder synced after the last rename into it.
TEST(PreferenceDurability, TheFolderIsSyncedAfterTheRename) {
    QTemporaryDir dir;
    const QString file = dir.filePath("preferences.json");
    writeAll(file, R"({"qb.a": 1})");
    const QString trace = dir.filePath("trace.txt");
    QProcess p;
    // LeakSanitizer cannot run under a tracer; the writer's leaks are checked elsewhere.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Appended, so options already set for the run stay in force.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    p.setProcessEnvironment(env);
    // The -f option follows threads and child processes too, so the save is traced whichever
    // thread makes it.
    p.start("strace", {"-f", "-qq", "-o", trace, "-e",
                       "trace=openat,open,rename,renameat,renameat2,linkat,fsync,fdatasync,close",
                       qbtest::testBinDir() + "/pref_once", file, "b", "2"});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(json::parse(readAll(file).toStdString()), json::parse(R"({"qb.a": 1, "qb.b": 2})"));

    const QStringList lines = QString::fromUtf8(readAll(trace)).split('\n');
    const QString target = "\"" + file + "\"";
    qsizetype renamed = -1;
    // Keeps the last successful rename or link onto the target; the quotes around the path stop a
    // longer name that begins the same from matching.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if ((lines[i].contains("rename") || lines[i].contains("linkat")) &&
            lines[i].contains(target) && lines[i].contains("= 0"))
            renamed = i;
    ASSERT_GE(renamed, 0) << "no rename into place in:\n" << readAll(trace).toStdString();
    // The folder opened as a directory after the rename, then that descriptor synced.
    const QRegularExpression openDir("open(at)?\\(.*\"" + QRegularExpression::escape(dir.path()) +
                                     "\".*O_DIRECTORY.*\\) = (\\d+)");
    QString folderFd;
    bool synced = false;
    // Starts after the rename, because a sync made before it says nothing about the new directory
    // entry.
    for (qsizetype i = renamed + 1; i < lines.size() && !synced; ++i) {
        if (const auto m = openDir.match(lines[i]); m.hasMatch())
            folderFd = m.captured(2);
        else if (!folderFd.isEmpty() && lines[i].contains("fsync(" + folderFd + ")"))
            synced = true;
    }
    EXPECT_TRUE(synced) << "the folder was not synced after the rename:\n"
                        << readAll(trace).toStdString();
}

TEST(PreferenceUnreadable, AFileThatCannotBeReadIsNeverWrittenOver) {
    // Each case makes a preference file that is there but cannot be read, and runs the store as
    // a user the test controls (root reads everything).
    const QByteArray original =
        R"({"qb.focusHistory": "{\"2026-03-01\": {}}", "qb.totalPomodoros": 90})";
    struct Case {
        const char* name;
        bool folder; // a folder in the file's place; otherwise a file its user may not read
    } cases[] = {{"a folder in its place", true}, {"no permission to read", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath("preferences.json");
        // The folder belongs to the other user, so a save could replace the file; only reading
        // it is refused.
        ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), 65534, 65534), 0);
        if (c.folder) {
            // Opening a folder as a file for reading fails, whoever the user is.
            ASSERT_TRUE(QDir().mkpath(file));
        } else {
            writeAll(file, original);
            ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
            // Write permission alone: the owner could overwrite the file but is refused when
            // reading it.
            ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::WriteOwner));
        }
        QProcess p;
        // Runs the helper as user 65534 without root's groups, since root would get past the
        // permissions. It tries to set the total to 0, which would wipe out the 90 if it were
        // saved.
        p.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                            qbtest::testBinDir() + "/pref_once", file, "totalPomodoros", "0"});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        ASSERT_EQ(p.exitCode(), 0) << out.toStdString() << p.readAllStandardError().toStdString();
        EXPECT_TRUE(out.startsWith("savingDisabled=1\n")) << out.toStdString();
        EXPECT_EQ(out.count("Could not read preferences, changes will not be saved: "), 1)
            << out.toStdString();
        EXPECT_FALSE(out.contains("Could not save")) << "no write is even tried";
        if (c.folder)
            EXPECT_TRUE(QFileInfo(file).isDir());
        else
            EXPECT_EQ(readAll(file), original) << "the user's file was written over";
        // The expected 1 is the preference file itself. A folder in its place is not counted as a
        // file, hence 0 there.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), c.folder ? 0 : 1)
            << "nothing was left beside it";
    }
}
