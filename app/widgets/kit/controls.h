#pragma once

#include "theme/app_theme.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPointF>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QTimer;
class QVariantAnimation;

namespace qb {

// A label in one colour at a pixel size; word-wrapped when asked.
QLabel* makeText(const QString& text, int pixelSize, const QColor& color,
                 QFont::Weight weight = QFont::Normal, QWidget* parent = nullptr);
// Recolours a label made by makeText (a theme change while it shows).
void setTextColor(QLabel* label, const QColor& color);

// The application font at a pixel size and weight.
QFont kitFont(int pixelSize, QFont::Weight weight = QFont::Normal);
// The width a text needs, rounded up: a width rounded to the nearest pixel may be a fraction
// short and have the text elided.
int textAdvance(const QFont& font, const QString& text);

// Fills a rounded pill (ends of half its height) with no outline.
void paintPill(QPainter& p, const QRectF& r, const QColor& fill);

// Text fields in the palette, white text and a half-transparent white hint:
// filled with the card colour, corners of radius 12, no outline, padding 16 x 12;
void styleFilledField(QLineEdit* field, const AppColors& colors);
// or bare, over a half-transparent white underline that turns to the accent while focused.
void styleUnderlinedField(QLineEdit* field, const AppColors& colors);

// What every kit button shares: hover and press feedback as a veil of the content colour,
// a pointing-hand cursor, a focus ring when reached with Tab, and Space/Enter to press. A
// button that takes the focus inside a scrolling list scrolls into view.
class KitButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal kHoverAlpha = 0.08;
    static constexpr qreal kPressAlpha = 0.14;

protected:
    explicit KitButton(QWidget* parent);

    // The veil for the current state over content of the given colour (transparent when idle).
    QColor stateVeil(const QColor& content) const;
    void paintFocusRing(QPainter& p, const QRectF& shape, qreal radius, const QColor& color) const;

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    bool _hovered = false;
};

// A rounded choice box: accent background and eyeTextColor text when selected, else the card
// colour and white text. A press held for kLongPressMs emits longPressed instead of clicked.
class PillChip final : public KitButton {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;
    static constexpr int kFullyRounded = -1;

    PillChip(const QString& text, const AppColors& colors, bool selected = false,
             QWidget* parent = nullptr);

    bool isSelected() const { return _selected; }
    void setColors(const AppColors& colors);
    // Corner radius; kFullyRounded (default) makes the ends half circles.
    void setCornerRadius(int radius);
    // Space between the text and the edge (default 16 x 10).
    void setPadding(int horizontal, int vertical);
    void setFontPixelSize(int pixelSize);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void longPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AppColors _colors;
    const bool _selected;
    int _radius = kFullyRounded;
    int _padX = 16;
    int _padY = 10;
    int _fontPx = 14;
    QTimer* _longPress;
    bool _longPressFired = false;
};

// A filled button: accent background, eyeTextColor text, rounded corners. Stretches to the
// width its layout gives it.
class FilledButton final : public KitButton {
    Q_OBJECT
public:
    FilledButton(const QString& text, const AppColors& colors, QWidget* parent = nullptr);

    void setColors(const AppColors& colors);
    void setCornerRadius(int radius);             // default 12
    void setVerticalPadding(int padding);         // default 14
    void setFont(int pixelSize, QFont::Weight w); // default 16, semi-bold

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppColors _colors;
    int _radius = 12;
    int _padY = 14;
    int _fontPx = 16;
    QFont::Weight _weight = QFont::DemiBold;
};

// A glyph that can be clicked, with a round (or rounded-square) veil on hover and press and an
// optional background (for example the accent at 30 % to mark it as active).
class IconButton final : public KitButton {
    Q_OBJECT
public:
    static constexpr int kCircle = -1;

    IconButton(char32_t glyph, const QColor& color, int iconSize = 24, QWidget* parent = nullptr);

