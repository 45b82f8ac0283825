#include "controls.h"

#include "widgets/kit/icon_font.h"
#include "widgets/kit/scroll_list.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTimer>
#include <QVariantAnimation>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

constexpr qreal kDisabledOpacity = 0.38;

QColor fadedBy(QColor c, qreal alphaF) {
    c.setAlphaF(c.alphaF() * alphaF);
    return c;
}

qreal roundedRadius(int radius, const QRectF& r) {
    return radius < 0 ? std::min(r.width(), r.height()) / 2 : radius;
}

} // namespace

void paintPill(QPainter& p, const QRectF& r, const QColor& fill) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, r.height() / 2.0, r.height() / 2.0);
}

QFont kitFont(int pixelSize, QFont::Weight weight) {
    QFont f = QApplication::font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

int textAdvance(const QFont& font, const QString& text) {
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

QLabel* makeText(const QString& text, int pixelSize, const QColor& color, QFont::Weight weight,
                 QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(kitFont(pixelSize, weight));
    setTextColor(label, color);
    return label;
}

void setTextColor(QLabel* label, const QColor& color) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    label->setPalette(pal);
}

namespace {

QString cssColor(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

void setFieldColours(QLineEdit* field, const AppColors& colors) {
    QPalette pal = field->palette();
    pal.setColor(QPalette::Text, QColor::fromRgba(colors.text));
    pal.setColor(QPalette::PlaceholderText, QColor::fromRgba(colors.textDim));
    pal.setColor(QPalette::Highlight, QColor::fromRgba(colors.accent));
    pal.setColor(QPalette::HighlightedText, QColor::fromRgba(colors.eyeTextColor()));
    field->setPalette(pal);
    field->setFont(kitFont(16));
}

} // namespace

void styleFilledField(QLineEdit* field, const AppColors& colors) {
    setFieldColours(field, colors);
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 12px;"
                       " padding: 12px 16px; }")
            .arg(cssColor(QColor::fromRgba(colors.card)), cssColor(QColor::fromRgba(colors.text))));
}

void styleUnderlinedField(QLineEdit* field, const AppColors& colors) {
    setFieldColours(field, colors);
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; color: %1; border: none;"
                       " border-bottom: 1px solid %2; padding: 8px 0; }"
                       "QLineEdit:focus { border-bottom: 2px solid %3; }")
            .arg(cssColor(QColor::fromRgba(colors.text)),
                 cssColor(QColor::fromRgba(colors.textDim)),
                 cssColor(QColor::fromRgba(colors.accent))));
}

KitButton::KitButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

QColor KitButton::stateVeil(const QColor& content) const {
    if (!isEnabled())
        return Qt::transparent;
    if (isDown())
        return fadedBy(content, kPressAlpha);
    if (_hovered)
        return fadedBy(content, kHoverAlpha);
    return Qt::transparent;
}

void KitButton::paintFocusRing(QPainter& p, const QRectF& shape, qreal radius,
                               const QColor& color) const {
    if (!hasFocus())
        return;
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(fadedBy(color, 0.7), 1.5));
    p.drawRoundedRect(shape.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    p.restore();
}

void KitButton::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void KitButton::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void KitButton::focusInEvent(QFocusEvent* event) {
    QAbstractButton::focusInEvent(event);
    // The keyboard never rests on a control the user cannot see: a list scrolls to it.
    ensureVisibleInScrollArea(this);
}

void KitButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        animateClick();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// --- PillChip

PillChip::PillChip(const QString& text, const AppColors& colors, bool selected, QWidget* parent)
    : KitButton(parent), _colors(colors), _selected(selected) {
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _longPress = new QTimer(this);
    _longPress->setSingleShot(true);
    _longPress->setInterval(kLongPressMs);
    connect(_longPress, &QTimer::timeout, this, [this] {
        if (!isDown())
            return;
        _longPressFired = true;
        setDown(false);
        emit longPressed();
    });
}

