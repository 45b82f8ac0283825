/*
 * Lays out, paints and drives the grid of achievement cards. One pure function turns the grid's
 * own width into columns, gaps and card boxes; another turns the window's width into the sizes of
 * a card's content. The grid owns the cards, reuses them when the list is set again, and hands
 * them geometry and sizes when it or the window is resized, when the layout direction changes and
 * when cards are added. A card stores no positions: painting and the rectangle getters both run
 * the same layout, so they agree.
 */
#include "widgets/achievements_sheet_parts.h"

#include "l10n/l10n_helper.h"
#include "l10n/language_fonts.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/icon_font.h"
#include "widgets/kit/scroll_list.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace qb::achieve {

namespace {

constexpr double kFourColumnsAbove = 500;
constexpr double kWideGapAbove = 400;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kDimmed = 0x80FFFFFF;

// Multiplies the colour's own alpha instead of replacing it: 0x80FFFFFF at 0.5 ends near 0.25.
QColor withOpacity(QRgb c, qreal opacity) {
    QColor color = QColor::fromRgba(c);
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QFont textFont(double pixelSize, QFont::Weight weight) {
    return kitFont(std::max(1, int(std::lround(pixelSize))), weight);
}

QFont emojiAt(double pixelSize) {
    return emojiFont(textFont(pixelSize, QFont::Normal));
}

// Up to `maxLines` lines of the text wrapped at word boundaries to the width; the last line is
// elided when the text does not fit.
QStringList wrapLines(const QString& text, const QFont& font, qreal width, int maxLines) {
    QStringList lines;
    // An empty list makes layoutParts leave out both the description's box and the gap above it.
    if (text.isEmpty() || width <= 0)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks between words where it can, and inside a word only when that word alone is wider than
    // the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before the line's start and length are read, because it decides
        // where the line ends.
        line.setLineWidth(width);
        // With maxLines at 2, the second pass finds one line stored and takes everything from its
        // own start to the end of the text. simplified() turns line breaks and runs of spaces into
        // single spaces, so the result is one drawable line. maxLines must be at least 1; with 0
        // this test would not match and nothing would limit the lines.
        if (lines.size() == maxLines - 1) {
            // The last line takes the rest of the text, elided.
            const QString rest = text.mid(line.textStart());
            lines.append(QFontMetricsF(font).elidedText(rest.simplified(), Qt::ElideRight, width));
            break;
        }
        // The space at a wrap point belongs to the line before it; left in, it would push centred
        // text off the middle.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

// Gaps lie only between rows: ten cards in four columns make three rows, so three card heights and
// two gaps. The test for no rows keeps an empty grid at 0 instead of minus one gap.
double GridMetrics::heightFor(int count) const {
    const int rows = rowsFor(count);
    return rows <= 0 ? 0 : rows * cardHeight + (rows - 1) * gap;
}

// In four columns, index 5 is row 1, column 1. The division needs columns above zero, which
// gridMetrics guarantees.
QRectF GridMetrics::cardRect(int index) const {
    const int row = index / columns;
    const int column = index % columns;
    return {column * (cardWidth + gap), row * (cardHeight + gap), cardWidth, cardHeight};
}

GridMetrics gridMetrics(double availableWidth) {
    GridMetrics m{};
    const double width = std::max(0.0, availableWidth);
    // Both limits are exclusive: at exactly 500 there are still three columns, and at exactly 400
    // the gap is still 8. A width of 600 gives four columns with gaps of 12, so cards are (600 -
    // 36) / 4 = 141 wide and 141 / 0.75 = 188 high.
    m.columns = width > kFourColumnsAbove ? 4 : 3;
    m.gap = width > kWideGapAbove ? 12 : 8;
    // A width smaller than the gaps alone, such as 10 against 16, would otherwise give a negative
    // card width.
    m.cardWidth = std::max(0.0, (width - (m.columns - 1) * m.gap) / m.columns);
    m.cardHeight = m.cardWidth / kCardAspect;
    return m;
}

// At a window width of 400 the emoji is 24, the name 10, the check mark 12 and the padding 8,
// while the description's 7.2 is raised to 8. At 800 the padding has just reached its upper limit
// of 16 and the other four are held at theirs.
CardMetrics cardMetrics(double windowWidth) {
    const double w = std::max(0.0, windowWidth);
    return {
        .emoji = std::clamp(0.06 * w, 20.0, 40.0),
        .name = std::clamp(0.025 * w, 10.0, 16.0),
        .description = std::clamp(0.018 * w, 8.0, 12.0),
        .check = std::clamp(0.03 * w, 12.0, 20.0),
        .padding = std::clamp(0.02 * w, 6.0, 16.0),
    };
}

// --- AchievementCard -----------------------------------------------------------------------

AchievementCard::AchievementCard(QWidget* parent) : QWidget(parent) {
    // Cards take focus by Tab and by click; the grid's arrow keys start from the focused card.
    setFocusPolicy(Qt::StrongFocus);
    // A width of 0 gives the smallest allowed sizes, so the card can be laid out before the grid
    // sends the real ones.
    _metrics = cardMetrics(0);
}

void AchievementCard::setAchievement(const QString& id, const QString& emoji, bool unlocked,
                                     const QString& name, const QString& description) {
    _id = id;
    _emoji = emoji;
    _unlocked = unlocked;
    _name = name;
    _description = description;
    update();
}

void AchievementCard::setColors(const AppColors& colors) {
    if (colors == _colors)
        return;
    _colors = colors;
    update();
}

void AchievementCard::setMetrics(const CardMetrics& metrics) {
    _metrics = metrics;
    update();
}

// Stacks the parts from top to bottom for the current size, metrics and texts. Nothing is cached,
// so a setter has only to ask for a repaint. Parts that are not shown keep an empty rectangle.
AchievementCard::Layout AchievementCard::layoutParts() const {
    Layout l;
    const double p = _metrics.padding;
    const double inner = std::max(0.0, width() - 2 * p);
    const QFont nameFont = textFont(_metrics.name, QFont::DemiBold);
    const QFont descFont = textFont(_metrics.description, QFont::Normal);
    const double emojiLine = std::ceil(QFontMetricsF(emojiAt(_metrics.emoji)).height());
    const double nameLine = std::ceil(QFontMetricsF(nameFont).height());
    const double descLine = std::ceil(QFontMetricsF(descFont).height());
    l.lines = wrapLines(_description, descFont, inner, 2);

    // Room for two description lines and the check mark in every card, so that emojis and
    // names line up across a row whatever is unlocked and however long the texts are.
    const double total =
        emojiLine + 0.3 * p + nameLine + 0.2 * p + 2 * descLine + 0.3 * p + _metrics.check;
    // Centred in the card; a card too small for its content starts at its padding.
    double y = std::max(p, (height() - total) / 2);
    // With a padding of 8 and a total of 100, a card 160 high starts at 30; one 110 high starts at
    // 8, because the centred position of 5 would cut into the padding.
    l.emoji = QRectF(p, y, inner, emojiLine);
    y += emojiLine + 0.3 * p;
    l.name = QRectF(p, y, inner, nameLine);
    y += nameLine;
    // From here on only the lines that exist take up space, so the check mark sits closer under a
    // one-line description. The emoji and the name are already placed and do not move.
    if (!l.lines.isEmpty()) {
        y += 0.2 * p;
        l.description = QRectF(p, y, inner, l.lines.size() * descLine);
        y += l.lines.size() * descLine;
    }
    if (_unlocked) {
        y += 0.3 * p;
        l.check = QRectF((width() - _metrics.check) / 2, y, _metrics.check, _metrics.check);
    }
    return l;
}

QRectF AchievementCard::emojiRect() const {
    return layoutParts().emoji;
}

QRectF AchievementCard::nameRect() const {
    return layoutParts().name;
}

QRectF AchievementCard::descriptionRect() const {
    return layoutParts().description;
}

QRectF AchievementCard::checkRect() const {
    return layoutParts().check;
}

QStringList AchievementCard::descriptionLines() const {
    return layoutParts().lines;
}

void AchievementCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    if (_unlocked) {
        // A pen is centred on its path, so the path moves in by half the border, 1 pixel, and its
        // radius shrinks by the same amount. The outer edge then has the same shape as a locked
        // card's.
        const qreal half = kBorderWidth / 2;
        p.setPen(QPen(rgba(_colors.accent), kBorderWidth));
        p.setBrush(withOpacity(_colors.accent, 0.2));
        p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kRadius - half,
                          kRadius - half);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(rgba(_colors.card));
        p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    }

    const Layout l = layoutParts();
    const int centred = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
    // A locked achievement's emoji is faded.
    p.save();
    // Opacity is set on the painter because a colour glyph does not take its colour from the pen.
    // The save and restore around it keep the fade off the name and description, which are dimmed
    // by colour instead.
    if (!_unlocked)
        p.setOpacity(0.5);
    p.setFont(emojiAt(_metrics.emoji));
    p.setPen(rgba(kWhite));
    p.drawText(l.emoji, centred, _emoji);
    p.restore();

    const QFont nameFont = textFont(_metrics.name, QFont::DemiBold);
    p.setFont(nameFont);
    p.setPen(rgba(_unlocked ? kWhite : kDimmed));
    p.drawText(l.name, centred,
               QFontMetricsF(nameFont).elidedText(_name, Qt::ElideRight, l.name.width()));

    const QFont descFont = textFont(_metrics.description, QFont::Normal);
    // layoutParts made this box a whole number of lines high, so the division gives back the line
    // height; the test avoids dividing by zero when there is no description.
    const qreal descLine = l.lines.isEmpty() ? 0 : l.description.height() / l.lines.size();
    p.setFont(descFont);
    p.setPen(rgba(kDimmed));
    for (int i = 0; i < l.lines.size(); ++i)
        p.drawText(QRectF(l.description.left(), l.description.top() + i * descLine,
                          l.description.width(), descLine),
                   centred, l.lines[i]);

    if (_unlocked)
        paintIcon(p, l.check, Icons::checkCircle, _metrics.check, rgba(_colors.success));

    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        // A 2 pixel pen centred 3 pixels in covers pixels 2 to 4, so the ring starts where the
        // accent border ends and both stay visible.
        p.setPen(QPen(withOpacity(kWhite, 0.8), 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), kRadius - 3, kRadius - 3);
    }
}

