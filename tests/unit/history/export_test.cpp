// The history as a file of the user's own, and the command line that writes it.
#include "providers/history_export.h"
#include "root/command_line.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace {

// What a run of the command line printed, and its exit code.
struct Printed {
    int code;
    QByteArray out;
    QByteArray err;
};

// A program already running, as the command line reaches it: the status it answers with (none:
// it does not answer) and the commands it was sent.
class RunningElsewhere final : public qb::SingleInstance {
public:
    std::optional<qb::RemoteStatus> status;
    QList<qb::RemoteCommand> sent;
    std::optional<QString> extendAnswer; // none: it does not answer
    QList<int> extended;

    // This and isRunningElsewhere() below describe the same situation, a claim that fails because
    // another program holds the place, so a timer command under test takes the path that talks to
    // the running program.
    bool claim() override { return false; }
    bool activateRunning(const QString&) override { return true; }
    bool isRunningElsewhere() override { return true; }
    // The command is recorded before success is reported, so a test can tell a command that was
    // refused on this side from one that really went out.
    bool sendCommand(qb::RemoteCommand command) override {
        sent.append(command);
        return true;
    }
    std::optional<qb::RemoteStatus> queryStatus() override { return status; }
    std::optional<QString> sendExtend(int minutes) override {
        // The request is noted even when extendAnswer is empty, so a test sees the minutes sent
        // also for a program that stays silent.
        extended.append(minutes);
        return extendAnswer;
    }
};

// Takes a command line through the parser and the runner in one go, as a program start would. Both
// streams go to temporary files because runCommand() writes to C streams, and they are read back
// as raw bytes so that line endings can be compared exactly.
Printed run(const QStringList& args, const QString& prefsPath, qb::SingleInstance& instance) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int code = qb::runCommand(qb::parseCommandLine(args), instance, prefsPath, out, err);
    const auto read = [](std::FILE* f) {
        QByteArray bytes;
        // Writing left the position at the end of the file. The rewind is also what C requires
        // between writing to a stream and reading from it.
        std::rewind(f);
        char buf[4096];
        // The loop stops at the first read that gives no bytes, so output longer than the buffer
        // is gathered in pieces and empty output gives an empty array.
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            bytes.append(buf, qsizetype(n));
        // Closing a tmpfile() deletes it, so each stream can be read only once.
        std::fclose(f);
        return bytes;
    };
    return {code, read(out), read(err)};
}

// For commands that need no running program, and for checking what the others say when there is
// none.
Printed run(const QStringList& args, const QString& prefsPath) {
    qb::NullSingleInstance nobody;
    return run(args, prefsPath, nobody);
}

// A preference file as the program writes it: the history is a JSON text inside the document,
// days in the order they were first recorded.
QByteArray prefsWithHistory(const QByteArray& historyJson) {
    QByteArray quoted = historyJson;
    // Backslashes have to be doubled before the quotes are escaped. The other way round, the
    // backslash just added before a quote would be doubled too and the string would end early. A
    // category quote stored as \" becomes \\\" here, and reading the outer document turns it back
    // into \".
    quoted.replace("\\", "\\\\").replace("\"", "\\\"");
    return R"({"qb.theme":"midnight","qb.focusHistory":")" + quoted + R"("})";
}

// The later day comes first on purpose, so that an export which merely kept the stored order would
// fail. The first category holds a comma and quotes, which both CSV and JSON must escape, and the
// second holds a letter outside ASCII.
const QByteArray kHistory =
    R"({"2026-12-14":{"date":"2026-12-14","focusTimeMs":3000000,"pomodoros":2,)"
    R"("categories":["Work, \"deep\"","Études"]},)"
    R"("2026-12-01":{"date":"2026-12-01","focusTimeMs":1510000,"pomodoros":1,"categories":[]}})";