void PillChip::setColors(const AppColors& colors) {
    if (colors == _colors)
        return;
    _colors = colors;
    update();
}

void PillChip::setCornerRadius(int radius) {
    _radius = radius;
    update();
}

void PillChip::setPadding(int horizontal, int vertical) {
    _padX = horizontal;
    _padY = vertical;
    updateGeometry();
}

void PillChip::setFontPixelSize(int pixelSize) {
    _fontPx = pixelSize;
    updateGeometry();
}

QSize PillChip::sizeHint() const {
    const QFont font = kitFont(_fontPx, QFont::Medium);
    return {textAdvance(font, text()) + 2 * _padX, QFontMetrics(font).height() + 2 * _padY};
}

void PillChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(kDisabledOpacity);
    const QRectF r = rect();
    const qreal radius = roundedRadius(_radius, r);
    const QColor fg = QColor::fromRgba(_selected ? _colors.eyeTextColor() : _colors.text);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(_selected ? _colors.accent : _colors.card));
    p.drawRoundedRect(r, radius, radius);
    p.setBrush(stateVeil(fg));
    p.drawRoundedRect(r, radius, radius);
    p.setFont(kitFont(_fontPx, QFont::Medium));
    p.setPen(fg);
    const QRectF textBox = r.adjusted(_padX, 0, -_padX, 0);
    p.drawText(textBox, Qt::AlignCenter,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, int(textBox.width())));
    paintFocusRing(p, r, radius, fg);
}

void PillChip::mousePressEvent(QMouseEvent* event) {
    _longPressFired = false;
    KitButton::mousePressEvent(event);
    // Without a listener a long hold is just a slow click.
    if (event->button() == Qt::LeftButton && isDown() &&
        isSignalConnected(QMetaMethod::fromSignal(&PillChip::longPressed)))
        _longPress->start();
}

void PillChip::mouseMoveEvent(QMouseEvent* event) {
    if (_longPressFired) {
        event->accept();
        return;
    }
    KitButton::mouseMoveEvent(event);
}

void PillChip::mouseReleaseEvent(QMouseEvent* event) {
    _longPress->stop();
    if (_longPressFired) {
        _longPressFired = false;
        event->accept();
        return;
    }
    KitButton::mouseReleaseEvent(event);
}

// --- FilledButton

FilledButton::FilledButton(const QString& text, const AppColors& colors, QWidget* parent)
    : KitButton(parent), _colors(colors) {
    setText(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FilledButton::setColors(const AppColors& colors) {
    if (colors == _colors)
        return;
    _colors = colors;
    update();
}

void FilledButton::setCornerRadius(int radius) {
    _radius = radius;
    update();
}

void FilledButton::setVerticalPadding(int padding) {
    _padY = padding;
    updateGeometry();
}

void FilledButton::setFont(int pixelSize, QFont::Weight w) {
    _fontPx = pixelSize;
    _weight = w;
    updateGeometry();
}

QSize FilledButton::sizeHint() const {
    const QFont font = kitFont(_fontPx, _weight);
    return {textAdvance(font, text()) + 48, QFontMetrics(font).height() + 2 * _padY};
}

QSize FilledButton::minimumSizeHint() const {
    const QFontMetrics fm(kitFont(_fontPx, _weight));
    return {64, fm.height() + 2 * _padY};
}

void FilledButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(kDisabledOpacity);
    const QRectF r = rect();
    const QColor fg = QColor::fromRgba(_colors.eyeTextColor());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(_colors.accent));
    p.drawRoundedRect(r, _radius, _radius);
    p.setBrush(stateVeil(fg));
    p.drawRoundedRect(r, _radius, _radius);
    p.setFont(kitFont(_fontPx, _weight));
    p.setPen(fg);
    p.drawText(r.adjusted(12, 0, -12, 0), Qt::AlignCenter,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, width() - 24));
    paintFocusRing(p, r, _radius, fg);
}

// --- IconButton

