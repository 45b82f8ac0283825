#pragma once

// The statistics sheet's parts: cards, the week chart and the category breakdown, and the
// geometry they share. Internal to the sheet; tests and tools include this to look inside.

#include "l10n/app_localizations.h"
#include "providers/history_provider.h"
#include "theme/app_theme.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QWidget>

class QPainter;
class QVBoxLayout;

namespace qb::stats {

// The week chart.
inline constexpr int kChartHeight = 140;
inline constexpr double kBarWidth = 30;
inline constexpr double kBarMinHeight = 4;
inline constexpr double kBarRange = 80;
inline constexpr double kBarRadius = 4;

// Each day's share of the busiest day of the week (which counts as at least 1 session).
QList<double> barFractions(const QList<qint64>& sessions);
// 4 for an empty day, 84 for the busiest.
double barHeight(double fraction);
// The day's short weekday name, or empty when the text is not a day key.
QString dayName(const S& s, const QString& dayKey);

// The symbol of a category: built-in names in any case get their own, others a generic one.
char32_t categoryIcon(const QString& category);
// Largest count first; equal counts keep their order of first appearance.
CategoryCounts sortedByCount(CategoryCounts counts);
// How far a category's bar is filled next to the largest count, 0 to 1.
double breakdownFill(qint64 count, qint64 top);

// Text colours: the views write in white and in white at half opacity.
inline constexpr QRgb kWhite = 0xFFFFFFFF;
inline constexpr QRgb kDimmed = 0x80FFFFFF;

// A colour at a share of its own opacity.
QColor withOpacity(QRgb c, qreal opacity);
// The height of a line of text in the font, rounded up to whole pixels.
qreal lineHeight(const QFont& font);

// Draws `text` into `box` in one line, elided at the end, aligned as asked.
void drawLine(QPainter& p, const QRectF& box, const QString& text, const QFont& font,
              const QColor& color, Qt::Alignment align);

// One figure: a label, the value large and bold, a dimmed sub-label. The highlighted card has the
// accent at 20 % behind it, a thin accent border and the value in the accent colour.
class StatCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadding = 14;
    static constexpr qreal kRadius = 16;
    static constexpr int kLabelPx = 12;
    static constexpr int kValuePx = 24;
    static constexpr int kSubLabelPx = 11;
    static constexpr qreal kBorderWidth = 1;

    explicit StatCard(QWidget* parent = nullptr);

    void setTexts(const QString& label, const QString& value, const QString& subLabel);
    void setColors(const AppColors& colors);
    void setHighlighted(bool highlighted);

    QString label() const { return _label; }
    QString value() const { return _value; }
    QString subLabel() const { return _subLabel; }
    bool isHighlighted() const { return _highlighted; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateAccessibleText();

    QString _label;
    QString _value;
    QString _subLabel;
    AppColors _colors{};
    bool _highlighted = false;
};

// One day of the week chart, as tall as the chart: the session count (when above 0), the bar and
// the weekday letter, standing on the chart's bottom. Focusable; its tooltip tells the date,
// sessions and focus time.
class DayBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCountPx = 11;
    static constexpr int kLabelPx = 12;
    static constexpr int kCountGap = 4; // between the count and the bar
    static constexpr int kLabelGap = 8; // between the bar and the label
    static constexpr int kTooltipDelayMs = 400;

    explicit DayBar(QWidget* parent = nullptr);

    void setDay(const QString& label, qint64 sessions, double fraction, bool isToday);
    void setColors(const AppColors& colors);

    QString label() const { return _label; }
    qint64 sessions() const { return _sessions; }
    double fraction() const { return _fraction; }
    bool isToday() const { return _isToday; }
    // Where the bar is drawn, in the widget's coordinates.
    QRectF barRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    qreal labelLineHeight() const;

    QString _label;
    qint64 _sessions = 0;
    double _fraction = 0;
    bool _isToday = false;
    AppColors _colors{};
    QTimer _tooltipLater;
};

// The last seven days, oldest on the left (on the right in a right-to-left language), spaced
// evenly.
class WeekChart final : public QWidget {
    Q_OBJECT
public:
    explicit WeekChart(QWidget* parent = nullptr);

    // Seven days, oldest first; the last one is today. `languageCode` names dates and weekdays in
    // the tooltips and for screen readers.
    void setWeek(const QList<HistoryEntry>& days, const S& s, const QString& languageCode);
    void setColors(const AppColors& colors);

    const QList<DayBar*>& bars() const { return _bars; }
    // The x of each column's centre for a chart width, left to right.
    static QList<double> columnCentres(double width);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeBars();

    QList<DayBar*> _bars;
};

// One category of the breakdown: its symbol on a tinted square, the name and count, and a thin
// bar filled in proportion to the largest count.
class CategoryRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSquare = 36;
    static constexpr int kIconPx = 20;
    static constexpr qreal kSquareRadius = 10;
    static constexpr int kGap = 12;
    static constexpr int kNamePx = 14;
    static constexpr int kBarHeight = 6;
    static constexpr int kHeight = 44;

    explicit CategoryRow(QWidget* parent = nullptr);

    void setCategory(const QString& id, const QString& name, qint64 count, double fill);
    // Shown in place of the count (time and share in the longer ranges); empty for the count.
    void setValueText(const QString& text);
    void setColors(const AppColors& colors);

    QString id() const { return _id; }
    QString valueText() const {
        return _valueText.isEmpty() ? QString::number(_count) : _valueText;
    }
    QString name() const { return _name; }
    qint64 count() const { return _count; }
    double fill() const { return _fill; }
    char32_t icon() const { return categoryIcon(_id); }
    // The square, the track and the filled part of the bar, in the widget's coordinates.
    QRectF squareRect() const;
    QRectF trackRect() const;
    QRectF fillRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _id;
    QString _name;
    qint64 _count = 0;
    double _fill = 0;
    QString _valueText;
    AppColors _colors{};
};

// Sessions by category, most used first; a tinted box with a dimmed note when there is none.
class CategoryBreakdown final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEmptyHeight = 64;
    static constexpr qreal kEmptyRadius = 12;
    static constexpr int kEmptyPx = 14;
    static constexpr int kRowGap = 12;

    explicit CategoryBreakdown(QWidget* parent = nullptr);

    void setCounts(const CategoryCounts& counts, const S& s);
    // Focus time per category instead: the longest first, each with its time and its share of
    // the whole, the bar filled in proportion to the longest.
    void setTimes(const CategoryCounts& milliseconds, const S& s);
    void setColors(const AppColors& colors);

    bool isEmpty() const { return _rows.isEmpty(); }
    QString emptyText() const { return _emptyText; }
    const QList<CategoryRow*>& rows() const { return _rows; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setRowCount(qsizetype count);

    QVBoxLayout* _layout;
    QList<CategoryRow*> _rows;
    QString _emptyText;
    AppColors _colors{};
};

} // namespace qb::stats
