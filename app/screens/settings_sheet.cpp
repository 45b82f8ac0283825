#include "settings_sheet.h"

#include "l10n/l10n_helper.h"
#include "l10n/language_names.h"
#include "providers/appearance_controller.h"
#include "providers/away_watcher.h"
#include "providers/desktop_options.h"
#include "providers/focus_quiet.h"
#include "providers/settings_provider.h"
#include "providers/timer_provider.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/flow_layout.h"
#include "widgets/kit/icon_font.h"
#include "widgets/kit/modal_layer.h"
#include "widgets/kit/scroll_list.h"
#include "widgets/kit/view_support.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qb {

namespace {

constexpr int kTitlePx = 20;
constexpr int kRowPx = 16;
constexpr int kSwitchPx = 36;
constexpr int kRowPadding = 12; // a row's default space above and below

// The accessible text of a row: what it is and what it is set to.
void describeRow(ListTile* row) {
    row->setAccessibleName(
        row->value().isEmpty() ? row->title() : row->title() + QStringLiteral(", ") + row->value());
}

// A row that turns something on or off shows a switch. It is drawn larger than a chevron, so
// the row keeps the height of the others (the script's line, at least the chevron's 24 px, with
// the padding) by less padding.
void showSwitch(ListTile* row, bool on, const AppColors& colors) {
    const int line = QFontMetrics(kitFont(kRowPx)).height();
    const int pad =
        std::max(0, (std::max(line, 24) + 2 * kRowPadding - std::max(line, kSwitchPx)) / 2);
    row->setContentPadding(QMargins(0, pad, 0, pad));
    row->setTrailingIcon(on ? Icons::toggleOn : Icons::toggleOff,
                         rgba(on ? colors.accent : colors.textDim), kSwitchPx, true);
}

// A scrolling list of a fixed size on the dialog's own colour.
QScrollArea* fixedList(QWidget* rows, int width, int height) {
    QScrollArea* scroll = makeScrollList(rows);
    scroll->setFixedSize(width, height);
    return scroll;
}

CenteredDialog* openDialog(QWidget* host, QWidget* content, const AppColors& colors, int width) {
    auto* dialog = new CenteredDialog(host, content, colors.surface);
    dialog->setPanelWidth(width);
    dialog->open();
    return dialog;
}

} // namespace

QLabel* dialogTitle(const QString& text, const AppColors& colors) {
    QLabel* title = makeText(oneLine(text), kTitlePx, rgba(colors.text), QFont::Medium);
    title->setTextFormat(Qt::PlainText);
    return title;
}

// --- the sheet

SettingsSheet::SettingsSheet(AppearanceController& appearance, SettingsProvider& settings,
                             TimerProvider& timer, QString systemLanguage, QWidget* parent)
    : QWidget(parent), _appearance(appearance), _settings(settings), _timer(timer),
      _systemLanguage(std::move(systemLanguage)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);
    const AppColors& colors = _appearance.colors();
    _heading = makeText(QString(), kHeadingPx, rgba(colors.text), kSheetHeadingWeight);
    column->addWidget(_heading);
    column->addSpacing(kHeadingGap);
    for (int i = 0; i < RowCount; ++i) {
        if (i == Theme) {
            for (int w = 0; w < SwitchCount; ++w) {
                auto* row = new ListTile(QString(), colors, this);
                row->setTitlePixelSize(kRowPx);
                // Read out as a button that is on or off.
                row->setCheckable(true);

                column->addWidget(row);
                _switches.append(row);
            }
        }
        auto* row = new ListTile(QString(), colors, this);
        row->setTitlePixelSize(kRowPx);
        row->setChevron(true);
        column->addWidget(row);
        _rows.append(row);
    }
    column->addSpacing(kBottomSpace);
    moveFocusWithArrows(this);

    for (Row r : {Focus, Break, LongBreak, Interval, DailyGoal})
        connect(_rows[r], &ListTile::clicked, this, [this, r] { openDuration(r); });
    // Toggled, not clicked: a screen reader's action toggles a checkable button without a click.
    connect(_switches[AutoStartBreaks], &ListTile::toggled, this,
            [this](bool on) { _settings.setAutoStartBreaks(on); });
    connect(_switches[AutoStartFocus], &ListTile::toggled, this,
            [this](bool on) { _settings.setAutoStartFocus(on); });
    connect(_rows[Theme], &ListTile::clicked, this, &SettingsSheet::openThemePicker);
    connect(_rows[Language], &ListTile::clicked, this, &SettingsSheet::languageRowTapped);

    connect(&_settings, &SettingsProvider::changed, this, &SettingsSheet::refresh);
    connect(&_appearance, &AppearanceController::colorsChanged, this, &SettingsSheet::refresh);
    connect(&_appearance, &AppearanceController::languageChanged, this, &SettingsSheet::refresh);
    refresh();
}

