// Renders the settings sheet, its pickers, the category sheet with its dialogs and both language
// dialogs into PNG files (the sheet with its break-screen row and picker, its row for
// silencing the desktop and the switch for starting focus when back, on in odd themes, and the
// "Away After" row and picker):
// every theme in English, and German, Arabic, Japanese and Hindi in one
// theme. Usage: settings_gallery <output folder> [width height]

#include "l10n/language_fonts.h"
#include "platform/clock.h"
#include "platform/do_not_disturb.h"
#include "platform/idle_monitor.h"
#include "platform/keep_awake.h"
#include "platform/logger.h"
#include "providers/appearance_controller.h"
#include "providers/away_watcher.h"
#include "providers/desktop_options.h"
#include "providers/focus_quiet.h"
#include "providers/preference_store.h"
#include "providers/settings_provider.h"
#include "providers/timer_provider.h"
#include "screens/category_picker.h"
#include "screens/language_dialogs.h"
#include "screens/settings_sheet.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/icon_font.h"
#include "widgets/kit/modal_layer.h"

#include "gallery_support.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr const char* kThemeNames[] = {"midnight", "ocean",  "forest",    "sunset",
                                       "lavender", "rose",   "coffee",    "arctic",
                                       "neon",     "cherry", "blackWhite"};

enum class View {
    Settings,
    FocusPicker,
    IntervalPicker,
    ThemePicker,
    BreakScreenPicker,
    AwayPicker,
    Categories,
    AddCategory,
    RemoveCategory,
    Language,
    FirstLaunch,
};

constexpr std::pair<View, const char*> kViews[] = {
    {View::Settings, "settings"},
    {View::FocusPicker, "focus_picker"},
    {View::IntervalPicker, "interval_picker"},
    {View::ThemePicker, "theme_picker"},
    {View::BreakScreenPicker, "break_screen_picker"},
    {View::AwayPicker, "away_picker"},
    {View::Categories, "categories"},
    {View::AddCategory, "add_category"},
    {View::RemoveCategory, "remove_category"},
    {View::Language, "language"},
    {View::FirstLaunch, "first_launch"},
};

using gallery::wait;

// A desktop that can be silenced, so the sheet shows its silencing row.
class GalleryQuiet final : public qb::DoNotDisturb {
public:
    void start() override { emit ready(); }
    bool available() const override { return true; }
    void silence() override {}
    void restore() override {}
    void restoreNow() override {}
    void restoreLeftOver() override {}
};

// A desktop that tells the idle time, so the sheet shows its rows of time away.
class GalleryIdle final : public qb::IdleMonitor {
public:
    void start() override { emit ready(); }
    bool available() const override { return true; }
    void query() override {}
};

// Stands in for the timer screen: the palette's background.
class Backdrop final : public QWidget {
public:
    explicit Backdrop(qb::AppearanceController& appearance) : _appearance(appearance) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor::fromRgba(_appearance.colors().background));
    }

private:
    qb::AppearanceController& _appearance;
};

