"""The statistics and achievements sheets of the real program under Xvfb and openbox, read
through the accessibility bus: a seeded history (a week of sessions over three categories) and
four unlocked achievements; real clicks on the streak chip and the trophy open the sheets, and
what a screen reader is told (cards, day bars, categories, achievement cards) matches the file.
Escape closes each sheet."""
import datetime
import json
import re
import time

import qba11y
import qbharness


def seeded_prefs(today):
    """A week of 2, 0, 5, 0, 0, 1 and 3 sessions, oldest first, and a day before the week."""
    days = [(9, 4, ["Reading"]), (6, 2, ["Study"]), (4, 5, ["Study", "Work"]),
            (1, 1, ["Yoga"]), (0, 3, ["Work"])]
    history = {}
    for ago, sessions, categories in days:
        key = (today - datetime.timedelta(days=ago)).isoformat()
        history[key] = {"date": key, "focusTimeMs": sessions * 25 * 60000,
                        "pomodoros": sessions, "categories": categories}
    return {
        "isFirstLaunch": False,
        "locale": "en",
        # Nothing answers here: the date follows the local clock.
        "timeServiceHost": "127.0.0.1:9",
        "focusHistory": json.dumps(history),
        "totalPomodoros": 15,
        "currentStreak": 2,
        "unlockedAchievements": json.dumps(["first_focus", "streak_3", "pomo_10",
                                            "early_bird"]),
    }, history


def named(text):
    return lambda n: n.name == text


def main():
    today = datetime.date.today()
    prefs, history = seeded_prefs(today)
    with qbharness.running_app(prefs=prefs, a11y=True) as (desktop, app):
        app.wait_window()
        time.sleep(1)  # past the first frame
        reader = qba11y.Reader()
        check_statistics(desktop, app, reader, history, today)
        check_achievements(desktop, app, reader)
        rc = app.close_window()
        assert rc == 0, f"exit code {rc}"


def check_statistics(desktop, app, reader, history, today):
    chip = reader.find_all(named("2 day streak"))
    assert chip, "no streak chip named '2 day streak'"
    qba11y.click(desktop, reader.centre(chip[0]))

    # The cards: label as the name, value and sub-label as the description.
    cards = {n.name: n.description for n in reader.find_all(lambda n: n.name in (
        "Today", "Focus Time", "Streak", "Total")) if n.description}
    assert cards.get("Today") == "3 times", cards
    assert cards.get("Streak") == "2 days", cards
    assert cards.get("Total") == "15 times", cards
    focus = sorted(n.description for n in reader.find_all(named("Focus Time")))
    assert focus == ["1h 15m today", "6h 15m all time"], focus

    # Seven day bars, oldest first, each with its date and sessions as the file holds them.
    # (In the first days of January the week reaches into the year before.)
    bars = reader.find_all(lambda n: re.search(r", \d{4}, \d+ sessions?$", n.name))
    assert len(bars) == 7, [b.name for b in bars]
    bars.sort(key=lambda n: n.queryComponent().getExtents(0).x)
    for i, bar in enumerate(bars):
        day = today - datetime.timedelta(days=6 - i)
        sessions = history.get(day.isoformat(), {}).get("pomodoros", 0)
        assert re.search(rf", {sessions} sessions?$", bar.name), (day, bar.name)
        assert day.strftime("%B") in bar.name and str(day.day) in bar.name, (day, bar.name)

    # Categories, most sessions first: Work 2 + 3, then Reading 4 and Study 2 + 2 in the order
    # the history first counted them, then Yoga 1.
    rows = reader.find_all(
        lambda n: re.fullmatch(r"(Study|Work|Reading|Yoga), \d+ sessions?", n.name))
    rows.sort(key=lambda n: n.queryComponent().getExtents(0).y)
    shown = [re.match(r"(\w+), (\d+)", r.name).groups() for r in rows]
    assert shown == [("Work", "5"), ("Reading", "4"), ("Study", "4"), ("Yoga", "1")], shown

    app.key("Escape")
    assert reader.absent("Statistics", timeout=10, showing=False), "'Statistics' is still shown"


def check_achievements(desktop, app, reader):
    trophy = reader.find_all(named("Achievements"))
    assert trophy, "no achievements button"
    qba11y.click(desktop, reader.centre(trophy[0]))
    assert reader.find_all(named("4/9")), "no 4/9 header"
    cards = reader.find_all(lambda n: n.description.endswith(("Unlocked", "Locked"))
                            and n.name != "")
    states = {n.name: n.description.rsplit(". ", 1)[1] for n in cards}
    assert len(states) == 9, states
    unlocked = sorted(name for name, state in states.items() if state == "Unlocked")
    assert unlocked == ["Early Bird", "First Steps", "Focused", "On Fire"], states
    first = [n for n in cards if n.name == "First Steps"][0]
    assert first.description == "Complete your first focus session. Unlocked", first.description
    app.key("Escape")
    assert reader.absent("4/9", timeout=10, showing=False), "'4/9' is still shown"


if __name__ == "__main__":
    main()