QString SettingsSheet::languageInEffect() const {
    return _settings.locale().isEmpty() ? _systemLanguage : _settings.locale();
}

void SettingsSheet::refresh() {
    const S& s = _appearance.strings();
    const AppColors& colors = _appearance.colors();
    _heading->setText(s.settings());
    QPalette palette = _heading->palette();
    palette.setColor(QPalette::WindowText, rgba(colors.text));
    _heading->setPalette(palette);

    const QString language = languageInEffect();
    const std::pair<QString, QString> texts[RowCount] = {
        {s.focusDuration(), s.nMin(_settings.focusDuration())},
        {s.breakDuration(), s.nMin(_settings.breakDuration())},
        {s.longBreakDuration(), s.nMin(_settings.longBreakDuration())},
        {s.longBreakInterval(), s.nSessions(_settings.longBreakInterval())},
        {s.dailyGoal(), s.nTimes(_settings.dailyGoal())},
        {s.theme(), L10nHelper::themeName(s, _settings.currentTheme())},
        {s.language(), languageFlag(language) + QLatin1Char(' ') + languageNativeName(language)},
    };
    for (int i = 0; i < RowCount; ++i) {
        _rows[i]->setColors(colors);
        _rows[i]->setTitle(texts[i].first);
        _rows[i]->setValue(texts[i].second);
        describeRow(_rows[i]);
    }
    const std::pair<QString, bool> switches[SwitchCount] = {
        {s.autoStartBreaks(), _settings.autoStartBreaks()},
        {s.autoStartFocus(), _settings.autoStartFocus()},
    };
    for (int w = 0; w < SwitchCount; ++w) {
        ListTile* row = _switches[w];
        const auto& [title, on] = switches[w];
        row->setColors(colors);
        row->setTitle(title);
        {
            // Showing the store's value is no choice of the user's.
            const QSignalBlocker quiet(row);
            row->setChecked(on);
        }
        showSwitch(row, on, colors);
        describeRow(row);
    }
    refreshQuietRow();
    refreshBreakRow();
    refreshAwayRows();
    if (ModalLayer* layer = ModalLayer::enclosing(this))
        layer->setBackground(colors.surface);
}

void SettingsSheet::showQuietRow(FocusQuiet& quiet, DesktopOptions& options) {
    if (_quietRow)
        return;
    _quiet = &quiet;
    _options = &options;
    auto* column = static_cast<QVBoxLayout*>(layout());
    _quietRow = new ListTile(QString(), _appearance.colors(), this);
    _quietRow->setTitlePixelSize(kRowPx);
    // A switch for screen readers: its state is read with its name.
    _quietRow->setCheckable(true);
    // Below the language row, before the bottom space.
    column->insertWidget(column->count() - 1, _quietRow);
    connect(_quietRow, &ListTile::clicked, this,
            [this] { _options->setSilenceWhileFocusing(!_options->silenceWhileFocusing()); });
    connect(&options, &DesktopOptions::changed, this, &SettingsSheet::refreshQuietRow);
    connect(&quiet, &FocusQuiet::availabilityChanged, this, &SettingsSheet::refreshQuietRow);
    refreshQuietRow();
    quiet.lookForWay();
}