void AchievementCard::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    ensureVisibleInScrollArea(this);
    update();
}

void AchievementCard::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// The fonts are derived from the application font during painting, so a repaint is enough to pick
// up a new one.
void AchievementCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
        update();
    QWidget::changeEvent(event);
}

// --- AchievementGrid -----------------------------------------------------------------------

AchievementGrid::AchievementGrid(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The height depends on how many columns fit, so the parent layout has to ask heightForWidth
    // for it.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Cards are matched to achievements by position, not by id. Surplus cards are deleted from the end
// and new ones appended, then each card is filled afresh. Existing cards survive a refresh, so
// keyboard focus is kept when only an achievement's state changes.
void AchievementGrid::setAchievements(const QList<Achievement>& achievements, const S& s) {
    while (_cards.size() > achievements.size())
        delete _cards.takeLast();
    bool added = false;
    while (_cards.size() < achievements.size()) {
        auto* card = new AchievementCard(this);
        // The grid's setColors reached only the cards that existed then, so a new card needs the
        // current palette here.
        card->setColors(_colors);
        if (!_cards.isEmpty())
            setTabOrder(_cards.last(), card);
        _cards.append(card);
        // A child created after its parent became visible stays hidden until it is shown.
        card->show();
        added = true;
    }
    for (int i = 0; i < achievements.size(); ++i) {
        const Achievement& a = achievements[i];
        const QString name = L10nHelper::achievementName(s, a.id);
        const QString description = L10nHelper::achievementDescription(s, a.id);
        AchievementCard* card = _cards[i];
        card->setAchievement(a.id, a.icon, a.unlocked, name, description);
        card->setAccessibleName(name);
        card->setAccessibleDescription(
            description + QStringLiteral(". ") +
            (a.unlocked ? s.achievementStateUnlocked() : s.achievementStateLocked()));
    }
    // New cards have no geometry yet and may have started a new row, so the parent layout is told
    // and the cards are placed at once. A resize cannot be relied on for this: the grid may keep
    // its size.
    if (added) {
        updateGeometry();
        placeCards();
    }
}

void AchievementGrid::setColors(const AppColors& colors) {
    _colors = colors;
    for (AchievementCard* card : _cards)
        card->setColors(colors);
}

double AchievementGrid::windowWidth() const {
    return window()->width();
}

// Uses the same gridMetrics as placeCards, so the height fits what is placed; rounding up keeps a
// fraction of the last row from being cut off.
int AchievementGrid::heightForWidth(int width) const {
    return int(std::ceil(gridMetrics(width).heightFor(int(_cards.size()))));
}

QSize AchievementGrid::sizeHint() const {
    const int w = std::max(width(), 300);
    return {w, heightForWidth(w)};
}

// Boxes come from the grid's width, content sizes from the window's. The window width used is
// remembered so that eventFilter can skip resizes that change only the height.
void AchievementGrid::placeCards() {
    const GridMetrics grid = gridMetrics(width());
    const CardMetrics card = cardMetrics(windowWidth());
    _lastWindowWidth = window()->width();
    for (int i = 0; i < _cards.size(); ++i) {
        // The corner constructor of QRect takes the last pixel inside the box, hence the minus
        // one: edges at 12 and 153 give pixels 12 to 152, a width of 141.
        const QRectF r = grid.cardRect(i);
        // Rounded edges, so neighbouring cards keep exact gaps.
        const QRect box(QPoint(int(std::lround(r.left())), int(std::lround(r.top()))),
                        QPoint(int(std::lround(r.right())) - 1, int(std::lround(r.bottom())) - 1));
        // cardRect counts columns from the left; this mirrors the box for a right-to-left layout.
        _cards[i]->setGeometry(QStyle::visualRect(layoutDirection(), rect(), box));
        _cards[i]->setMetrics(card);
    }
}

// The top-level window can change when the grid gets a new parent, so each resize checks it and
// moves the event filter along. A grid that is its own window needs no filter, since its resizes
// arrive here anyway.
void AchievementGrid::resizeEvent(QResizeEvent*) {
    if (_watchedWindow != window()) {
        if (_watchedWindow)
            _watchedWindow->removeEventFilter(this);
        _watchedWindow = window();
        if (_watchedWindow != this)
            _watchedWindow->installEventFilter(this);
    }
    placeCards();
}

bool AchievementGrid::eventFilter(QObject* watched, QEvent* event) {
    // The card's sizes follow the window, which may change without the grid changing.
    if (watched == _watchedWindow && event->type() == QEvent::Resize &&
        window()->width() != _lastWindowWidth)
        placeCards();
    return QWidget::eventFilter(watched, event);
}

// A change of direction mirrors the cards without resizing the grid, so no resize event would
// place them again.
void AchievementGrid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange)
        placeCards();
    QWidget::changeEvent(event);
}

