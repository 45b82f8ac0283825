#include "category_picker.h"

#include "l10n/l10n_helper.h"
#include "providers/appearance_controller.h"
#include "providers/settings_provider.h"
#include "providers/timer_provider.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/flow_layout.h"
#include "widgets/kit/icon_font.h"
#include "widgets/kit/modal_layer.h"
#include "widgets/kit/view_support.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace qb {

namespace {

constexpr int kDialogWidth = 320;
constexpr int kDialogPadding = 24;
constexpr int kDialogTitlePx = 20;

// Delete (or the menu key) on a focused chip asks for its removal, as a long press does.
class RemoveKey final : public QObject {
public:
    RemoveKey(PillChip* chip) : QObject(chip), _chip(chip) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Delete && key != Qt::Key_Menu)
            return false;
        emit _chip->longPressed();
        return true;
    }

private:
    PillChip* _chip;
};

QWidget* actionRow(std::initializer_list<QWidget*> buttons) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    for (QWidget* b : buttons)
        layout->addWidget(b);
    return row;
}

CenteredDialog* openDialog(QWidget* host, QWidget* content, const AppColors& colors) {
    auto* dialog = new CenteredDialog(host, content, colors.surface);
    dialog->setPanelWidth(kDialogWidth);
    dialog->open();
    return dialog;
}

} // namespace

CategoryPickerSheet::CategoryPickerSheet(AppearanceController& appearance,
                                         SettingsProvider& settings, TimerProvider& timer,
                                         QWidget* parent)
    : QWidget(parent), _appearance(appearance), _settings(settings), _timer(timer) {
    const AppColors& colors = _appearance.colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    _title = makeText(QString(), kTitlePx, rgba(colors.text), kSheetHeadingWeight);
    header->addWidget(_title, 1);
    _add = new IconButton(Icons::add, rgba(colors.accent), 24, this);
    _add->setCornerRadius(8);
    connect(_add, &IconButton::clicked, this, &CategoryPickerSheet::showAddDialog);
    header->addWidget(_add);
    column->addLayout(header);
    column->addSpacing(4);

    _hint = makeText(QString(), kHintPx, withAlpha(colors.text, 0.5));
    _hint->setWordWrap(true);
    column->addWidget(_hint);
    column->addSpacing(16);

    _chipBox = new QWidget(this);
    // A chip wider than the sheet is narrowed and elided, never the sheet widened.
    _chipBox->setMinimumWidth(1);
    _flow = new FlowLayout(_chipBox, kChipGap, kChipGap);
    _flow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_chipBox);
    column->addSpacing(8);
    moveFocusWithArrows(this);

    connect(&_settings, &SettingsProvider::changed, this, &CategoryPickerSheet::rebuild);
    connect(&_appearance, &AppearanceController::colorsChanged, this,
            &CategoryPickerSheet::rebuild);
    connect(&_appearance, &AppearanceController::languageChanged, this,
            &CategoryPickerSheet::rebuild);
    rebuild();
}