void SettingsSheet::refreshQuietRow() {
    if (!_quietRow)
        return;
    const AppColors& colors = _appearance.colors();
    const bool on = _options->silenceWhileFocusing();
    _quietRow->setColors(colors);
    _quietRow->setTitle(_appearance.strings().silenceWhileFocusing());
    showSwitch(_quietRow, on, colors);
    _quietRow->setChecked(on);
    _quietRow->setAccessibleName(_quietRow->title());
    // A desktop that cannot be silenced has no such choice.
    _quietRow->setVisible(_quiet->available());
}

void SettingsSheet::showBreakScreenRow(DesktopOptions& options) {
    if (_breakRow)
        return;
    _options = &options;
    auto* column = static_cast<QVBoxLayout*>(layout());
    _breakRow = new ListTile(QString(), _appearance.colors(), this);
    _breakRow->setTitlePixelSize(kRowPx);
    _breakRow->setChevron(true);
    column->insertWidget(column->count() - 1, _breakRow);
    connect(_breakRow, &ListTile::clicked, this, [this] {
        QWidget* host = layerHost(this);
        if (!host)
            return;
        DesktopOptions* store = _options;
        BreakScreenPicker::open(host, store->breakScreen(), _appearance.colors(),
                                _appearance.strings(),
                                [store](BreakHold hold) { store->setBreakScreen(hold); });
    });
    connect(&options, &DesktopOptions::changed, this, &SettingsSheet::refreshBreakRow);
    refreshBreakRow();
}

void SettingsSheet::refreshBreakRow() {
    if (!_breakRow)
        return;
    const S& s = _appearance.strings();
    _breakRow->setColors(_appearance.colors());
    _breakRow->setTitle(s.breakScreen());
    _breakRow->setValue(BreakScreenPicker::nameOf(_options->breakScreen(), s));
    describeRow(_breakRow);
}

void SettingsSheet::showAwayRows(AwayWatcher& away, DesktopOptions& options) {
    if (_awayRow)
        return;
    _away = &away;
    _options = &options;
    auto* column = static_cast<QVBoxLayout*>(layout());
    _whenBackRow = new ListTile(QString(), _appearance.colors(), this);
    _whenBackRow->setTitlePixelSize(kRowPx);
    _whenBackRow->setCheckable(true);
    column->insertWidget(column->indexOf(_switches[AutoStartFocus]) + 1, _whenBackRow);
    connect(_whenBackRow, &ListTile::toggled, this,
            [this](bool on) { _settings.setStartFocusWhenBack(on); });
    _awayRow = new ListTile(QString(), _appearance.colors(), this);
    _awayRow->setTitlePixelSize(kRowPx);
    _awayRow->setChevron(true);
    column->insertWidget(column->count() - 1, _awayRow);
    connect(_awayRow, &ListTile::clicked, this, [this] {
        QWidget* host = layerHost(this);
        if (!host)
            return;
        DesktopOptions* store = _options;
        AwayAfterPicker::open(host, store->awayAfterMinutes(), _appearance.colors(),
                              _appearance.strings(),
                              [store](int minutes) { store->setAwayAfterMinutes(minutes); });
    });
    connect(&options, &DesktopOptions::changed, this, &SettingsSheet::refreshAwayRows);
    connect(&away, &AwayWatcher::availabilityChanged, this, &SettingsSheet::refreshAwayRows);
    refreshAwayRows();
}

void SettingsSheet::refreshAwayRows() {
    if (!_awayRow)
        return;
    const S& s = _appearance.strings();
    const AppColors& colors = _appearance.colors();
    const bool on = _settings.startFocusWhenBack();
    _whenBackRow->setColors(colors);
    _whenBackRow->setTitle(s.startFocusWhenBack());
    {
        const QSignalBlocker quiet(_whenBackRow);
        _whenBackRow->setChecked(on);
    }
    showSwitch(_whenBackRow, on, colors);
    describeRow(_whenBackRow);
    _awayRow->setColors(colors);
    _awayRow->setTitle(s.awayAfter());
    _awayRow->setValue(AwayAfterPicker::nameOf(_options->awayAfterMinutes(), s));
    describeRow(_awayRow);
    // Where nothing tells the idle time, there is no such choice.
    _whenBackRow->setVisible(_away->available());
    _awayRow->setVisible(_away->available());
}