QImage render(View view, int theme, const QString& language, QSize size, const QFont& baseFont) {
    QTemporaryDir dir;
    qb::RecordingLogger log;
    qb::FakeClock clock(1'741'341'600'000);
    qb::NullKeepAwake keepAwake;
    qb::PreferenceStore prefs(dir.filePath(QStringLiteral("preferences.json")), log);
    prefs.setInt(QStringLiteral("Study_theme"), theme);
    prefs.setString(QStringLiteral("locale"), language);
    // One switch on and one off, to see both.
    prefs.setBool(QStringLiteral("Study_autoStartBreaks"), true);
    qb::SettingsProvider settings(prefs, [] { return QStringLiteral("en"); });
    qb::TimerProvider timer(prefs, clock, keepAwake);
    qb::DesktopOptions options(prefs);
    GalleryQuiet quietService;
    qb::FocusQuiet quiet(timer, options, prefs, quietService);
    quiet.start();
    // Switched on in every other theme, to show both states.
    options.setSilenceWhileFocusing(theme % 2 == 1);
    settings.setStartFocusWhenBack(theme % 2 == 1);
    GalleryIdle idle;
    qb::AwayWatcher away(timer, settings, options, idle, clock);
    away.start();
    wait(20);
    // A user's category, one with a very long name, and one with a line break.
    settings.addCategory(QStringLiteral("Yoga"));
    settings.addCategory(QStringLiteral("A category whose name goes on and on ") +
                         QString(240, u'x'));
    settings.addCategory(QStringLiteral("Two\nlines"));
    qb::AppearanceController appearance(settings);
    wait(20);
    QApplication::setLayoutDirection(appearance.layoutDirection());
    QApplication::setFont(qb::fontForLanguage(baseFont, appearance.languageCode()));

    Backdrop host(appearance);
    host.resize(size);
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.show();
    const qb::AppColors colors = appearance.colors();
    const qb::S& s = appearance.strings();
    switch (view) {
    case View::Settings:
    case View::FocusPicker:
    case View::IntervalPicker:
    case View::ThemePicker:
    case View::BreakScreenPicker:
    case View::AwayPicker: {
        qb::SettingsSheet::open(&host, appearance, settings, timer, QStringLiteral("en"), {},
                                &quiet, &options, &away);
        wait(350);
        auto* sheet = qobject_cast<qb::SettingsSheet*>(qb::ModalLayer::topmost(&host)->content());
        const qb::SettingsSheet::Row rows[] = {qb::SettingsSheet::Focus, qb::SettingsSheet::Focus,
                                               qb::SettingsSheet::Interval,
                                               qb::SettingsSheet::Theme};
        if (view == View::BreakScreenPicker)
            sheet->breakScreenRow()->click();
        else if (view == View::AwayPicker)
            sheet->awayRow()->click();
        else if (view != View::Settings)
            sheet->row(rows[int(view)])->click();
        break;
    }
    case View::Categories:
    case View::AddCategory:
    case View::RemoveCategory: {
        qb::CategoryPickerSheet::open(&host, appearance, settings, timer);
        wait(350);
        auto* sheet =
            qobject_cast<qb::CategoryPickerSheet*>(qb::ModalLayer::topmost(&host)->content());
        if (view == View::AddCategory)
            sheet->showAddDialog();
        if (view == View::RemoveCategory)
            sheet->showRemoveDialog(QStringLiteral("Study"));
        break;
    }
    case View::Language:
        qb::LanguagePickerDialog::open(&host, colors, s, language, settings);
        break;
    case View::FirstLaunch:
        qb::FirstLaunchLanguagePicker::open(&host, colors, language, settings);
        break;
    }
    wait(450);
    return gallery::picture(host);
}

} // namespace

int main(int argc, char** argv) {
    gallery::useOffscreenByDefault();
    QApplication application(argc, argv);
    int exitCode = 0;
    const std::optional<gallery::Output> output = gallery::outputFromArguments(
        "settings_gallery <output folder> [width height]", argc, argv, exitCode);
    if (!output)
        return exitCode;
    const QDir& out = output->dir;
    const QSize size = output->size;
    qb::IconFont::load(QCoreApplication::applicationDirPath() +
                       QStringLiteral("/../bin/data/assets"));
    const QFont baseFont = QApplication::font();

    int written = 0;
    const auto save = [&](View view, const char* viewName, int theme, const QString& language) {
        const QString path = out.filePath(
            QStringLiteral("%1_%2_%3.png")
                .arg(language, QLatin1String(kThemeNames[theme]), QLatin1String(viewName)));
        if (!render(view, theme, language, size, baseFont).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return;
        }
        ++written;
    };
    for (const auto& [view, name] : kViews) {
        for (int t = 0; t < int(std::size(kThemeNames)); ++t)
            save(view, name, t, QStringLiteral("en"));
        for (const char* language : {"de", "ar", "ja", "hi"})
            save(view, name, 0, QString::fromLatin1(language));
    }
    std::printf("%d images written to %s\n", written, qPrintable(out.absolutePath()));
    return written > 0 ? 0 : 1;
}