void CategoryPickerSheet::rebuild() {
    const S& s = _appearance.strings();
    const AppColors& colors = _appearance.colors();
    _title->setText(s.selectCategory());
    QPalette titlePalette = _title->palette();
    titlePalette.setColor(QPalette::WindowText, rgba(colors.text));
    _title->setPalette(titlePalette);
    _add->setColor(rgba(colors.accent));
    _add->setBackgroundColor(withAlpha(colors.accent, 0.15));
    _add->setAccessibleName(s.newCategory());
    _hint->setText(s.categoryLongPressHint());
    QPalette hintPalette = _hint->palette();
    hintPalette.setColor(QPalette::WindowText, withAlpha(colors.text, 0.5));
    _hint->setPalette(hintPalette);

    // Keep the keyboard on the same category across the rebuild.
    QString focusedName;
    for (PillChip* chip : std::as_const(_chips)) {
        if (chip->hasFocus())
            focusedName = chip->property("category").toString();
    }
    for (PillChip* chip : std::as_const(_chips)) {
        _flow->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    _chips.clear();

    const QStringList names = _settings.allCategories();
    const QString current = _settings.currentCategory();
    for (const QString& name : names) {
        auto* chip = new PillChip(oneLine(L10nHelper::categoryName(s, name)), colors,
                                  name == current, _chipBox);
        chip->setProperty("category", name);
        chip->setAccessibleName(L10nHelper::categoryName(s, name));
        chip->setCheckable(true);
        chip->setChecked(name == current);
        connect(chip, &PillChip::clicked, this, [this, name] { choose(name); });
        connect(chip, &PillChip::longPressed, this, [this, name] { showRemoveDialog(name); });
        chip->installEventFilter(new RemoveKey(chip));
        _flow->addWidget(chip);
        _chips.append(chip);
        if (name == focusedName)
            chip->setFocus();
    }
    if (ModalLayer* layer = ModalLayer::enclosing(this))
        layer->setBackground(colors.surface);
    updateGeometry();
}

void CategoryPickerSheet::choose(const QString& name) {
    _settings.setCategory(name);
    // The store now answers for the chosen category.
    _timer.setDuration(_settings.focusDuration());
    emit categoryChosen();
}

CenteredDialog* CategoryPickerSheet::showAddDialog() {
    QWidget* host = layerHost(this);
    if (!host)
        return nullptr;
    const S& s = _appearance.strings();
    const AppColors& colors = _appearance.colors();
    auto* content =
        new AddCategoryDialog(colors, s.newCategory(), s.categoryNameHint(), s.cancel(), s.add());
    CenteredDialog* dialog = openDialog(host, content, colors);
    SettingsProvider* settings = &_settings;
    connect(content, &AddCategoryDialog::cancelled, dialog, &CenteredDialog::dismiss);
    connect(content, &AddCategoryDialog::submitted, dialog,
            [dialog, settings](const QString& text) {
                dialog->dismiss();
                // Blank names and duplicates are the store's to ignore.
                const QString name = text.trimmed();
                if (!name.isEmpty())
                    settings->addCategory(name);
            });
    content->field()->setFocus();
    return dialog;
}

CenteredDialog* CategoryPickerSheet::showRemoveDialog(const QString& name) {
    if (_settings.allCategories().size() <= 1)
        return nullptr;
    QWidget* host = layerHost(this);
    if (!host)
        return nullptr;
    const S& s = _appearance.strings();
    const AppColors& colors = _appearance.colors();
    // The stored name, untranslated: it is the one being removed.
    auto* content =
        new RemoveCategoryDialog(colors, name, s.removeCategoryConfirm(), s.cancel(), s.remove());
    CenteredDialog* dialog = openDialog(host, content, colors);
    SettingsProvider* settings = &_settings;
    TimerProvider* timer = &_timer;
    connect(content, &RemoveCategoryDialog::cancelled, dialog, &CenteredDialog::dismiss);
    connect(content, &RemoveCategoryDialog::confirmed, dialog, [dialog, settings, timer, name] {
        dialog->dismiss();
        const bool wasCurrent = settings->currentCategory() == name;
        settings->removeCategory(name);
        // Removing the current category switches to another one, as a tap would: a timer that
        // waits unstarted takes that one's length; a paused or running session keeps its own.
        if (wasCurrent && !timer->isRunning() && timer->remainingSeconds() == timer->totalSeconds())
            timer->setDuration(settings->focusDuration());
    });
    content->cancelButton()->setFocus();
    return dialog;
}

BottomSheet* CategoryPickerSheet::open(QWidget* host, AppearanceController& appearance,
                                       SettingsProvider& settings, TimerProvider& timer) {
    auto* content = new CategoryPickerSheet(appearance, settings, timer);
    auto* sheet = new BottomSheet(host, content, appearance.colors().surface);
    sheet->setCornerRadius(BottomSheet::kDefaultRadius);
    connect(content, &CategoryPickerSheet::categoryChosen, sheet, &BottomSheet::dismiss);
    sheet->open();
    return sheet;
}

// --- the add dialog

AddCategoryDialog::AddCategoryDialog(const AppColors& colors, const QString& title,
                                     const QString& hint, const QString& cancel, const QString& add,
                                     QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kDialogPadding, kDialogPadding, kDialogPadding, 16);
    column->setSpacing(0);
    column->addWidget(new ElidedText(title, kDialogTitlePx, rgba(colors.text), QFont::Medium));
    column->addSpacing(16);
    _field = new QLineEdit(this);
    _field->setPlaceholderText(hint);
    _field->setAccessibleName(hint);
    styleUnderlinedField(_field, colors);
    column->addWidget(_field);
    column->addSpacing(20);
    _cancel = new TextButton(cancel, withAlpha(colors.text, 0.5), this);
    _addButton = new TextButton(add, rgba(colors.accent), this);
    column->addWidget(actionRow({_cancel, _addButton}));
    connect(_cancel, &TextButton::clicked, this, &AddCategoryDialog::cancelled);
    connect(_addButton, &TextButton::clicked, this, [this] { emit submitted(_field->text()); });
    connect(_field, &QLineEdit::returnPressed, this, [this] { emit submitted(_field->text()); });
    moveFocusWithArrows(this);
}

// --- the removal question

RemoveCategoryDialog::RemoveCategoryDialog(const AppColors& colors, const QString& name,
                                           const QString& question, const QString& cancel,
                                           const QString& remove, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kDialogPadding, kDialogPadding, kDialogPadding, 16);
    column->setSpacing(0);
    auto* title = new ElidedText(name, kDialogTitlePx, rgba(colors.text), QFont::Medium, this);
    column->addWidget(title);
    column->addSpacing(16);
    QLabel* text = makeText(question, 14, withAlpha(colors.text, 0.5));
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(20);
    _cancel = new TextButton(cancel, withAlpha(colors.text, 0.5), this);
    _remove = new TextButton(remove, rgba(CategoryPickerSheet::kRemoveColor), this);
    column->addWidget(actionRow({_cancel, _remove}));
    connect(_cancel, &TextButton::clicked, this, &RemoveCategoryDialog::cancelled);
    connect(_remove, &TextButton::clicked, this, &RemoveCategoryDialog::confirmed);
    _title = title;
    moveFocusWithArrows(this);
}

} // namespace qb
