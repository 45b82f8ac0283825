#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace qb {

// Code points of the glyphs the program draws, in the shipped icon font's numbering. The font
// has the filled style only: where an outlined symbol is meant and the font has no outlined
// glyph of it (the loudspeaker off of the sound row, the categories' school, dumbbell, book,
// brush and shapes), the filled one stands in.
namespace Icons {
inline constexpr char32_t add = 0xE145;
inline constexpr char32_t addCircleOutline = 0xE148;
inline constexpr char32_t air = 0xEFD8;
inline constexpr char32_t arrowDropDown = 0xE5C5;
inline constexpr char32_t barChart = 0xE26B;
inline constexpr char32_t brush = 0xE3AE;
inline constexpr char32_t category = 0xE574;
inline constexpr char32_t check = 0xE5CA;
inline constexpr char32_t checkCircle = 0xE86C;
inline constexpr char32_t chevronLeft = 0xE5CB;
inline constexpr char32_t chevronRight = 0xE5CC;
inline constexpr char32_t close = 0xE5CD;
inline constexpr char32_t code = 0xE86F;
inline constexpr char32_t cropSquare = 0xE3C6;
inline constexpr char32_t coffee = 0xEFEF;
inline constexpr char32_t desktopWindows = 0xE30C;
inline constexpr char32_t emojiEvents = 0xEA23;
inline constexpr char32_t filterNone = 0xE3E0;
inline constexpr char32_t fitnessCenter = 0xEB43;
inline constexpr char32_t flashOn = 0xE3E7;
inline constexpr char32_t fullscreen = 0xE5D0;
inline constexpr char32_t fullscreenExit = 0xE5D1;
inline constexpr char32_t localCafe = 0xE541;
inline constexpr char32_t localFireDepartment = 0xEF55;
inline constexpr char32_t menuBook = 0xEA19;
inline constexpr char32_t minimize = 0xE931;
inline constexpr char32_t monitor = 0xEF5B;
inline constexpr char32_t musicNote = 0xE405;
inline constexpr char32_t nightlight = 0xF03D;
inline constexpr char32_t park = 0xEA63;
inline constexpr char32_t school = 0xE80C;
inline constexpr char32_t settings = 0xE8B8;
inline constexpr char32_t systemUpdate = 0xE62A;
inline constexpr char32_t systemUpdateAlt = 0xE8D7; // an arrow into a tray
inline constexpr char32_t thunderstorm = 0xEBDB;
inline constexpr char32_t toggleOff = 0xE9F5;
inline constexpr char32_t toggleOn = 0xE9F6;
inline constexpr char32_t volumeOff = 0xE04F;
inline constexpr char32_t volumeUp = 0xE050;
inline constexpr char32_t waterDrop = 0xE798;
inline constexpr char32_t whatshot = 0xE80E;
inline constexpr char32_t workOutline = 0xE943;
} // namespace Icons

// The icon font. The program registers the copy it ships once; until then, or when that copy
// is missing, the family installed on the system is used.
class IconFont {
public:
    static constexpr const char* kFamily = "Material Icons";
    static constexpr const char* kRelativePath = "fonts/MaterialIcons-Regular.ttf";

    // Registers <assetsDir>/fonts/MaterialIcons-Regular.ttf; only the first call does work.
    // Returns whether the shipped file is registered.
    static bool load(const QString& assetsDir);
    // The family to draw with.
    static QString family();
    // The icon font at a pixel size: a glyph fills a square of that side.
    static QFont font(qreal pixelSize);
    // Whether the font in use has a glyph for the code point.
    static bool hasGlyph(char32_t glyph);
};

// Draws a glyph centred in the box, sized pixelSize x pixelSize.
void paintIcon(QPainter& painter, const QRectF& box, char32_t glyph, qreal pixelSize,
               const QColor& color);

// A glyph as a widget of its own size.
class IconView final : public QWidget {
public:
    IconView(char32_t glyph, qreal pixelSize, const QColor& color, QWidget* parent = nullptr);

    void setGlyph(char32_t glyph);
    void setColor(const QColor& color);
    char32_t glyph() const { return _glyph; }
    QColor color() const { return _color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t _glyph;
    qreal _size;
    QColor _color;
};

} // namespace qb
