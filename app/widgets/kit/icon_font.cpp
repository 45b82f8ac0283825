#include "icon_font.h"

#include <QDir>
#include <QFontDatabase>
#include <QPainter>
#include <QRawFont>
#include <QtMath>

namespace qb {

namespace {

struct LoadedFont {
    bool attempted = false;
    bool registered = false;
    QString family = QString::fromLatin1(IconFont::kFamily);
};

LoadedFont& loaded() {
    static LoadedFont state;
    return state;
}

QString glyphText(char32_t glyph) {
    return QString::fromUcs4(&glyph, 1);
}

} // namespace

bool IconFont::load(const QString& assetsDir) {
    LoadedFont& state = loaded();
    if (state.attempted)
        return state.registered;
    state.attempted = true;
    // The system may hold the same family too (the icon font's own package has it as TTF, WOFF
    // and WOFF2), and of fonts of one family and style the one registered last is drawn. Read
    // the system's fonts first, so that this file comes last: otherwise the first paint decodes
    // the system's WOFF2 instead of using this file as it is.
    QFontDatabase::families();
    const int id = QFontDatabase::addApplicationFont(
        QDir(assetsDir).filePath(QString::fromLatin1(kRelativePath)));
    if (id < 0)
        return false;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty())
        state.family = families.first();
    state.registered = true;
    return true;
}

QString IconFont::family() {
    return loaded().family;
}

QFont IconFont::font(qreal pixelSize) {
    QFont f(family());
    f.setStyleStrategy(QFont::NoFontMerging);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    return f;
}

bool IconFont::hasGlyph(char32_t glyph) {
    const QRawFont raw = QRawFont::fromFont(font(24));
    return raw.isValid() && raw.supportsCharacter(glyph);
}

void paintIcon(QPainter& painter, const QRectF& box, char32_t glyph, qreal pixelSize,
               const QColor& color) {
    painter.save();
    painter.setFont(IconFont::font(pixelSize));
    painter.setPen(color);
    // The font's line box is exactly one em high, so centring the line centres the glyph's square.
    const QRectF square(box.center().x() - pixelSize / 2, box.center().y() - pixelSize / 2,
                        pixelSize, pixelSize);
    painter.drawText(square, Qt::AlignCenter, glyphText(glyph));
    painter.restore();
}

IconView::IconView(char32_t glyph, qreal pixelSize, const QColor& color, QWidget* parent)
    : QWidget(parent), _glyph(glyph), _size(pixelSize), _color(color) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconView::setGlyph(char32_t glyph) {
    if (glyph == _glyph)
        return;
    _glyph = glyph;
    update();
}

void IconView::setColor(const QColor& color) {
    if (color == _color)
        return;
    _color = color;
    update();
}

QSize IconView::sizeHint() const {
    const int side = qCeil(_size);
    return {side, side};
}

void IconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintIcon(p, rect(), _glyph, _size, _color);
}

} // namespace qb
