#include "update_banner.h"

#include "widgets/kit/controls.h"
#include "widgets/kit/icon_font.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace qb {

namespace {

// The card: the surface colour with rounded corners over a soft dark shadow.
class BannerCard final : public QWidget {
public:
    using QWidget::QWidget;
    QColor surface;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(surface);
        p.drawRoundedRect(QRectF(rect()), UpdateBanner::kCardRadius, UpdateBanner::kCardRadius);
    }
};

// The glyph in its tinted circle.
class GlyphCircle final : public QWidget {
public:
    explicit GlyphCircle(QWidget* parent) : QWidget(parent) {
        setFixedSize(UpdateBanner::kGlyphCircle, UpdateBanner::kGlyphCircle);
    }
    QColor accent;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor tint = accent;
        tint.setAlphaF(0.15f);
        p.setBrush(tint);
        p.drawEllipse(QRectF(rect()));
        paintIcon(p, QRectF(rect()), Icons::systemUpdateAlt, UpdateBanner::kGlyphSize, accent);
    }
};

} // namespace

QEasingCurve UpdateBanner::fadeCurve() {
    // The standard ease-out: fast at first, settling gently.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

UpdateBanner::UpdateBanner(UpdateChecker& checker, AppearanceController& appearance,
                           QWidget* parent)
    : QWidget(parent), _checker(checker), _appearance(appearance),
      _slideController(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("update"));
    _slideController->setDuration(kFadeMs);
    _slideController->setStartValue(0.0);
    _slideController->setEndValue(1.0);
    _slideController->setEasingCurve(fadeCurve());
    connect(_slideController, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setFade(v.toReal()); });
    connect(&_appearance, &AppearanceController::colorsChanged, this, &UpdateBanner::applyColors);
    connect(&_appearance, &AppearanceController::languageChanged, this, &UpdateBanner::applyTexts);
    applyTexts();
    if (parent)
        parent->installEventFilter(this);
    QWidget::setVisible(false);
}

// Built when the notice first shows: most runs never show it, and laying its texts out would
// stand on the way to the first frame.
void UpdateBanner::buildCard() {
    auto* card = new BannerCard(this);
    _card = card;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    column->setSpacing(0);
    _glyph = new GlyphCircle(card);
    column->addWidget(_glyph, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    _title = makeText(QString(), 18, Qt::white, QFont::Bold, card);
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    column->addWidget(_title);
    column->addSpacing(8);
    _message = makeText(QString(), 13, QColor(255, 255, 255, 128), QFont::Normal, card);
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    column->addWidget(_message);
    column->addSpacing(24);
    _button = new FilledButton(QString(), _appearance.colors(), card);
    _button->setCornerRadius(kButtonRadius);
    _button->setFont(15, QFont::DemiBold);
    // Reached with Tab from the screen; the banner itself never takes the keyboard.
    _button->setFocusPolicy(Qt::TabFocus);
    column->addWidget(_button);
    connect(_button, &QAbstractButton::clicked, this, &UpdateBanner::_openStore);
    // Made later than the screen's other controls, it keeps the banner's place in the Tab order.
    QWidget::setTabOrder(this, _button);
    applyColors();
    applyTexts();
}

bool UpdateBanner::eventFilter(QObject* watched, QEvent* event) {
    // The layer covers its host whatever its size.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void UpdateBanner::checkForUpdate() {
    if (_asked)
        return;
    _asked = true;
    const QPointer<UpdateBanner> self(this);
    _checker.initialize([self] {
        // Every failure on the way simply leaves the notice hidden.
        if (self && self->_checker.isUpdateAvailable())
            self->_show();
    });
}

void UpdateBanner::_show() {
    if (_showBanner)
        return;
    _showBanner = true;
    if (!_card)
        buildCard();
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    _fade = new QGraphicsOpacityEffect(this);
    _fade->setOpacity(0);
    setGraphicsEffect(_fade);
    QWidget::setVisible(true);
    raise();
    _slideController->start();
}

void UpdateBanner::setFade(qreal value) {
    _opacity = value;
    if (!_fade)
        return;
    if (value >= 1.0) {
        // Fully shown: drawing through the effect costs every repaint, so it goes.
        setGraphicsEffect(nullptr);
        _fade = nullptr;
        update();
        return;
    }
    _fade->setOpacity(value);
}

void UpdateBanner::_openStore() {
    _checker.openUpdate();
}

void UpdateBanner::applyColors() {
    if (!_card)
        return;
    const AppColors& c = _appearance.colors();
    static_cast<BannerCard*>(_card)->surface = QColor::fromRgba(c.surface);
    static_cast<GlyphCircle*>(_glyph)->accent = QColor::fromRgba(c.accent);
    _glyph->update();
    _button->setColors(c);
    _card->update();
    update();
}

void UpdateBanner::applyTexts() {
    const S& s = _appearance.strings();
    setAccessibleName(s.updateAvailable());
    setAccessibleDescription(s.updateMessage());
    setLayoutDirection(_appearance.layoutDirection());
    if (!_card)
        return;
    _title->setText(s.updateAvailable());
    _message->setText(s.updateMessage());
    _button->setText(s.updateNow());
    _button->setAccessibleName(s.updateNow());
    placeCard();
}

QRect UpdateBanner::cardRect() const {
    return _card ? _card->geometry() : QRect();
}

void UpdateBanner::placeCard() {
    if (!_card)
        return;
    const int w = std::min(kCardWidth, std::max(0, width() - 32));
    const int forWidth = _card->heightForWidth(w);
    const int h = forWidth > 0 ? forWidth : _card->sizeHint().height();
    _card->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    update();
}

void UpdateBanner::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCard();
}

void UpdateBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0, 0, 0, qRound(255 * kScrimOpacity)));
    // A soft shadow below the card: a few widening, fading outlines, offset downwards.
    const QRectF card = QRectF(_card->geometry()).translated(0, 10);
    p.setPen(Qt::NoPen);
    for (int i = 1; i <= 12; ++i) {
        p.setBrush(QColor(0, 0, 0, 10));
        const qreal grow = i * 1.5;
        p.drawRoundedRect(card.adjusted(-grow, -grow, grow, grow), kCardRadius + grow,
                          kCardRadius + grow);
    }
}

// The layer takes every pointer event, so nothing below it reacts.
void UpdateBanner::mousePressEvent(QMouseEvent* event) {
    event->accept();
}
void UpdateBanner::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
void UpdateBanner::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}
void UpdateBanner::wheelEvent(QWheelEvent* event) {
    event->accept();
}

} // namespace qb
