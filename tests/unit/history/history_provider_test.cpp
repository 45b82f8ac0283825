/*
 * Checks how focus sessions and focus time are recorded per calendar day, kept in the preference
 * store, loaded again and summed up into streaks, weeks and category figures. Each test builds a
 * World, usually puts history text into its store first, and then calls start(), which creates the
 * provider and lets its queued load run. Stored text has to be in place before that load, or it is
 * not seen. The clock is a fake one that the tests move by hand, and restart() shows what really
 * survives in the file. Other tests cover damaged or out-of-range text, midnight and daylight
 * saving changes.
 */
#include "providers/history_provider.h"

#include "support/test_support.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

namespace {

using qb::HistoryEntry;
using qb::HistoryProvider;
using json = nlohmann::ordered_json;

// Noon is far from midnight and from the hour that a clock change skips or repeats, so the moment
// stays on the given day.
QDateTime noonOf(const QDate& d) {
    return QDateTime(d, QTime(12, 0));
}

// One run of the program: a preference file, a clock set to 2026-03-10 noon, no time service.
struct World {
    World() { clock.setLocal(noonOf(QDate(2026, 3, 10))); }

    QString file() const { return dir.path() + QStringLiteral("/preferences.json"); }

    // The returned reference is valid only until the next start() or restart(), which replace the
    // provider.
    HistoryProvider& start() {
        history = std::make_unique<HistoryProvider>(*prefs, clock, log, nullptr);
        // The spy has to be attached before the events are drained, because the load is queued and
        // its changed() would otherwise be missed.
        loads = std::make_unique<QSignalSpy>(history.get(), &HistoryProvider::changed);
        qbtest::drainEvents();
        return *history;
    }

    // Stops the run and starts a new one on the same file, as the next program start would.
    HistoryProvider& restart() {
        // The new store below is constructed while the old one still exists, so the values must
        // already be in the file by then.
        prefs->flush();
        loads.reset();
        // The provider was built on *prefs, so it goes before the store is replaced, and the spy
        // that watches it goes before both.
        history.reset();
        prefs = std::make_unique<qb::PreferenceStore>(file(), prefsLog);
        return start();
    }

    void atDay(const QDate& d) { clock.setLocal(noonOf(d)); }

    QString stored() const { return prefs->getString(QStringLiteral("focusHistory")).value_or(""); }