// Cards do not handle the arrow keys, so Qt passes them up to the grid. With ten cards in four
// columns, Down moves from 5 to 9, and from 7 it would reach 11, which is ignored. Left and Right
// follow list order and run on into the neighbouring row: Left from 4 goes to 3. They swap in a
// right-to-left layout.
void AchievementGrid::keyPressEvent(QKeyEvent* event) {
    const int index = _cards.indexOf(qobject_cast<AchievementCard*>(focusWidget()));
    const int columns = gridMetrics(width()).columns;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int next = -1;
    switch (event->key()) {
    case Qt::Key_Left:
        next = index + (rtl ? 1 : -1);
        break;
    case Qt::Key_Right:
        next = index + (rtl ? -1 : 1);
        break;
    case Qt::Key_Up:
        next = index - columns;
        break;
    case Qt::Key_Down:
        next = index + columns;
        break;
    default:
        break;
    }
    // The test on index matters when no card has focus: -1 plus one step would otherwise select
    // card 0. Other keys leave next at -1 and are ignored here too.
    if (index < 0 || next < 0 || next >= _cards.size()) {
        // Past the first or last row the arrows scroll the sheet.
        event->ignore();
        return;
    }
    _cards[next]->setFocus(Qt::OtherFocusReason);
    event->accept();
}

} // namespace qb::achieve
