#pragma once

// Small pieces the views share: one-line names, arrow-key focus, the host of a layer.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QWidget>

namespace qb {

class ModalLayer;

// Every sheet's frame: the same padding and one heading style, so that moving from one sheet to
// another nothing shifts.
inline constexpr int kSheetPadding = 24;
inline constexpr int kSheetHeadingPx = 22;
inline constexpr QFont::Weight kSheetHeadingWeight = QFont::Bold;

// A name as one line: line breaks and tabs become blanks, so that a chip or a title elides it
// instead of growing a second line.
QString oneLine(const QString& text);

// Lets the arrow keys move the focus through the focusable controls inside a view, as Tab does
// (left and right follow the reading direction); a text field keeps its left and right keys.
void moveFocusWithArrows(QWidget* view);

// The host (the screen) of the layer a view sits in; null when the view is in no layer.
QWidget* layerHost(const QWidget* view);

// One line of text that ends in an ellipsis when it does not fit, however long the text is;
// line breaks in the text show as blanks.
class ElidedText final : public QWidget {
    Q_OBJECT
public:
    ElidedText(const QString& text, int pixelSize, const QColor& color,
               QFont::Weight weight = QFont::Normal, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return _text; }
    // What is drawn at the current width.
    QString shownText() const;
    void setColor(const QColor& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
    QFont _font;
    QColor _color;
};

} // namespace qb
