#pragma once

#include "theme/app_theme.h"

#include <QList>
#include <QString>
#include <QWidget>

class QScrollArea;

namespace qb {

class CenteredDialog;
class FilledButton;
class ListTile;
class S;
class SettingsProvider;

// The first start's language question: the fifteen languages with the system's one selected,
// and a confirm button, the only way out (Enter confirms too). Confirming stores the language
// and marks the first launch done.
class FirstLaunchLanguagePicker final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr int kMaxHeight = 500;
    static constexpr qreal kShareOfTallWindow = 0.8;
    static constexpr int kPadding = 24;
    static constexpr QRgb kScrim = 0xDE000000; // black at 87 %

    FirstLaunchLanguagePicker(const AppColors& colors, const QString& preselected,
                              QWidget* parent = nullptr);

    static CenteredDialog* open(QWidget* host, const AppColors& colors, const QString& preselected,
                                SettingsProvider& settings);

    QString selected() const { return _selected; }
    void select(const QString& code);
    const QList<ListTile*>& rows() const { return _rows; }
    QScrollArea* list() const { return _scroll; }
    FilledButton* confirmButton() const { return _confirm; }

signals:
    void confirmed(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void restyleRows();

    AppColors _colors;
    QString _selected;
    QList<ListTile*> _rows;
    QScrollArea* _scroll;
    FilledButton* _confirm;
    bool _scrolledOnce = false;
};

// The settings' language dialog: the fifteen languages, the one in effect bold in the accent
// colour with a check mark; a tap switches the whole program and closes the dialog.
class LanguagePickerDialog final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kListWidth = 280;
    static constexpr int kListHeight = 400;

    LanguagePickerDialog(const AppColors& colors, const S& strings, const QString& inEffect,
                         QWidget* parent = nullptr);

    static CenteredDialog* open(QWidget* host, const AppColors& colors, const S& strings,
                                const QString& inEffect, SettingsProvider& settings);

    const QList<ListTile*>& rows() const { return _rows; }

signals:
    void chosen(const QString& code);

private:
    QList<ListTile*> _rows;
};

// The flag of a language as a row's leading element.
void setFlagLeading(ListTile* row, const QString& flag, int pixelSize);

} // namespace qb