void SettingsSheet::openDuration(Row row) {
    QWidget* host = layerHost(this);
    if (!host)
        return;
    const S& s = _appearance.strings();
    SettingsProvider* settings = &_settings;
    TimerProvider* timer = &_timer;
    QString title;
    int current = 0;
    DurationChoices choices;
    std::function<void(int)> apply;
    switch (row) {
    case Focus:
        title = s.focusDuration();
        current = settings->focusDuration();
        choices = DurationChoices::minutes();
        // Only the focus length reaches the timer at once; the others at the next start.
        apply = [settings, timer](int v) {
            settings->setFocusDuration(v);
            timer->setDuration(v);
        };
        break;
    case Break:
        title = s.breakDuration();
        current = settings->breakDuration();
        choices = DurationChoices::minutes();
        apply = [settings](int v) { settings->setBreakDuration(v); };
        break;
    case LongBreak:
        title = s.longBreakDuration();
        current = settings->longBreakDuration();
        choices = DurationChoices::numbers({10, 15, 20, 25, 30});
        apply = [settings](int v) { settings->setLongBreakDuration(v); };
        break;
    case Interval:
        title = s.longBreakInterval();
        current = settings->longBreakInterval();
        choices = DurationChoices::numbers({2, 3, 4, 5, 6}, 10);
        apply = [settings](int v) { settings->setLongBreakInterval(v); };
        break;
    case DailyGoal:
        title = s.dailyGoalTimes();
        current = settings->dailyGoal();
        choices = DurationChoices::numbers({2, 4, 6, 8, 10, 12}, 50);
        apply = [settings](int v) { settings->setDailyGoal(v); };
        break;
    default:
        return;
    }
    DurationPicker::open(host, title, current, std::move(choices), _appearance.colors(), s,
                         std::move(apply));
}

void SettingsSheet::openThemePicker() {
    QWidget* host = layerHost(this);
    if (!host)
        return;
    SettingsProvider* settings = &_settings;
    ThemePicker::open(host, _settings.currentTheme(), _appearance.colors(), _appearance.strings(),
                      [settings](AppThemeType theme) { settings->setTheme(theme); });
}

BottomSheet* SettingsSheet::open(QWidget* host, AppearanceController& appearance,
                                 SettingsProvider& settings, TimerProvider& timer,
                                 const QString& systemLanguage,
                                 std::function<void(const AppColors&)> languageRequested,
                                 FocusQuiet* quiet, DesktopOptions* options, AwayWatcher* away) {
    auto* content = new SettingsSheet(appearance, settings, timer, systemLanguage);
    if (options)
        content->showBreakScreenRow(*options);
    if (quiet && options)
        content->showQuietRow(*quiet, *options);
    if (away && options)
        content->showAwayRows(*away, *options);
    auto* sheet = new BottomSheet(host, content, appearance.colors().surface);
    sheet->setCornerRadius(BottomSheet::kDefaultRadius);
    sheet->setMaxHeightFraction(0.9);
    connect(content, &SettingsSheet::languageRowTapped, sheet,
            [sheet, &appearance, languageRequested] {
                const AppColors colors = appearance.colors();
                // The sheet goes first; the language dialog then opens over the screen.
                sheet->dismiss();
                if (languageRequested)
                    languageRequested(colors);
            });
    sheet->open();
    return sheet;
}

// --- the duration picker