class ExportTest : public ::testing::Test {
protected:
    // Only the path is set here. A test that does not call write() therefore runs against a
    // preference file that does not exist.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        prefsPath = dir.filePath("preferences.json");
    }
    // Opening for writing truncates the file, so a second call replaces the first content. The
    // file is closed when f goes out of scope, which puts the bytes on disk before the command
    // line reads them. A failed ASSERT leaves only this helper, not the test that called it.
    void write(const QByteArray& bytes) {
        QFile f(prefsPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
    QString prefsPath;
};

TEST_F(ExportTest, CsvAndJsonHoldEveryDayOldestFirstWithAwkwardCategories) {
    write(prefsWithHistory(kHistory));
    const Printed csv = run({"--export-history", "csv"}, prefsPath);
    EXPECT_EQ(csv.code, 0) << csv.err.toStdString();
    // 1510000 ms / 60000 is 25.166..., written as 25.17, while 3000000 ms is written as a bare 50.
    // The two categories share one cell, joined by "; ", and that cell is quoted with its inner
    // quotes doubled. The day without categories ends in an empty cell.
    EXPECT_EQ(csv.out, QByteArray("date,sessions,focus_minutes,categories\r\n"
                                  "2026-12-01,1,25.17,\r\n"
                                  "2026-12-14,2,50,\"Work, \"\"deep\"\"; Études\"\r\n"));
    // A target of "-" means standard output, the same as giving no target.
    const Printed json = run({"--export-history", "json", "-"}, prefsPath);
    EXPECT_EQ(json.code, 0);
    // Unlike the CSV, the JSON keeps a decimal on whole minutes (50.0) and gives an empty list for
    // a day without categories.
    EXPECT_EQ(json.out, QByteArray(R"([
  {
    "date": "2026-12-01",
    "sessions": 1,
    "focusMinutes": 25.17,
    "categories": []
  },
  {
    "date": "2026-12-14",
    "sessions": 2,
    "focusMinutes": 50.0,
    "categories": [
      "Work, \"deep\"",
      "Études"
    ]
  }
]
)"));
    // Into a file; the preference file is only read.
    const QString target = dir.filePath("history.csv");
    EXPECT_EQ(run({"--export-history", "csv", target}, prefsPath).code, 0);
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so the CRLF line ends are compared byte for byte with
    // what was printed.
    EXPECT_EQ(written.readAll(), csv.out);
    QFile prefs(prefsPath);
    ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
    EXPECT_EQ(prefs.readAll(), prefsWithHistory(kHistory));
}

TEST_F(ExportTest, TimePerCategoryAddsAColumnPerCategoryAndAJsonMember) {
    QByteArray perCategory = R"({"2026-12-14":{"Work, \"deep\"":1800000,"=Études":1200000}})";
    QByteArray prefs = prefsWithHistory(kHistory);
    // The same double escaping as in prefsWithHistory(), since this value is also JSON text inside
    // a JSON string.
    perCategory.replace("\\", "\\\\").replace("\"", "\\\"");
    // The position before the last byte is just inside the closing brace, so the new key becomes
    // one more member of the document.
    prefs.insert(prefs.size() - 1, R"(,"qb.focusCategoryTime":")" + perCategory + '"');
    write(prefs);
    // Only the day that has it gets the figures; the other keeps its empty cells.
    EXPECT_EQ(run({"--export-history", "csv"}, prefsPath).out,
              QByteArray("date,sessions,focus_minutes,categories,"
                         "\"focus_minutes:Work, \"\"deep\"\"\",focus_minutes:=Études\r\n"
                         "2026-12-01,1,25.17,,,\r\n"
                         "2026-12-14,2,50,\"Work, \"\"deep\"\"; Études\",30,20\r\n"));
    // 1800000 ms and 1200000 ms become 30.0 and 20.0. The members keep the category names as they
    // are, leading "=" included, and follow the "categories" list of the same day.
    const QByteArray json = run({"--export-history", "json"}, prefsPath).out;
    EXPECT_TRUE(json.contains(R"("categories": [
      "Work, \"deep\"",
      "Études"
    ],
    "categoryMinutes": {
      "Work, \"deep\"": 30.0,
      "=Études": 20.0
    })"))
        << json.toStdString();
    // A single occurrence shows that the day without figures has no member at all, rather than an
    // empty one.
    EXPECT_EQ(json.count("categoryMinutes"), 1);
}