    void setGlyph(char32_t glyph);
    char32_t glyph() const { return _glyph; }
    void setColor(const QColor& color);
    // Background behind the glyph; an invalid colour (default) draws none.
    void setBackgroundColor(const QColor& color);
    // kCircle (default) or a corner radius for a rounded square.
    void setCornerRadius(int radius);
    // Space around the glyph (default 8).
    void setPadding(int padding);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t _glyph;
    QColor _color;
    QColor _background;
    int _iconSize;
    int _radius = kCircle;
    int _padding = 8;
};

// A flat text button, by default in half-transparent white.
class TextButton final : public KitButton {
    Q_OBJECT
public:
    explicit TextButton(const QString& text, const QColor& color = QColor::fromRgba(0x80FFFFFF),
                        QWidget* parent = nullptr);

    void setColor(const QColor& color);
    void setFontPixelSize(int pixelSize); // default 14

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
    int _fontPx = 14;
};

// A row: optional leading symbol, a title (with an optional subtitle below it) on the left, and
// on the right an optional value, a trailing glyph and/or a chevron. The whole row is one
// button, with a hover tint and an ink ripple spreading from the press point.
class ListTile final : public KitButton {
    Q_OBJECT
public:
    using LeadingPainter = std::function<void(QPainter&, const QRectF&)>;

    ListTile(const QString& title, const AppColors& colors, QWidget* parent = nullptr);

    void setColors(const AppColors& colors);
    void setTitle(const QString& title);
    QString title() const { return text(); }
    // Title colour and weight (default white, normal).
    void setTitleStyle(const QColor& color, QFont::Weight weight);
    void setTitlePixelSize(int pixelSize); // default 16
    void setSubtitle(const QString& subtitle);
    QString subtitle() const { return _subtitle; }
    void setSubtitlePixelSize(int pixelSize); // default 13
    void setValue(const QString& value);
    QString value() const { return _value; }
    void setChevron(bool shown);
    // A glyph at the end of the row; 0 for none. A glyph that points (a switch's knob) is
    // `mirrored` in right-to-left text.
    void setTrailingIcon(char32_t glyph, const QColor& color, int size = 24, bool mirrored = false);
    // A glyph at the start of the row; 0 for none.
    void setLeadingIcon(char32_t glyph, const QColor& color, int size = 24);
    // Anything else at the start of the row (a flag, a colour dot), painted into a box of size.
    void setLeading(const QSizeF& size, LeadingPainter painter);
    // Space between the leading box and the titles (default 16).
    void setLeadingGap(int gap);
    // Space between the row's edge and its content (default 0, 12, 0, 12).
    void setContentPadding(const QMargins& padding);
    void setCornerRadius(qreal radius); // shape of the hover tint and ripple (default 0)
    // Fill and border of the row (default none), e.g. the accent at 20 % with an accent border
    // for a selected row.
    void setDecoration(const QColor& fill, const QColor& border = {}, qreal borderWidth = 0);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static constexpr int kGap = 8;

    int textBlockHeight() const;
    // A rectangle laid out from the leading edge, where it lies in the reading direction.
    QRectF visual(const QRectF& logical) const;
    void paintBackground(QPainter& p) const;
    // Paints the row's end inside the content; returns where the titles' room ends.
    qreal paintRowEnd(QPainter& p, const QRectF& content) const;
    void paintTitles(QPainter& p, const QRectF& content) const;

    AppColors _colors;
    QString _subtitle;
    QString _value;
    QColor _titleColor;
    QFont::Weight _titleWeight = QFont::Normal;
    int _titlePx = 16;
    int _subtitlePx = 13;
    bool _chevron = false;
    char32_t _trailing = 0;
    QColor _trailingColor;
    int _trailingSize = 24;
    bool _trailingMirrored = false;
    QSizeF _leadingSize;
    LeadingPainter _leading;
    int _leadingGap = 16;
    QMargins _padding{0, 12, 0, 12};
    qreal _radius = 0;
    QColor _fill;
    QColor _border;
    qreal _borderWidth = 0;
    QPointF _rippleCentre;
    qreal _rippleGrow = 0;
    qreal _rippleFade = 0;
    QVariantAnimation* _grow;
    QVariantAnimation* _fade;
};

} // namespace qb
