#pragma once

#include "picker_rules.h"
#include "providers/desktop_options.h"
#include "theme/app_theme.h"
#include "widgets/kit/view_support.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace qb {

class AppearanceController;
class AwayWatcher;
class BottomSheet;
class FocusQuiet;
class CenteredDialog;
class FilledButton;
class ListTile;
class PillChip;
class SettingsProvider;
class TimerProvider;

// The settings sheet's content: the heading and one row per setting of the current category
// (focus, break and long-break lengths, the interval, the daily goal, whether breaks and focus
// sessions start by themselves, the theme) and the language. Every value is read from the
// settings store when shown, so the rows follow the store, and a theme or language change
// recolours and re-translates the open sheet.
class SettingsSheet final : public QWidget {
    Q_OBJECT
public:
    enum Row { Focus, Break, LongBreak, Interval, DailyGoal, Theme, Language, RowCount };
    // The two switches between the daily goal and the theme: a tap turns one on or off.
    enum Switch { AutoStartBreaks, AutoStartFocus, SwitchCount };

    static constexpr int kPadding = kSheetPadding;
    static constexpr int kHeadingPx = kSheetHeadingPx;
    static constexpr int kHeadingGap = 24;
    static constexpr int kBottomSpace = 8 + 20;

    // The system's language code names the language in effect while none is chosen; it may be
    // one outside the supported list.
    SettingsSheet(AppearanceController& appearance, SettingsProvider& settings,
                  TimerProvider& timer, QString systemLanguage, QWidget* parent = nullptr);

    // Opens the sheet over the host (the screen) as a bottom sheet. A tap on the language row
    // closes it and then calls languageRequested with the palette the sheet was drawn with.
    // With `quiet` and `options`, the sheet also has the row for silencing the desktop's
    // notifications while focusing (see showQuietRow).
    static BottomSheet* open(QWidget* host, AppearanceController& appearance,
                             SettingsProvider& settings, TimerProvider& timer,
                             const QString& systemLanguage,
                             std::function<void(const AppColors&)> languageRequested,
                             FocusQuiet* quiet = nullptr, DesktopOptions* options = nullptr,
                             AwayWatcher* away = nullptr);

    // Adds the row that switches "Silence Notifications While Focusing", below the others and
    // shown only while the desktop can be silenced. Both must outlive the sheet.
    void showQuietRow(FocusQuiet& quiet, DesktopOptions& options);

    ListTile* row(Row row) const { return _rows[row]; }
    ListTile* switchRow(Switch which) const { return _switches[which]; }
    // The silencing row; null until showQuietRow.
    ListTile* quietRow() const { return _quietRow; }
    // Adds the row for the break screen's hold (off, gentle, firm), below the others; a tap opens
    // the picker over the sheet. `options` must outlive the sheet.
    void showBreakScreenRow(DesktopOptions& options);
    ListTile* breakScreenRow() const { return _breakRow; }
    // Adds the rows of time away, shown only where the idle time can be told: the switch "Start
    // Focus When I'm Back" (of the current category) after the two that start sessions by
    // themselves, and "Away After" (off or minutes; a tap opens its picker) below the others.
    // Both must outlive the sheet.
    void showAwayRows(AwayWatcher& away, DesktopOptions& options);
    ListTile* whenBackRow() const { return _whenBackRow; }
    ListTile* awayRow() const { return _awayRow; }
    QLabel* heading() const { return _heading; }
    // The language shown on the language row: the chosen one, else the system's.
    QString languageInEffect() const;

signals:
    void languageRowTapped();

private:
    void refresh();
    void openDuration(Row row);
    void openThemePicker();
    void refreshQuietRow();
    void refreshBreakRow();
    void refreshAwayRows();

    AppearanceController& _appearance;
    SettingsProvider& _settings;
    TimerProvider& _timer;
    QString _systemLanguage;
    QLabel* _heading;
    QList<ListTile*> _rows;
    QList<ListTile*> _switches;
    ListTile* _quietRow = nullptr;
    ListTile* _breakRow = nullptr;
    ListTile* _whenBackRow = nullptr;
    ListTile* _awayRow = nullptr;
    AwayWatcher* _away = nullptr;
    FocusQuiet* _quiet = nullptr;
    DesktopOptions* _options = nullptr;
};

// A dialog's content for choosing a number: quick choices, a free-entry field and a Set button.
class DurationPicker final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 280;
    static constexpr int kPadding = 24;
    static constexpr int kChipGap = 8;
    static constexpr int kFieldGap = 20;
    static constexpr int kButtonGap = 8;

    DurationPicker(const QString& title, int current, DurationChoices choices,
                   const AppColors& colors, const S& strings, QWidget* parent = nullptr);

    // Opens the picker over the host; a choice is handed to onSelected and closes it.
    static CenteredDialog* open(QWidget* host, const QString& title, int current,
                                DurationChoices choices, const AppColors& colors, const S& strings,
                                std::function<void(int)> onSelected);

    const QList<PillChip*>& chips() const { return _chips; }
    QLineEdit* field() const { return _field; }
    FilledButton* setButton() const { return _set; }

signals:
    void chosen(int value);

private:
    void submitField();

    DurationChoices _choices;
    QList<PillChip*> _chips;
    QLineEdit* _field;
    FilledButton* _set;
};

// A dialog's content listing the eleven themes, each with its own accent as a dot; the current
// one carries a check mark.
class ThemePicker final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kListWidth = 280;
    static constexpr int kListHeight = 400;
    static constexpr int kDot = 24;

    ThemePicker(AppThemeType current, const AppColors& colors, const S& strings,
                QWidget* parent = nullptr);

    static CenteredDialog* open(QWidget* host, AppThemeType current, const AppColors& colors,
                                const S& strings, std::function<void(AppThemeType)> onSelected);

    const QList<ListTile*>& rows() const { return _rows; }

signals:
    void chosen(AppThemeType theme);

private:
    QList<ListTile*> _rows;
};

// A dialog's content listing the break screen's holds (off, gentle, firm); the current one
// carries a check mark.
class BreakScreenPicker final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kListWidth = 280;

    BreakScreenPicker(BreakHold current, const AppColors& colors, const S& strings,
                      QWidget* parent = nullptr);

    static CenteredDialog* open(QWidget* host, BreakHold current, const AppColors& colors,
                                const S& strings, std::function<void(BreakHold)> onSelected);

    const QList<ListTile*>& rows() const { return _rows; }
    // The name of a hold in the catalog's words.
    static QString nameOf(BreakHold hold, const S& strings);

signals:
    void chosen(BreakHold hold);

private:
    QList<ListTile*> _rows;
};

// A dialog's content listing the choices of "Away After": off, or a number of minutes; the
// current one carries a check mark.
class AwayAfterPicker final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kListWidth = 280;
    static const QList<int>& choices(); // minutes; 0 is off

    AwayAfterPicker(int current, const AppColors& colors, const S& strings,
                    QWidget* parent = nullptr);

    static CenteredDialog* open(QWidget* host, int current, const AppColors& colors,
                                const S& strings, std::function<void(int)> onSelected);

    const QList<ListTile*>& rows() const { return _rows; }
    static QString nameOf(int minutes, const S& strings);

signals:
    void chosen(int minutes);

private:
    QList<ListTile*> _rows;
};

// The title of a picker dialog, white.
QLabel* dialogTitle(const QString& text, const AppColors& colors);

} // namespace qb