DurationPicker::DurationPicker(const QString& title, int current, DurationChoices choices,
                               const AppColors& colors, const S& strings, QWidget* parent)
    : QWidget(parent), _choices(std::move(choices)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);
    column->addWidget(dialogTitle(title, colors));
    column->addSpacing(16);

    auto* chipBox = new QWidget(this);
    chipBox->setFixedWidth(kContentWidth);
    auto* flow = new FlowLayout(chipBox, kChipGap, kChipGap);
    flow->setContentsMargins(0, 0, 0, 0);
    const int highlighted = _choices.highlightedIndex(current);
    for (qsizetype i = 0; i < _choices.options.size(); ++i) {
        const int value = _choices.options[i];
        auto* chip =
            new PillChip(_choices.label(strings, value), colors, i == highlighted, chipBox);
        chip->setCornerRadius(20);
        chip->setPadding(16, 10);
        connect(chip, &PillChip::clicked, this, [this, value] { emit chosen(value); });
        flow->addWidget(chip);
        _chips.append(chip);
    }
    column->addWidget(chipBox);
    column->addSpacing(kFieldGap);

    _field = new QLineEdit(this);
    _field->setFixedWidth(kContentWidth);
    _field->setInputMethodHints(Qt::ImhDigitsOnly);
    _field->setPlaceholderText(_choices.hint(strings));
    _field->setAccessibleName(_choices.hint(strings));
    styleFilledField(_field, colors);
    connect(_field, &QLineEdit::returnPressed, this, &DurationPicker::submitField);
    column->addWidget(_field);
    column->addSpacing(kButtonGap);

    _set = new FilledButton(strings.set(), colors, this);
    _set->setFixedWidth(kContentWidth);
    _set->setCornerRadius(12);
    connect(_set, &FilledButton::clicked, this, &DurationPicker::submitField);
    column->addWidget(_set);
    moveFocusWithArrows(this);
}

void DurationPicker::submitField() {
    // Not a whole number above 0: nothing happens and the dialog stays.
    if (const std::optional<int> value = parseCustomValue(_field->text(), _choices.maxValue))
        emit chosen(*value);
}

CenteredDialog* DurationPicker::open(QWidget* host, const QString& title, int current,
                                     DurationChoices choices, const AppColors& colors,
                                     const S& strings, std::function<void(int)> onSelected) {
    auto* content = new DurationPicker(title, current, std::move(choices), colors, strings);
    CenteredDialog* dialog = openDialog(host, content, colors, kContentWidth + 2 * kPadding);
    connect(content, &DurationPicker::chosen, dialog, [dialog, onSelected](int value) {
        dialog->dismiss();
        onSelected(value);
    });
    return dialog;
}

// --- the break screen's picker

BreakScreenPicker::BreakScreenPicker(BreakHold current, const AppColors& colors, const S& strings,
                                     QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addWidget(dialogTitle(strings.breakScreen(), colors));
    column->addSpacing(16);
    for (const BreakHold hold : {BreakHold::Off, BreakHold::Gentle, BreakHold::Firm}) {
        auto* row = new ListTile(nameOf(hold, strings), colors, this);
        row->setContentPadding(QMargins(12, 12, 12, 12));
        row->setCornerRadius(12);
        row->setFixedWidth(kListWidth);
        if (hold == current) {
            row->setTrailingIcon(Icons::check, rgba(colors.accent));
            // Read out as "checked" by screen readers.
            row->setCheckable(true);
            row->setChecked(true);
        }
        connect(row, &ListTile::clicked, this, [this, hold] { emit chosen(hold); });
        column->addWidget(row);
        _rows.append(row);
    }
    moveFocusWithArrows(this);
}

QString BreakScreenPicker::nameOf(BreakHold hold, const S& strings) {
    switch (hold) {
    case BreakHold::Gentle:
        return strings.breakScreenGentle();
    case BreakHold::Firm:
        return strings.breakScreenFirm();
    case BreakHold::Off:
        break;
    }
    return strings.breakScreenOff();
}

CenteredDialog* BreakScreenPicker::open(QWidget* host, BreakHold current, const AppColors& colors,
                                        const S& strings,
                                        std::function<void(BreakHold)> onSelected) {
    auto* content = new BreakScreenPicker(current, colors, strings);
    CenteredDialog* dialog = openDialog(host, content, colors, kListWidth + 48);
    connect(content, &BreakScreenPicker::chosen, dialog, [dialog, onSelected](BreakHold hold) {
        dialog->dismiss();
        onSelected(hold);
    });
    for (ListTile* row : content->rows()) {
        if (row->isChecked())
            row->setFocus();
    }
    return dialog;
}

