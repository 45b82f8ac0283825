#include "language_dialogs.h"

#include "l10n/app_localizations.h"
#include "l10n/language_names.h"
#include "picker_rules.h"
#include "providers/settings_provider.h"
#include "settings_sheet.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/icon_font.h"
#include "widgets/kit/modal_layer.h"
#include "widgets/kit/scroll_list.h"
#include "widgets/kit/view_support.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qb {

namespace {

constexpr int kFlagPx = 22;
// Between the flag and the names on the first start's rows.
constexpr int kFirstLaunchFlagGap = 12;

bool isEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat();
}

} // namespace

void setFlagLeading(ListTile* row, const QString& flag, int pixelSize) {
    // As wide as the flag itself, so the row's gap is the space between flag and names.
    const int width = textAdvance(kitFont(pixelSize), flag);
    row->setLeading(QSizeF(width, pixelSize + 8),
                    [flag, pixelSize](QPainter& p, const QRectF& box) {
                        p.setFont(kitFont(pixelSize));
                        p.setPen(Qt::white);
                        p.drawText(box, Qt::AlignCenter, flag);
                    });
}

// --- first launch

FirstLaunchLanguagePicker::FirstLaunchLanguagePicker(const AppColors& colors,
                                                     const QString& preselected, QWidget* parent)
    : QWidget(parent), _colors(colors), _selected(preselected) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);
    column->addSpacing(12);
    // Fixed texts: the language is not chosen yet.
    QLabel* title = makeText(QStringLiteral("Quibora"), 22, rgba(colors.text), QFont::Bold);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addSpacing(4);
    QLabel* subtitle = makeText(QStringLiteral("Choose Your Language"), 14, rgba(colors.textDim));
    subtitle->setAlignment(Qt::AlignHCenter);
    column->addWidget(subtitle);
    column->addSpacing(16);

    auto* rows = new QWidget;
    auto* list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(4);
    for (const QString& code : supportedLanguageCodes()) {
        auto* row = new ListTile(languageNativeName(code), colors, rows);
        row->setProperty("language", code);
        setFlagLeading(row, languageFlag(code), kFlagPx);
        row->setLeadingGap(kFirstLaunchFlagGap);
        row->setTitlePixelSize(15);
        row->setSubtitle(languageEnglishName(code));
        row->setSubtitlePixelSize(11);
        row->setContentPadding(QMargins(16, 12, 16, 12));
        row->setCornerRadius(12);
        row->setCheckable(true);
        row->setAccessibleDescription(languageEnglishName(code));
        connect(row, &ListTile::clicked, this, [this, code] { select(code); });
        row->installEventFilter(this);
        list->addWidget(row);
        _rows.append(row);
    }
    list->addStretch(1);
    _scroll = makeScrollList(rows);
    column->addWidget(_scroll, 1);
    column->addSpacing(16);

    _confirm = new FilledButton(QStringLiteral("✓"), colors, this);
    _confirm->setFont(20, QFont::Bold);
    _confirm->setVerticalPadding(14);
    _confirm->setCornerRadius(16);
    connect(_confirm, &FilledButton::clicked, this, [this] { emit confirmed(_selected); });
    column->addWidget(_confirm);
    moveFocusWithArrows(this);
    restyleRows();
}

void FirstLaunchLanguagePicker::select(const QString& code) {
    _selected = code;
    restyleRows();
}

void FirstLaunchLanguagePicker::restyleRows() {
    const QColor accent = rgba(_colors.accent);
    for (ListTile* row : std::as_const(_rows)) {
        const bool selected = row->property("language").toString() == _selected;
        row->setChecked(selected);
        row->setTitleStyle(selected ? accent : rgba(_colors.text), QFont::DemiBold);
        if (selected) {
            row->setDecoration(withAlpha(_colors.accent, 0.2), accent, 1.5);
            row->setTrailingIcon(Icons::checkCircle, accent, 20);
        } else {
            row->setDecoration({});
            row->setTrailingIcon(0, {});
        }
    }
    _confirm->setAccessibleName(QStringLiteral("✓ ") + languageNativeName(_selected));
}

