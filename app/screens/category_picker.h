#pragma once

#include "theme/app_theme.h"
#include "widgets/kit/view_support.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace qb {

class AppearanceController;
class BottomSheet;
class CenteredDialog;
class ElidedText;
class FlowLayout;
class IconButton;
class PillChip;
class SettingsProvider;
class TextButton;
class TimerProvider;

// The category sheet's content: the title with an add button, the long-press hint and one chip
// per category. A tap makes the category current (and gives the stopped timer its focus
// length); a long press (or Delete on a focused chip) asks before removing it, never the last
// one. Rebuilt whenever the settings store notifies, so it follows adds and removals while open.
class CategoryPickerSheet final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadding = kSheetPadding;
    static constexpr int kTitlePx = kSheetHeadingPx;
    static constexpr int kHintPx = 11;
    static constexpr int kChipGap = 12;
    static constexpr QRgb kRemoveColor = 0xFFFF5252; // the red of the remove action

    CategoryPickerSheet(AppearanceController& appearance, SettingsProvider& settings,
                        TimerProvider& timer, QWidget* parent = nullptr);

    static BottomSheet* open(QWidget* host, AppearanceController& appearance,
                             SettingsProvider& settings, TimerProvider& timer);

    QLabel* title() const { return _title; }
    QLabel* hint() const { return _hint; }
    IconButton* addButton() const { return _add; }
    const QList<PillChip*>& chips() const { return _chips; }

    // The dialogs, opened over the screen.
    CenteredDialog* showAddDialog();
    // Nothing opens with a single category left.
    CenteredDialog* showRemoveDialog(const QString& name);

signals:
    // A chip was tapped: the category is current now; the sheet closes.
    void categoryChosen();

private:
    void rebuild();
    void choose(const QString& name);

    AppearanceController& _appearance;
    SettingsProvider& _settings;
    TimerProvider& _timer;
    QLabel* _title;
    IconButton* _add;
    QLabel* _hint;
    QWidget* _chipBox;
    FlowLayout* _flow;
    QList<PillChip*> _chips;
};

// The add dialog's content: a field for the name, Cancel and Add.
class AddCategoryDialog final : public QWidget {
    Q_OBJECT
public:
    AddCategoryDialog(const AppColors& colors, const QString& title, const QString& hint,
                      const QString& cancel, const QString& add, QWidget* parent = nullptr);
    QLineEdit* field() const { return _field; }
    TextButton* cancelButton() const { return _cancel; }
    TextButton* addButton() const { return _addButton; }

signals:
    // Add or Enter, with the text as typed; the opener trims it.
    void submitted(const QString& text);
    void cancelled();

private:
    QLineEdit* _field;
    TextButton* _cancel;
    TextButton* _addButton;
};

// The removal question's content: the stored name as the title, the question, Cancel, Remove.
class RemoveCategoryDialog final : public QWidget {
    Q_OBJECT
public:
    RemoveCategoryDialog(const AppColors& colors, const QString& name, const QString& question,
                         const QString& cancel, const QString& remove, QWidget* parent = nullptr);
    ElidedText* title() const { return _title; }
    TextButton* cancelButton() const { return _cancel; }
    TextButton* removeButton() const { return _remove; }

signals:
    void confirmed();
    void cancelled();

private:
    ElidedText* _title;
    TextButton* _cancel;
    TextButton* _remove;
};

} // namespace qb