IconButton::IconButton(char32_t glyph, const QColor& color, int iconSize, QWidget* parent)
    : KitButton(parent), _glyph(glyph), _color(color), _iconSize(iconSize) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconButton::setGlyph(char32_t glyph) {
    if (glyph == _glyph)
        return;
    _glyph = glyph;
    update();
}

void IconButton::setColor(const QColor& color) {
    if (color == _color)
        return;
    _color = color;
    update();
}

void IconButton::setBackgroundColor(const QColor& color) {
    _background = color;
    update();
}

void IconButton::setCornerRadius(int radius) {
    _radius = radius;
    update();
}

void IconButton::setPadding(int padding) {
    _padding = padding;
    updateGeometry();
}

QSize IconButton::sizeHint() const {
    const int side = _iconSize + 2 * _padding;
    return {side, side};
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(kDisabledOpacity);
    const QRectF r = rect();
    const qreal radius = roundedRadius(_radius, r);
    p.setPen(Qt::NoPen);
    if (_background.isValid()) {
        p.setBrush(_background);
        p.drawRoundedRect(r, radius, radius);
    }
    p.setBrush(stateVeil(_color));
    p.drawRoundedRect(r, radius, radius);
    paintIcon(p, r, _glyph, _iconSize, _color);
    paintFocusRing(p, r, radius, _color);
}

// --- TextButton

TextButton::TextButton(const QString& text, const QColor& color, QWidget* parent)
    : KitButton(parent), _color(color) {
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TextButton::setColor(const QColor& color) {
    if (color == _color)
        return;
    _color = color;
    update();
}

void TextButton::setFontPixelSize(int pixelSize) {
    _fontPx = pixelSize;
    updateGeometry();
}

QSize TextButton::sizeHint() const {
    const QFont font = kitFont(_fontPx, QFont::Medium);
    return {textAdvance(font, text()) + 24, std::max(QFontMetrics(font).height() + 16, 36)};
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(kDisabledOpacity);
    const QRectF r = rect();
    constexpr qreal radius = 8;
    // The veil follows the text's hue at full strength, or it would vanish on a dimmed text.
    QColor veilBase = _color;
    veilBase.setAlpha(255);
    p.setPen(Qt::NoPen);
    p.setBrush(stateVeil(veilBase));
    p.drawRoundedRect(r, radius, radius);
    p.setFont(kitFont(_fontPx, QFont::Medium));
    p.setPen(_color);
    p.drawText(r, Qt::AlignCenter, text());
    paintFocusRing(p, r, radius, veilBase);
}

// --- ListTile

ListTile::ListTile(const QString& title, const AppColors& colors, QWidget* parent)
    : KitButton(parent), _colors(colors), _titleColor(QColor::fromRgba(colors.text)) {
    setText(title);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _grow = new QVariantAnimation(this);
    _grow->setStartValue(0.0);
    _grow->setEndValue(1.0);
    _grow->setDuration(300);
    _grow->setEasingCurve(QEasingCurve::OutCubic);
    connect(_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _rippleGrow = v.toReal();
        update();
    });
    _fade = new QVariantAnimation(this);
    _fade->setStartValue(1.0);
    _fade->setEndValue(0.0);
    _fade->setDuration(250);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _rippleFade = v.toReal();
        update();
    });
}

void ListTile::setColors(const AppColors& colors) {
    if (colors == _colors)
        return;
    // A title left in the palette's text colour follows the palette.
    if (_titleColor == QColor::fromRgba(_colors.text))
        _titleColor = QColor::fromRgba(colors.text);
    _colors = colors;
    update();
}

void ListTile::setTitle(const QString& title) {
    setText(title);
    updateGeometry();
}

void ListTile::setTitleStyle(const QColor& color, QFont::Weight weight) {
    _titleColor = color;
    _titleWeight = weight;
    update();
}

void ListTile::setTitlePixelSize(int pixelSize) {
    _titlePx = pixelSize;
    updateGeometry();
}

void ListTile::setSubtitle(const QString& subtitle) {
    _subtitle = subtitle;
    updateGeometry();
    update();
}