bool FirstLaunchLanguagePicker::eventFilter(QObject* watched, QEvent* event) {
    // Enter answers the question, as a dialog's default button does, with the language under
    // the keyboard's focus; Space only selects a row.
    auto* row = qobject_cast<ListTile*>(watched);
    if (row && _rows.contains(row) && isEnter(event)) {
        select(row->property("language").toString());
        emit confirmed(_selected);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FirstLaunchLanguagePicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_scrolledOnce)
        return;
    _scrolledOnce = true;
    // Near the top: 60 pixels for every row before the selected one.
    _scroll->widget()->adjustSize();
    _scroll->verticalScrollBar()->setValue(firstLaunchScrollOffset(_selected));
}

CenteredDialog* FirstLaunchLanguagePicker::open(QWidget* host, const AppColors& colors,
                                                const QString& preselected,
                                                SettingsProvider& settings) {
    auto* content = new FirstLaunchLanguagePicker(colors, preselected);
    auto* dialog = new CenteredDialog(host, content, colors.surface);
    dialog->setPanelWidth(kWidth);
    // In a desktop-tall window the list shows more than three rows of the taller scripts.
    dialog->setMaxPanelHeight(kMaxHeight, kShareOfTallWindow);
    dialog->setCornerRadius(24);
    dialog->setDismissible(false);
    dialog->setScrimColor(QColor::fromRgba(kScrim));
    SettingsProvider* store = &settings;
    connect(content, &FirstLaunchLanguagePicker::confirmed, dialog,
            [dialog, store](const QString& code) {
                store->setLocale(code);
                store->markFirstLaunchDone();
                dialog->dismiss();
            });
    dialog->open();
    // The keyboard starts on the selected language.
    for (ListTile* row : content->rows()) {
        if (row->isChecked())
            row->setFocus();
    }
    return dialog;
}

// --- from the settings

LanguagePickerDialog::LanguagePickerDialog(const AppColors& colors, const S& strings,
                                           const QString& inEffect, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addWidget(dialogTitle(strings.chooseLanguage(), colors));
    column->addSpacing(16);
    auto* rows = new QWidget;
    auto* list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    const QColor accent = rgba(colors.accent);
    for (const QString& code : supportedLanguageCodes()) {
        auto* row = new ListTile(languageNativeName(code), colors, rows);
        row->setProperty("language", code);
        setFlagLeading(row, languageFlag(code), kFlagPx);
        row->setSubtitle(languageEnglishName(code));
        row->setSubtitlePixelSize(11);
        row->setContentPadding(QMargins(12, 8, 12, 8));
        row->setCornerRadius(12);
        row->setAccessibleDescription(languageEnglishName(code));
        if (code == inEffect) {
            row->setTitleStyle(accent, QFont::Bold);
            row->setTrailingIcon(Icons::check, accent);
            row->setCheckable(true);
            row->setChecked(true);
        }
        connect(row, &ListTile::clicked, this, [this, code] { emit chosen(code); });
        list->addWidget(row);
        _rows.append(row);
    }
    list->addStretch(1);
    QScrollArea* scroll = makeScrollList(rows);
    scroll->setFixedSize(kListWidth, kListHeight);
    column->addWidget(scroll);
    moveFocusWithArrows(this);
}

CenteredDialog* LanguagePickerDialog::open(QWidget* host, const AppColors& colors, const S& strings,
                                           const QString& inEffect, SettingsProvider& settings) {
    auto* content = new LanguagePickerDialog(colors, strings, inEffect);
    auto* dialog = new CenteredDialog(host, content, colors.surface);
    dialog->setPanelWidth(kListWidth + 48);
    SettingsProvider* store = &settings;
    connect(content, &LanguagePickerDialog::chosen, dialog, [dialog, store](const QString& code) {
        dialog->dismiss();
        store->setLocale(code);
    });
    dialog->open();
    for (ListTile* row : content->rows()) {
        if (row->isChecked())
            row->setFocus();
    }
    return dialog;
}

} // namespace qb