    // The order of these members matters. The initializer of prefs uses dir and prefsLog, which
    // must exist by then, and destruction in reverse order takes down the spy, the provider and
    // the store before the clock, the loggers and the folder they work with.
    QTemporaryDir dir;
    qb::RecordingLogger prefsLog;
    qb::RecordingLogger log;
    qb::FakeClock clock;
    std::unique_ptr<qb::PreferenceStore> prefs =
        std::make_unique<qb::PreferenceStore>(file(), prefsLog);
    std::unique_ptr<HistoryProvider> history;
    std::unique_ptr<QSignalSpy> loads; // changed() since start, the load's own included
};

// Gives one member of the history object, such as "2026-03-08":{...}, without braces around it, so
// that history() can join several. The keys are added in the order in which the provider writes
// them, and ordered_json keeps that order, which lets tests compare stored text directly.
QString day(const QString& date, qint64 sessions, qint64 focusMs = 0,
            const QStringList& categories = {}) {
    json e = json::object();
    e["date"] = date.toStdString();
    e["focusTimeMs"] = focusMs;
    e["pomodoros"] = sessions;
    json list = json::array();
    for (const auto& c : categories)
        list.push_back(c.toStdString());
    e["categories"] = list;
    // The inner pair of a text and a value makes a JSON object with one member. Cutting the first
    // and last character of its dump removes that object's braces and leaves those of the day.
    return QString::fromStdString(json{{date.toStdString(), e}}.dump()).mid(1).chopped(1);
}

// Keeps the days in the order given, since the stored order is itself something the tests check.
QString history(const QStringList& days) {
    return QLatin1Char('{') + days.join(QLatin1Char(',')) + QLatin1Char('}');
}

QStringList dates(const QList<HistoryEntry>& entries) {
    QStringList out;
    for (const auto& e : entries)
        out.append(e.date);
    return out;
}

TEST(HistoryProvider, NothingStoredGivesEmptyFiguresAndAnEmptyWeek) {
    World w;
    HistoryProvider& h = w.start();
    // The load notifies once even when there was nothing to read.
    EXPECT_EQ(w.loads->count(), 1);
    EXPECT_FALSE(h.todayEntry().has_value());
    EXPECT_EQ(h.todayPomodoros(), 0);
    EXPECT_EQ(h.todayFocusTime(), 0);
    EXPECT_EQ(h.totalPomodoros(), 0);
    EXPECT_EQ(h.totalFocusTime(), 0);
    EXPECT_EQ(h.currentStreak(), 0);
    EXPECT_TRUE(h.getCategoryStats().isEmpty());
    const auto week = h.getWeekHistory();
    // The week is the seven days that end today, oldest first, with a zero entry for each day that
    // has no record.
    EXPECT_EQ(dates(week), QStringList({"2026-03-04", "2026-03-05", "2026-03-06", "2026-03-07",
                                        "2026-03-08", "2026-03-09", "2026-03-10"}));
    for (const auto& e : week)
        EXPECT_EQ(e, (HistoryEntry{e.date, 0, 0, {}}));
    // Reading is not a change: nothing was written.
    EXPECT_FALSE(w.prefs->contains(QStringLiteral("focusHistory")));
    EXPECT_TRUE(h.entries().isEmpty()) << "the empty week days are not stored";
}

TEST(HistoryProvider, RecordsSessionsAndFocusTimeWithCategoriesInOrderOfFirstUse) {
    World w;
    HistoryProvider& h = w.start();
    // Created after start(), so unlike w.loads it does not count the notification of the load.
    QSignalSpy changes(&h, &HistoryProvider::changed);

    h.addPomodoro(QStringLiteral("Work"));
    h.addFocusTime(25 * 60000, QStringLiteral("Work"));
    // Sessions and focus time are recorded by separate calls, and each of them notifies.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(h.todayEntry(), (HistoryEntry{"2026-03-10", 1'500'000, 1, {"Work"}}));
    // The exact text matters, key order included, because the same store is read again at the next
    // start.
    EXPECT_EQ(w.stored(), QStringLiteral("{\"2026-03-10\":{\"date\":\"2026-03-10\",\"focusTimeMs\":"
                                         "1500000,\"pomodoros\":1,\"categories\":[\"Work\"]}}"));
    // The streak is saved under a key of its own beside the history.
    EXPECT_EQ(w.prefs->getInt(QStringLiteral("currentStreak")), 1);

    h.addPomodoro(QStringLiteral("Work"));
    h.addFocusTime(25 * 60000, QStringLiteral("Work"));
    h.addPomodoro(QStringLiteral("Study"));
    h.addFocusTime(50 * 60000, QStringLiteral("Study"));
    // Using "Work" again does not list it twice. The time is 25 + 25 + 50 minutes, which is
    // 6,000,000 ms.
    EXPECT_EQ(h.todayEntry(), (HistoryEntry{"2026-03-10", 6'000'000, 3, {"Work", "Study"}}));
    EXPECT_EQ(h.todayPomodoros(), 3);
    EXPECT_EQ(h.todayFocusTime(), 6'000'000);
    EXPECT_EQ(h.totalPomodoros(), 3);
    EXPECT_EQ(h.totalFocusTime(), 6'000'000);
}

TEST(HistoryProvider, CategoryStatsShareEachDaysSessionsAmongItsCategories) {
    World w;
    // This day has no "categories" member at all. It is still a readable day with an empty list,
    // in contrast to a day whose categories are of the wrong type.
    QString noCategories = QStringLiteral(
        "\"2026-03-08\":{\"date\":\"2026-03-08\",\"focusTimeMs\":60000,\"pomodoros\":2}");
    w.prefs->setString(QStringLiteral("focusHistory"),
                       history({day("2026-03-06", 3, 0, {"Work", "Study"}),
                                day("2026-03-07", 1, 0, {"Reading", "Work", "Coding"}),
                                noCategories, day("2026-03-09", 5, 0, {"Study"})}));
    HistoryProvider& h = w.start();

    EXPECT_EQ(h.entries().at(2), (HistoryEntry{"2026-03-08", 60000, 2, {}}));
    // Three sessions over two categories count 1 for each, and one session over three categories
    // still counts 1 for each. So Work has 1 + 1, Study 1 + 5, and Reading and Coding 1 each. The
    // shares need not add up to the number of sessions.
    const qb::CategoryCounts expected = {{"Work", 2}, {"Study", 6}, {"Reading", 1}, {"Coding", 1}};
    EXPECT_EQ(h.getCategoryStats(), expected);
    // 3 + 1 + 2 + 5: the day without categories counts in the totals although it adds nothing to
    // the category figures.
    EXPECT_EQ(h.totalPomodoros(), 11);
    EXPECT_EQ(h.totalFocusTime(), 60000);
}

TEST(HistoryProvider, StreakCountsBackFromTodayAndGrowsWithTodaysFirstSession) {
    World w;
    w.prefs->setString(
        QStringLiteral("focusHistory"),
        history({day("2026-03-08", 1, 0, {"Work"}), day("2026-03-09", 2, 0, {"Work"})}));
    w.prefs->setInt(QStringLiteral("currentStreak"), 17); // stale: this store computes its own
    HistoryProvider& h = w.start();
    EXPECT_EQ(h.currentStreak(), 2) << "today without a session neither counts nor breaks";

    // This creates today's record with no session in it, and the streak must treat that like a day
    // still open.
    h.addFocusTime(60000, QStringLiteral("Work"));
    EXPECT_EQ(h.currentStreak(), 2) << "focus time alone is not a session";
    h.addPomodoro(QStringLiteral("Work"));
    EXPECT_EQ(h.currentStreak(), 3);
    // The computed value has replaced the stale 17.
    EXPECT_EQ(w.prefs->getInt(QStringLiteral("currentStreak")), 3);
}

TEST(HistoryProvider, ADayWithFocusTimeButNoSessionBreaksTheStreak) {
    World w;
    w.prefs->setString(QStringLiteral("focusHistory"),
                       history({day("2026-03-06", 1), day("2026-03-07", 4),
                                day("2026-03-08", 0, 1'500'000, {"Work"}), day("2026-03-09", 1)}));
    HistoryProvider& h = w.start();
    // Counting back from the 9th stops at the 8th, which has focus time but no session, so the
    // four sessions of the 7th are not reached.
    EXPECT_EQ(h.currentStreak(), 1);
    h.addPomodoro(QStringLiteral("Work"));
    EXPECT_EQ(h.currentStreak(), 2);
}

TEST(HistoryProvider, StreakStopsAfter365StepsBack) {
    World w;
    QStringList days;
    // Counts down so that the oldest day is stored first, 400 days in a row up to and including
    // today.
    for (int n = 399; n >= 0; --n)
        days.append(day(qb::dayKey(QDate(2026, 3, 10).addDays(-n)), 1));
    w.prefs->setString(QStringLiteral("focusHistory"), history(days));
    HistoryProvider& h = w.start();
    EXPECT_EQ(h.entries().size(), 400);
    // Today counts as one and the walk goes at most 365 days further back, so 34 of the 400 days
    // are left out.
    EXPECT_EQ(h.currentStreak(), 366);
}

TEST(HistoryProvider, DaysKeepTheirFirstRecordedOrderAcrossARestart) {
    World w;
    w.start();
    // The clock goes back and forth (the user fixed it), so recorded order is not date order.
    w.atDay(QDate(2026, 3, 12));
    w.history->addPomodoro(QStringLiteral("Work"));
    w.atDay(QDate(2026, 3, 10));
    w.history->addPomodoro(QStringLiteral("Study"));
    w.atDay(QDate(2026, 3, 11));
    w.history->addFocusTime(60000, QStringLiteral("Work"));
    w.atDay(QDate(2026, 3, 10));
    w.history->addFocusTime(60000, QStringLiteral("Study")); // replaces, keeps its place

    HistoryProvider& h = w.restart();
    EXPECT_EQ(dates(h.entries()), QStringList({"2026-03-12", "2026-03-10", "2026-03-11"}));
    // The later focus time was added to the session recorded earlier on that day, without moving
    // the record to the end.
    EXPECT_EQ(h.entries().at(1), (HistoryEntry{"2026-03-10", 60000, 1, {"Study"}}));
    EXPECT_EQ(w.loads->count(), 1);

    // A day earlier than all the recorded ones is still appended at the end, both in memory and in
    // the stored text.
    w.atDay(QDate(2026, 3, 9));
    h.addPomodoro(QStringLiteral("Work"));
    QStringList storedOrder;
    // json is ordered_json here. The default nlohmann type sorts object keys and would hide the
    // order being checked.
    const json doc = json::parse(w.stored().toStdString());
    for (auto it = doc.begin(); it != doc.end(); ++it)
        storedOrder.append(QString::fromStdString(it.key()));
    EXPECT_EQ(storedOrder, QStringList({"2026-03-12", "2026-03-10", "2026-03-11", "2026-03-09"}));
}

// Every key of the preference store that holds a text set aside.
QStringList asideKeys(const World& w) {
    QStringList aside;
    // Only the prefix of the key is fixed for the tests. The full key is taken from the store and
    // then looked for in the log line.
    for (const auto& k : w.prefs->keys())
        if (k.startsWith(QStringLiteral("focusHistory_unreadable_")))
            aside.append(k);
    return aside;
}

TEST(HistoryProvider, UnreadableHistoryIsKeptAsideAndTheRunStartsEmpty) {
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"not JSON", QStringLiteral("{\"2026-03-09\": {")},
        {"not an object", QStringLiteral("[1, 2]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.prefs->setString(QStringLiteral("focusHistory"), c.text);
        HistoryProvider& h = w.start();
        EXPECT_TRUE(h.entries().isEmpty());
        EXPECT_EQ(h.currentStreak(), 0);
        EXPECT_EQ(w.loads->count(), 0) << "a failed load does not notify";
        // An ASSERT, since the next lines read the first element and must not run on an empty
        // list.
        ASSERT_EQ(w.log.lines.size(), 1);
        EXPECT_TRUE(w.log.lines[0].startsWith(QStringLiteral("Could not read focus history: ")));

        const QStringList aside = asideKeys(w);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(w.log.lines[0].contains(aside[0]));
        EXPECT_EQ(w.prefs->getString(aside[0]), c.text);

        // Recording saves a new history over the unreadable one, which is the moment when the
        // user's old text would be lost without the copy.
        h.addPomodoro(QStringLiteral("Work"));
        HistoryProvider& again = w.restart();
        EXPECT_EQ(again.totalPomodoros(), 1);
        EXPECT_EQ(w.prefs->getString(aside[0]), c.text) << "the next save leaves it alone";
        // The log lives in World and outlasts the restart, so one line in all means that the
        // second load found nothing to complain about.
        EXPECT_EQ(w.log.lines.size(), 1);
    }
}

TEST(HistoryProvider, AnUnreadableDayIsKeptAsideAloneAndTheOtherDaysStay) {
    const QString good = day("2026-03-08", 2, 3000000, {"Study"});
    const struct {
        const char* name;
        QString bad;
    } cases[] = {
        {"a day without sessions", "\"2026-03-09\":{\"date\":\"2026-03-09\",\"focusTimeMs\":0}"},
        {"sessions as text",
         "\"2026-03-09\":{\"date\":\"2026-03-09\",\"focusTimeMs\":0,\"pomodoros\":\"2\"}"},
        {"focus time as a fraction",
         "\"2026-03-09\":{\"date\":\"2026-03-09\",\"focusTimeMs\":1.5,\"pomodoros\":3}"},
        {"categories not a list", "\"2026-03-09\":{\"date\":\"2026-03-09\",\"focusTimeMs\":0,"
                                  "\"pomodoros\":3,\"categories\":\"Work\"}"},
        {"a day that is not an object", "\"2026-03-09\":3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.atDay(QDate(2026, 3, 10));
        w.prefs->setString(QStringLiteral("focusHistory"), history({good, c.bad}));
        HistoryProvider& h = w.start();
        EXPECT_EQ(dates(h.entries()), QStringList({"2026-03-08"}));
        EXPECT_EQ(h.totalPomodoros(), 2);
        // A load that drops a day still succeeds and notifies, unlike one where the whole text is
        // unreadable.
        EXPECT_EQ(w.loads->count(), 1);
        ASSERT_EQ(w.log.lines.size(), 1);
        EXPECT_TRUE(w.log.lines[0].startsWith("Could not read focus history: 2026-03-09 lack"))
            << w.log.lines[0].toStdString();

        // The bad day's own text is kept, and the export reads the same days.
        const QStringList aside = asideKeys(w);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(w.log.lines[0].contains(aside[0]));
        // The copy is an object of its own that holds the day under its date. Both sides are
        // parsed before comparing, so spacing plays no part.
        EXPECT_EQ(json::parse(w.prefs->getString(aside[0])->toStdString()),
                  json::parse(history({c.bad}).toStdString()));

        h.addPomodoro(QStringLiteral("Work"));
        HistoryProvider& again = w.restart();
        EXPECT_EQ(dates(again.entries()), QStringList({"2026-03-08", "2026-03-10"}));
        // The two sessions of the good day and the one just recorded. The dropped day adds
        // nothing.
        EXPECT_EQ(again.totalPomodoros(), 3);
        EXPECT_EQ(w.log.lines.size(), 1) << "the saved history holds only good days";
    }
}

} // namespace

namespace {
// The local time zone of the test process, for the tests of days around clock changes.
class LocalZone {
public:
    // Changes the zone for the whole process, so it has to be declared before anything in the test
    // that works with local time. It then outlives those objects as well.
    explicit LocalZone(const char* zone)
        : _old(qgetenv("TZ")), _had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        // The C library keeps the zone it has read, and tzset() makes it look at TZ again.
        tzset();
    }
    ~LocalZone() {
        // A variable that was set to an empty text and one that was not set both read as empty, so
        // the flag decides between restoring and removing it.
        if (_had)
            qputenv("TZ", _old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray _old;
    bool _had;
};
} // namespace

TEST(HistoryProvider, DaysAreCalendarDaysAcrossTheClockChanges) {
    LocalZone berlin("Europe/Berlin");
    // 7200 seconds is UTC+2, the summer time already in force at noon on the day of the change. If
    // the system did not know the zone, the rest of the test would prove nothing.
    ASSERT_EQ(QDateTime(QDate(2026, 3, 29), QTime(12, 0)).offsetFromUtc(), 7200)
        << "the zone is in effect";
    // 23:30 and 00:30 on both sides of the spring change (29 March 2026, a day of 23 hours) and
    // the autumn change (25 October 2026, 25 hours).
    const QDateTime moments[] = {
        {QDate(2026, 3, 28), QTime(23, 30)},  {QDate(2026, 3, 29), QTime(0, 30)},
        {QDate(2026, 3, 29), QTime(23, 30)},  {QDate(2026, 3, 30), QTime(0, 30)},
        {QDate(2026, 10, 24), QTime(23, 30)}, {QDate(2026, 10, 25), QTime(0, 30)},
        {QDate(2026, 10, 25), QTime(23, 30)}, {QDate(2026, 10, 26), QTime(0, 30)},
    };
    // These are moments where stepping back by 24 hours goes wrong. From 00:30 on 30 March it
    // leads to 23:30 on the 28th and misses the 29th. From 23:30 on 25 October it leads to 00:30
    // on the same day.
    for (const QDateTime& now : moments) {
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
        const QDate today = now.date();
        // Takes distances in days before today, largest first so that the oldest day is stored
        // first. addDays() on a QDate steps by calendar day and does not depend on the length of a
        // day.
        const auto daysBack = [&](std::initializer_list<int> back) {
            QStringList days;
            for (int n : back)
                days.append(day(qb::dayKey(today.addDays(-n)), 1));
            return history(days);
        };
        World w;
        // Replaces the noon that World sets, before the provider reads the clock for the first
        // time.
        w.clock.setLocal(now);

        // Today, then a day without a session, then two with: the streak is today alone.
        w.prefs->setString(QStringLiteral("focusHistory"), daysBack({3, 2, 0}));
        EXPECT_EQ(w.start().currentStreak(), 1);
        // Every one of the last ten days and today.
        w.prefs->setString(QStringLiteral("focusHistory"),
                           daysBack({10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
        // restart() flushes the text just set and loads it with a new provider. Ten days back and
        // today make 11.
        EXPECT_EQ(w.restart().currentStreak(), 11);

        QStringList expectedWeek;
        for (int n = 6; n >= 0; --n)
            expectedWeek.append(qb::dayKey(today.addDays(-n)));
        EXPECT_EQ(dates(w.history->getWeekHistory()), expectedWeek);
    }
}

TEST(HistoryProvider, AtMidnightTheStreakAndTodayMoveOnAndListenersHear) {
    World w;
    w.prefs->setString(QStringLiteral("focusHistory"), history({day("2026-03-09", 2)}));
    w.clock.setLocal(QDateTime(QDate(2026, 3, 10), QTime(23, 59)));
    HistoryProvider& h = w.start();
    ASSERT_EQ(h.currentStreak(), 1) << "yesterday's session; today has none yet";
    QSignalSpy changes(&h, &HistoryProvider::changed);

    // The tests move the clock without any timer, so the provider learns of a new day only through
    // this call.
    h.checkDate();
    EXPECT_EQ(changes.count(), 0) << "the same day is no news";
    w.clock.setLocal(QDateTime(QDate(2026, 3, 11), QTime(0, 0, 1)));
    h.checkDate();
    EXPECT_EQ(changes.count(), 1);
    // On the 11th the walk back starts with the 10th, which has no session, so the session of the
    // 9th is no longer reached.
    EXPECT_EQ(h.currentStreak(), 0) << "a whole day without a session ended the streak";
    // The new streak is saved as well, although nothing was recorded.
    EXPECT_EQ(w.prefs->getInt(QStringLiteral("currentStreak")), 0);
    EXPECT_EQ(dates(h.getWeekHistory()).last(), "2026-03-11");
}

TEST(HistoryProvider, ARecordingBeforeTheQueuedLoadKeepsTheStoredDays) {
    World w;
    w.prefs->setString(QStringLiteral("focusHistory"),
                       history({day("2026-03-08", 3, 4'500'000, {"Work"}),
                                day("2026-03-09", 1, 1'500'000, {"Work"})}));
    // Built by hand instead of with start(), which would drain the events and run the load before
    // the recording.
    w.history = std::make_unique<HistoryProvider>(*w.prefs, w.clock, w.log, nullptr);
    w.history->addPomodoro(QStringLiteral("Study")); // before the event loop has run the load
    // The 8th, the 9th and today: the stored days were already taken into account when the
    // recording came in ahead of the load.
    EXPECT_EQ(w.history->currentStreak(), 3);
    // Now the queued load gets its turn. It must neither drop the new session nor count stored
    // days twice, and the total of 3 + 1 + 1 after the restart shows that.
    qbtest::drainEvents();
    HistoryProvider& h = w.restart();
    EXPECT_EQ(dates(h.entries()), QStringList({"2026-03-08", "2026-03-09", "2026-03-10"}));
    EXPECT_EQ(h.totalPomodoros(), 5);
}

TEST(HistoryProvider, HandEditedDayCountsAreBroughtIntoRangeWithOneLogLine) {
    World w;
    // 9223372036854775807 is the largest signed 64-bit value, so adding to it unchecked would
    // overflow. Each day has one value above its range and one below.
    w.prefs->setString(
        QStringLiteral("focusHistory"),
        QStringLiteral("{\"2026-03-08\":{\"date\":\"2026-03-08\",\"focusTimeMs\":-60000,"
                       "\"pomodoros\":9223372036854775807},"
                       "\"2026-03-09\":{\"date\":\"2026-03-09\",\"focusTimeMs\":"
                       "9223372036854775807,\"pomodoros\":-2}}"));
    HistoryProvider& h = w.start();
    // The first day is cut to the limit and the -2 of the second becomes 0, so the sum is exactly
    // the limit.
    EXPECT_EQ(h.totalPomodoros(), qb::kMaxStoredCount);
    // Here it is the other way round: -60000 becomes 0 and the second day is cut to the most that
    // one day may hold.
    EXPECT_EQ(h.totalFocusTime(), HistoryProvider::kMaxDayFocusMs);
    EXPECT_EQ(h.currentStreak(), 0) << "a day of -2 sessions is a day without";
    ASSERT_EQ(w.log.lines.size(), 1);
    EXPECT_EQ(w.log.lines[0], "Stored values out of range, using defaults or limits: "
                              "focusHistory days 2026-03-08, 2026-03-09");
    h.addPomodoro(QStringLiteral("Work")); // counting on does not overflow
    // The limit applies to the single stored day, not to the total over several days.
    EXPECT_EQ(h.totalPomodoros(), qb::kMaxStoredCount + 1);
}

// Focus time per category is kept beside the day records, which stay as they were.
TEST(HistoryProvider, FocusTimePerCategoryIsKeptBesideTheDaysAndSurvivesARestart) {
    World w;
    const QString before = history({day("2026-03-08", 2, 3'000'000, {"Work"})});
    w.prefs->setString(QStringLiteral("focusHistory"), before);
    HistoryProvider& h = w.start();
    EXPECT_TRUE(h.categoryTimeOn(QStringLiteral("2026-03-08")).isEmpty())
        << "a day recorded before has no time per category";

    h.addPomodoro(QStringLiteral("Work"));
    h.addFocusTime(25 * 60000, QStringLiteral("Work"));
    h.addPomodoro(QStringLiteral("Study"));
    h.addFocusTime(50 * 60000, QStringLiteral("Study"));
    h.addFocusTime(5 * 60000, QStringLiteral("Work"));
    const qb::CategoryCounts today = {{"Work", 1'800'000}, {"Study", 3'000'000}};
    // Work is 25 + 5 minutes although Study was recorded in between, and it keeps its place as the
    // first used.
    EXPECT_EQ(h.categoryTimeOn(QStringLiteral("2026-03-10")), today);
    EXPECT_EQ(w.prefs->getString(QStringLiteral("focusCategoryTime")).value_or(""),
              R"({"2026-03-10":{"Work":1800000,"Study":3000000}})");
    // The day records keep exactly their keys; the old day is written back as it was.
    EXPECT_TRUE(w.stored().startsWith(before.chopped(1) + QLatin1Char(',')));
    // The day record has only the sum, 25 + 50 + 5 minutes = 4,800,000 ms. The split by category
    // is found only under the other key.
    EXPECT_EQ(h.todayEntry(), (HistoryEntry{"2026-03-10", 4'800'000, 2, {"Work", "Study"}}));

    // The next day, then a restart.
    w.atDay(QDate(2026, 3, 11));
    h.addPomodoro(QStringLiteral("Reading"));
    h.addFocusTime(25 * 60000, QStringLiteral("Reading"));
    HistoryProvider& again = w.restart();
    EXPECT_EQ(again.categoryTimeOn(QStringLiteral("2026-03-10")), today);
    // Sums over all days of the range, with both ends included, as the one-day range below shows.
    EXPECT_EQ(
        again.categoryTime(QDate(2026, 3, 1), QDate(2026, 3, 31)),
        (qb::CategoryCounts{{"Work", 1'800'000}, {"Study", 3'000'000}, {"Reading", 1'500'000}}));
    EXPECT_EQ(again.categoryTime(QDate(2026, 3, 11), QDate(2026, 3, 11)),
              (qb::CategoryCounts{{"Reading", 1'500'000}}));
    EXPECT_TRUE(again.categoryTime(QDate(2026, 3, 12), QDate(2026, 4, 30)).isEmpty());
}

TEST(HistoryProvider, UnreadableTimePerCategoryIsSetAsideOrLeftOutAndTheDaysStay) {
    struct Case {
        const char* name;
        const char* stored;
        qb::CategoryCounts read;
        bool setAside;
    };
    // Text that is not a JSON object is set aside as a whole and logged. Inside an object, a day
    // or value of the wrong kind is left out without a log line; 1e30 is one of these, as JSON
    // reads it as a floating-point number. A negative value is raised to 0 and its category stays.
    const Case cases[] = {
        {"not JSON", "{oops", {}, true},
        {"a list", "[1,2]", {}, true},
        {"a day that is not an object", R"({"2026-03-09":5})", {}, false},
        {"a value that is not a whole number",
         R"({"2026-03-09":{"Work":"x","Study":60000,"Big":1e30}})",
         {{"Study", 60000}},
         false},
        {"a negative value", R"({"2026-03-09":{"Work":-5}})", {{"Work", 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.prefs->setString(QStringLiteral("focusHistory"), history({day("2026-03-09", 1, 60000)}));
        w.prefs->setString(QStringLiteral("focusCategoryTime"), QString::fromUtf8(c.stored));
        HistoryProvider& h = w.start();
        // Damage to the time per category must not affect the day records, which are stored under
        // a different key.
        EXPECT_EQ(h.totalPomodoros(), 1);
        EXPECT_EQ(h.categoryTimeOn(QStringLiteral("2026-03-09")), c.read);
        EXPECT_EQ(w.log.lines.size(), c.setAside ? 1 : 0);
        if (c.setAside) {
            // value(0) gives an empty text when the list is empty, so the test fails here without
            // reading past the end if the count above was wrong.
            EXPECT_TRUE(w.log.lines.value(0).startsWith(
                "Could not read focus time per category: not a JSON object; kept as"));
        }
    }
}

TEST(HistoryProvider, LongestStreakAndDaysAcrossADaylightSavingChange) {
    LocalZone berlin("Europe/Berlin");
    World w;
    w.prefs->setString(
        QStringLiteral("focusHistory"),
        history({day("2026-03-27", 1), day("2026-03-28", 2), day("2026-03-29", 1),
                 day("2026-03-30", 1), day("2026-03-31", 0, 60000), day("2026-04-01", 3)}));
    w.atDay(QDate(2026, 4, 2));
    HistoryProvider& h = w.start();
    // 29 March has 23 hours here: the walk goes by calendar day all the same.
    EXPECT_EQ(h.longestStreak(QDate(2026, 3, 1), QDate(2026, 4, 2)), 4);
    // Days before the range do not count, so the same run is cut to the 29th and the 30th.
    EXPECT_EQ(h.longestStreak(QDate(2026, 3, 29), QDate(2026, 4, 2)), 2);
    EXPECT_EQ(h.longestStreak(QDate(2026, 4, 2), QDate(2026, 4, 2)), 0);
    EXPECT_EQ(h.entryOn(QDate(2026, 3, 29)).pomodoros, 1);
    // A day without a record gives a zero entry that carries the date asked for.
    EXPECT_EQ(h.entryOn(QDate(2026, 3, 26)), (HistoryEntry{"2026-03-26", 0, 0, {}}));
    EXPECT_EQ(h.today(), QDate(2026, 4, 2));

    // Time per category goes to the day on which it was recorded, on both sides of midnight.
    w.clock.setLocal(QDateTime(QDate(2026, 3, 29), QTime(23, 30)));
    // The clock now stands on an earlier day than at the start, and the time goes to the existing
    // record of that day.
    h.addFocusTime(30 * 60000, QStringLiteral("Work"));
    w.clock.setLocal(QDateTime(QDate(2026, 3, 30), QTime(0, 30)));
    h.addFocusTime(25 * 60000, QStringLiteral("Work"));
    EXPECT_EQ(h.categoryTimeOn(QStringLiteral("2026-03-29")),
              (qb::CategoryCounts{{"Work", 1'800'000}}));
    // One hour later on the clock, but a new calendar day, so these 25 minutes are kept apart from
    // the 30 before midnight.
    EXPECT_EQ(h.categoryTimeOn(QStringLiteral("2026-03-30")),
              (qb::CategoryCounts{{"Work", 1'500'000}}));
}