TEST_F(ExportTest, MissingBrokenAndPartlyReadableHistories) {
    // Nothing recorded yet: a header and no days.
    EXPECT_EQ(run({"--export-history", "csv"}, prefsPath).out,
              QByteArray("date,sessions,focus_minutes,categories\r\n"));
    // No file has been written at this point, so a missing preference file counts as an empty
    // history and not as an error.
    EXPECT_EQ(run({"--export-history", "json"}, prefsPath).out, QByteArray("[]\n"));

    write("{ not json");
    Printed p = run({"--export-history", "json"}, prefsPath);
    EXPECT_EQ(p.code, 1);
    // A failed read must leave standard output empty, or a script that redirects it would keep
    // half an export.
    EXPECT_TRUE(p.out.isEmpty());
    EXPECT_TRUE(p.err.contains("Could not read the focus history")) << p.err.toStdString();

    // The first day has neither focus time nor sessions and cannot be read. The second is complete
    // and must still be exported.
    write(prefsWithHistory(
        R"({"2026-12-02":{"date":"2026-12-02"},)"
        R"("2026-12-03":{"date":"2026-12-03","focusTimeMs":60000,"pomodoros":1}})"));
    const qb::StoredHistory h = qb::readStoredHistory(prefsPath);
    EXPECT_EQ(h.days.size(), 1);
    EXPECT_EQ(h.unreadableDays, 1);
    p = run({"--export-history", "csv"}, prefsPath);
    // Leaving out an unreadable day is a warning on the error stream, not a failure: the exit code
    // stays 0 and the readable day is still exported.
    EXPECT_EQ(p.code, 0);
    EXPECT_TRUE(p.err.contains("1 day(s)")) << p.err.toStdString();

    // A folder that is not there: nothing written, and the reason said.
    p = run({"--export-history", "csv", dir.filePath("missing/out.csv")}, prefsPath);
    EXPECT_EQ(p.code, 1);
    EXPECT_TRUE(p.err.contains("Could not write")) << p.err.toStdString();
}

TEST(HistoryExport, TextCellsThatASpreadsheetWouldRunAreQuoted) {
    struct Case {
        QString category;
        QByteArray cell;
    };
    // A cell that starts with =, +, -, @, tab or carriage return gets an apostrophe in front. CSV
    // quoting comes after that, so the apostrophe ends up inside the quotes. A carriage return
    // forces quotes and a tab does not. In "Work = play" the sign is not the first character, so
    // the text is unchanged.
    const Case cases[] = {
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"+1+1", "'+1+1"},
        {"-2", "'-2"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tTab", "'\tTab"},
        {"\rReturn", "\"'\rReturn\""},
        {"=\"quoted\", with comma", "\"'=\"\"quoted\"\", with comma\""},
        {"Work = play", "Work = play"},
    };
    for (const Case& c : cases) {
        qb::HistoryEntry day;
        day.date = QStringLiteral("2026-12-14");
        day.pomodoros = 2;
        day.focusTimeMs = 3000000;
        day.categories = {c.category};
        // Numbers and dates stay plain.
        EXPECT_EQ(qb::exportHistory({day}, qb::HistoryFormat::csv),
                  "date,sessions,focus_minutes,categories\r\n2026-12-14,2,50," + c.cell + "\r\n")
            << c.category.toStdString();
    }
}