void ListTile::setSubtitlePixelSize(int pixelSize) {
    _subtitlePx = pixelSize;
    updateGeometry();
}

void ListTile::setValue(const QString& value) {
    _value = value;
    update();
}

void ListTile::setChevron(bool shown) {
    _chevron = shown;
    update();
}

void ListTile::setTrailingIcon(char32_t glyph, const QColor& color, int size, bool mirrored) {
    _trailing = glyph;
    _trailingColor = color;
    _trailingSize = size;
    _trailingMirrored = mirrored;
    updateGeometry();
    update();
}

void ListTile::setLeadingIcon(char32_t glyph, const QColor& color, int size) {
    if (glyph == 0) {
        setLeading({}, {});
        return;
    }
    setLeading(QSizeF(size, size), [glyph, color, size](QPainter& p, const QRectF& box) {
        paintIcon(p, box, glyph, size, color);
    });
}

void ListTile::setLeading(const QSizeF& size, LeadingPainter painter) {
    _leadingSize = painter ? size : QSizeF();
    _leading = std::move(painter);
    updateGeometry();
    update();
}

void ListTile::setLeadingGap(int gap) {
    _leadingGap = gap;
    updateGeometry();
    update();
}

void ListTile::setContentPadding(const QMargins& padding) {
    _padding = padding;
    updateGeometry();
}

void ListTile::setCornerRadius(qreal radius) {
    _radius = radius;
    update();
}

void ListTile::setDecoration(const QColor& fill, const QColor& border, qreal borderWidth) {
    _fill = fill;
    _border = border;
    _borderWidth = borderWidth;
    update();
}

int ListTile::textBlockHeight() const {
    int h = QFontMetrics(kitFont(_titlePx, _titleWeight)).height();
    if (!_subtitle.isEmpty())
        h += 2 + QFontMetrics(kitFont(_subtitlePx)).height();
    return h;
}

QSize ListTile::sizeHint() const {
    int h = std::max({textBlockHeight(), int(std::ceil(_leadingSize.height())),
                      _trailing ? _trailingSize : 0, _chevron ? 24 : 0});
    int w =
        textAdvance(kitFont(_titlePx, _titleWeight), text()) + _padding.left() + _padding.right();
    if (!_value.isEmpty())
        w += kGap + textAdvance(kitFont(16), _value);
    if (_leading)
        w += int(std::ceil(_leadingSize.width())) + _leadingGap;
    return {w, h + _padding.top() + _padding.bottom()};
}

QSize ListTile::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void ListTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(kDisabledOpacity);
    paintBackground(p);
    QRectF content = QRectF(rect()).marginsRemoved(QMarginsF(_padding));
    if (_leading) {
        const QRectF box(content.left(), content.center().y() - _leadingSize.height() / 2,
                         _leadingSize.width(), _leadingSize.height());
        p.save();
        _leading(p, visual(box));
        p.restore();
        content.setLeft(box.right() + _leadingGap);
    }
    content.setRight(paintRowEnd(p, content));
    paintTitles(p, content);
    paintFocusRing(p, rect(), _radius, QColor::fromRgba(_colors.text));
}

QRectF ListTile::visual(const QRectF& logical) const {
    return QRectF(QStyle::visualRect(layoutDirection(), rect(), logical.toRect()));
}

