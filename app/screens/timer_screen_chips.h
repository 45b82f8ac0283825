#pragma once

#include "theme/app_theme.h"
#include "widgets/kit/controls.h"

#include <QString>
#include <QWidget>

namespace qb {

// The streak chip of the timer screen: a fire, the streak as a number and the "day streak"
// text, on a pill of the surface colour. Clickable.
class StreakChip final : public KitButton {
    Q_OBJECT
public:
    static constexpr int kPadX = 14;
    static constexpr int kPadY = 6;
    static constexpr int kEmojiPx = 16;
    static constexpr int kNumberPx = 16;
    static constexpr int kLabelPx = 11;

    explicit StreakChip(QWidget* parent = nullptr);

    void setStreak(qint64 days);
    void setLabel(const QString& label);
    void setColors(const AppColors& colors);

    qint64 streak() const { return _streak; }
    QString label() const { return _label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    qint64 _streak = 0;
    QString _label;
    AppColors _colors{};
};

// The current category, in capitals and in the accent colour. While it is interactive it ends
// with a drop-down arrow and a click opens the category choice; otherwise it only shows.
class CategoryChip final : public KitButton {
    Q_OBJECT
public:
    static constexpr int kPadX = 14;
    static constexpr int kPadY = 6;
    static constexpr int kTextPx = 14;
    static constexpr int kArrowPx = 20;
    // A longer name ends in an ellipsis, so the chip never crowds the corner buttons.
    static constexpr int kMaxTextWidth = 240;

    explicit CategoryChip(QWidget* parent = nullptr);

    // The name as shown (already translated); drawn in capitals.
    void setName(const QString& name);
    void setInteractive(bool interactive);
    void setColors(const AppColors& colors);

    QString name() const { return _name; }
    // The name in capitals on one line, elided at kMaxTextWidth.
    QString shownText() const;
    bool isInteractive() const { return _interactive; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString _name;
    bool _interactive = true;
    AppColors _colors{};
};

// Shown instead of the sound control during a break: a coffee cup and "BREAK TIME".
class BreakChip final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadX = 20;
    static constexpr int kPadY = 12;
    static constexpr int kIconPx = 20;
    static constexpr int kTextPx = 14;

    BreakChip(const QString& text, const AppColors& colors, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setColors(const AppColors& colors);
    QString text() const { return _text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString _text;
    AppColors _colors;
};

} // namespace qb