// --- the away picker

const QList<int>& AwayAfterPicker::choices() {
    static const QList<int> minutes{0, 2, 5, 10, 15, 30};
    return minutes;
}

AwayAfterPicker::AwayAfterPicker(int current, const AppColors& colors, const S& strings,
                                 QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addWidget(dialogTitle(strings.awayAfter(), colors));
    column->addSpacing(16);
    for (const int minutes : choices()) {
        auto* row = new ListTile(nameOf(minutes, strings), colors, this);
        row->setContentPadding(QMargins(12, 12, 12, 12));
        row->setCornerRadius(12);
        row->setFixedWidth(kListWidth);
        if (minutes == current) {
            row->setTrailingIcon(Icons::check, rgba(colors.accent));
            row->setCheckable(true);
            row->setChecked(true);
        }
        connect(row, &ListTile::clicked, this, [this, minutes] { emit chosen(minutes); });
        column->addWidget(row);
        _rows.append(row);
    }
    moveFocusWithArrows(this);
}

QString AwayAfterPicker::nameOf(int minutes, const S& strings) {
    return minutes <= 0 ? strings.awayOff() : strings.nMin(minutes);
}

CenteredDialog* AwayAfterPicker::open(QWidget* host, int current, const AppColors& colors,
                                      const S& strings, std::function<void(int)> onSelected) {
    auto* content = new AwayAfterPicker(current, colors, strings);
    CenteredDialog* dialog = openDialog(host, content, colors, kListWidth + 48);
    connect(content, &AwayAfterPicker::chosen, dialog, [dialog, onSelected](int minutes) {
        dialog->dismiss();
        onSelected(minutes);
    });
    for (ListTile* row : content->rows()) {
        if (row->isChecked())
            row->setFocus();
    }
    return dialog;
}

// --- the theme picker

ThemePicker::ThemePicker(AppThemeType current, const AppColors& colors, const S& strings,
                         QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addWidget(dialogTitle(strings.chooseTheme(), colors));
    column->addSpacing(16);

    auto* rows = new QWidget;
    auto* list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (const AppThemeType theme : kAllThemes) {
        auto* row = new ListTile(L10nHelper::themeName(strings, theme), colors, rows);
        const QColor dot = rgba(AppTheme::colorsFor(theme).accent);
        row->setLeading(QSizeF(kDot, kDot), [dot](QPainter& p, const QRectF& box) {
            p.setPen(Qt::NoPen);
            p.setBrush(dot);
            p.drawEllipse(box);
        });
        row->setContentPadding(QMargins(12, 12, 12, 12));
        row->setCornerRadius(12);
        if (theme == current) {
            row->setTrailingIcon(Icons::check, rgba(colors.accent));
            // Read out as "checked" by screen readers.
            row->setCheckable(true);
            row->setChecked(true);
        }
        connect(row, &ListTile::clicked, this, [this, theme] { emit chosen(theme); });
        list->addWidget(row);
        _rows.append(row);
    }
    list->addStretch(1);
    column->addWidget(fixedList(rows, kListWidth, kListHeight));
    moveFocusWithArrows(this);
}

CenteredDialog* ThemePicker::open(QWidget* host, AppThemeType current, const AppColors& colors,
                                  const S& strings, std::function<void(AppThemeType)> onSelected) {
    auto* content = new ThemePicker(current, colors, strings);
    CenteredDialog* dialog = openDialog(host, content, colors, kListWidth + 48);
    connect(content, &ThemePicker::chosen, dialog, [dialog, onSelected](AppThemeType theme) {
        dialog->dismiss();
        onSelected(theme);
    });
    // The keyboard starts on the current theme, which scrolls into view: the last ones are
    // below the list's fold.
    for (ListTile* row : content->rows()) {
        if (row->isChecked())
            row->setFocus();
    }
    return dialog;
}

} // namespace qb