void ListTile::paintBackground(QPainter& p) const {
    const QRectF whole = rect();
    QPainterPath shape;
    shape.addRoundedRect(whole, _radius, _radius);
    const QColor white = QColor::fromRgba(_colors.text);
    if (_fill.isValid())
        p.fillPath(shape, _fill);
    if (_border.isValid() && _borderWidth > 0) {
        const qreal inset = _borderWidth / 2;
        p.setPen(QPen(_border, _borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(whole.adjusted(inset, inset, -inset, -inset),
                          std::max<qreal>(0, _radius - inset), std::max<qreal>(0, _radius - inset));
    }
    if (_hovered && isEnabled())
        p.fillPath(shape, fadedBy(white, 0.05));
    if (_rippleFade > 0) {
        const qreal reach =
            std::hypot(std::max(_rippleCentre.x(), whole.width() - _rippleCentre.x()),
                       std::max(_rippleCentre.y(), whole.height() - _rippleCentre.y()));
        p.save();
        p.setClipPath(shape);
        p.setPen(Qt::NoPen);
        p.setBrush(fadedBy(white, 0.12 * _rippleFade));
        p.drawEllipse(_rippleCentre, reach * _rippleGrow, reach * _rippleGrow);
        p.restore();
    }
}

qreal ListTile::paintRowEnd(QPainter& p, const QRectF& content) const {
    // From the edge inwards: chevron, trailing glyph, value.
    const Qt::LayoutDirection dir = layoutDirection();
    const QColor dim = QColor::fromRgba(_colors.textDim);
    qreal end = content.right();
    if (_chevron) {
        const QRectF box(end - 24, content.center().y() - 12, 24, 24);
        paintIcon(p, visual(box), dir == Qt::RightToLeft ? Icons::chevronLeft : Icons::chevronRight,
                  24, dim);
        end = box.left() - kGap;
    }
    if (_trailing) {
        const QRectF box(end - _trailingSize, content.center().y() - _trailingSize / 2.0,
                         _trailingSize, _trailingSize);
        const QRectF at = visual(box);
        if (_trailingMirrored && dir == Qt::RightToLeft) {
            p.save();
            p.translate(at.center().x() * 2, 0);
            p.scale(-1, 1);
            paintIcon(p, at, _trailing, _trailingSize, _trailingColor);
            p.restore();
        } else {
            paintIcon(p, at, _trailing, _trailingSize, _trailingColor);
        }
        end = box.left() - kGap;
    }
    if (!_value.isEmpty()) {
        const QFont f = kitFont(16);
        const QFontMetricsF fm(f);
        const qreal w = std::min(fm.horizontalAdvance(_value), (end - content.left()) / 2);
        const QRectF box(end - w, content.top(), w, content.height());
        p.setFont(f);
        p.setPen(dim);
        p.drawText(visual(box),
                   Qt::AlignVCenter | (dir == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight),
                   fm.elidedText(_value, Qt::ElideRight, w + 1));
        end = box.left() - kGap;
    }
    return end;
}

void ListTile::paintTitles(QPainter& p, const QRectF& content) const {
    // Title and subtitle, centred together.
    const QFont titleFont = kitFont(_titlePx, _titleWeight);
    const QFontMetricsF tfm(titleFont);
    const qreal textW = std::max<qreal>(0, content.width());
    qreal y = content.center().y() - textBlockHeight() / 2.0;
    const Qt::Alignment align =
        Qt::AlignVCenter | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    p.setFont(titleFont);
    p.setPen(_titleColor);
    const QRectF titleBox(content.left(), y, textW, tfm.height());
    p.drawText(visual(titleBox), align, tfm.elidedText(text(), Qt::ElideRight, textW));
    if (!_subtitle.isEmpty()) {
        const QFont subFont = kitFont(_subtitlePx);
        const QFontMetricsF sfm(subFont);
        y += tfm.height() + 2;
        p.setFont(subFont);
        p.setPen(QColor::fromRgba(_colors.textDim));
        p.drawText(visual(QRectF(content.left(), y, textW, sfm.height())), align,
                   sfm.elidedText(_subtitle, Qt::ElideRight, textW));
    }
}

void ListTile::mousePressEvent(QMouseEvent* event) {
    KitButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    _rippleCentre = event->position();
    _fade->stop();
    _rippleFade = 1;
    _grow->stop();
    _grow->start();
}

void ListTile::mouseReleaseEvent(QMouseEvent* event) {
    KitButton::mouseReleaseEvent(event);
    if (_rippleFade > 0)
        _fade->start();
}

} // namespace qb