TEST(CommandLine, ArgumentsAndTheirMistakes) {
    using A = qb::CommandLine::Action;
    struct Case {
        QStringList args;
        A action;
    } cases[] = {
        {{}, A::run},
        {{"--toggle"}, A::toggle},
        {{"--reset"}, A::reset},
        {{"--skip"}, A::skip},
        {{"--status"}, A::status},
        {{"--help"}, A::help},
        {{"--version"}, A::version},
        {{"--export-history", "csv", "out.csv"}, A::exportHistory},
        {{"--export-history", "xml"}, A::invalid},
        {{"--export-history"}, A::invalid},
        {{"--export-history", "csv", "a", "b"}, A::invalid},
        {{"--toggle", "now"}, A::invalid},
        {{"--extend", "5"}, A::extend},
        {{"--extend", "180"}, A::extend},
        {{"--extend", "1"}, A::extend},
        {{"--frobnicate"}, A::invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(qb::parseCommandLine(c.args).action, c.action);
    }
    // The timer's commands need a running instance, and say so when there is none.
    const Printed p = run({"--toggle"}, QString());
    EXPECT_EQ(p.code, 1);
    EXPECT_EQ(p.err, QByteArray("Quibora is not running\n"));
    const Printed bad = run({"--frobnicate"}, QString());
    EXPECT_EQ(bad.code, 1);
    // Only the start is compared, because the usage text follows the message.
    EXPECT_TRUE(bad.err.startsWith("quibora: unknown option: --frobnicate\nUsage:"));
}

TEST(CommandLine, SkipIsRefusedOutsideABreak) {
    const QByteArray refused = "Quibora cannot skip a focus session, only a break\n";
    // What decides is the kind of session, not its state: running, paused and ready focus sessions
    // are all refused, while a ready long break may be skipped. Without an answer the kind is
    // unknown, so nothing is sent.
    struct Case {
        std::optional<qb::RemoteStatus> status;
        int code;
        QByteArray err;
        bool sent;
    } cases[] = {
        {qb::RemoteStatus{"running", "focus", 1400, 0}, 1, refused, false},
        {qb::RemoteStatus{"paused", "focus", 900, 2}, 1, refused, false},
        {qb::RemoteStatus{"ready", "focus", 1500, 0}, 1, refused, false},
        {qb::RemoteStatus{"running", "break", 200, 1}, 0, "", true},
        {qb::RemoteStatus{"ready", "longBreak", 900, 4}, 0, "", true},
        {std::nullopt, 1, "Quibora is running but did not answer\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status ? (c.status->state + ' ' + c.status->kind).toStdString() : "silent");
        RunningElsewhere running;
        running.status = c.status;
        const Printed p = run({"--skip"}, QString(), running);
        EXPECT_EQ(p.code, c.code);
        EXPECT_EQ(p.err, c.err);
        EXPECT_TRUE(p.out.isEmpty());
        // Comparing the whole list also catches a command that was sent twice.
        EXPECT_EQ(running.sent,
                  c.sent ? QList{qb::RemoteCommand::skip} : QList<qb::RemoteCommand>{});
    }
}

// Minutes are a whole number from 1 to 180, written as digits; the running program's refusal
// is printed as it gave it.
TEST(CommandLine, ExtendTakesWholeMinutesAndPrintsTheRefusal) {
    // Besides values out of range, the list has spellings that a lenient number conversion would
    // accept: a plus sign, a leading space and padding zeros. Missing and surplus arguments give
    // the same message.
    const QStringList badMinutes[] = {
        {"--extend"},           {"--extend", "0"},   {"--extend", "181"},  {"--extend", "-5"},
        {"--extend", "+5"},     {"--extend", "5.5"}, {"--extend", "five"}, {"--extend", " 5"},
        {"--extend", "5", "6"}, {"--extend", "0005"}};
    for (const QStringList& args : badMinutes) {
        SCOPED_TRACE(args.join(' ').toStdString());
        RunningElsewhere running;
        const Printed p = run(args, QString(), running);
        EXPECT_EQ(p.code, 1);
        EXPECT_TRUE(p.err.startsWith("quibora: --extend needs the minutes to add, a whole number "
                                     "from 1 to 180\nUsage:"));
        // Bad minutes are turned down before the running program is asked.
        EXPECT_TRUE(running.extended.isEmpty());
    }
    EXPECT_EQ(qb::parseCommandLine({"--extend", "25"}).minutes, 25);

    // An answer without text means the session was extended. That differs from no answer at all,
    // which is an error, and text in the answer is a refusal that gives exit code 1.
    struct Case {
        std::optional<QString> answer;
        int code;
        QByteArray err;
    } cases[] = {
        {QString(), 0, ""},
        {QStringLiteral("Quibora has no running or just-ended session to extend"), 1,
         "Quibora has no running or just-ended session to extend\n"},
        {std::nullopt, 1, "Quibora is running but did not answer\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err.toStdString());
        RunningElsewhere running;
        running.extendAnswer = c.answer;
        const Printed p = run({"--extend", "5"}, QString(), running);
        EXPECT_EQ(p.code, c.code);
        EXPECT_EQ(p.err, c.err);
        // The request goes out once in every case, since only the running program can tell whether
        // there is a session to extend.
        EXPECT_EQ(running.extended, QList<int>{5});
    }
    const Printed nobody = run({"--extend", "5"}, QString());
    EXPECT_EQ(nobody.code, 1);
    EXPECT_EQ(nobody.err, QByteArray("Quibora is not running\n"));
}

} // namespace
