#include "screens/save_notice.h"

#include "theme/app_theme.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/icon_font.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace qb {

namespace {
constexpr int kMessagePx = 14;
constexpr int kFolderPx = 12;
constexpr int kRadius = 12;
constexpr int kMarkWidth = 6;
} // namespace

SaveNotice::SaveNotice(QWidget* screen) : QWidget(screen) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    // The same on both sides: the mark stands on the leading edge, left or right.
    row->setContentsMargins(10 + kMarkWidth, 10, 10 + kMarkWidth, 10);
    row->setSpacing(8);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    _message = makeText({}, kMessagePx, Qt::white, QFont::DemiBold);
    _message->setWordWrap(true);
    _folder = makeText({}, kFolderPx, Qt::white);
    _folder->setWordWrap(true);
    // A path is one word to the layout: let it break anywhere rather than widen the notice.
    _folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(_message);
    column->addWidget(_folder);
    row->addLayout(column, 1);
    _dismiss = new IconButton(Icons::close, Qt::white, 20, this);
    // The screen keeps the keyboard (Space must reach the timer); a click dismisses.
    _dismiss->setFocusPolicy(Qt::NoFocus);
    row->addWidget(_dismiss, 0, Qt::AlignTop);
    connect(_dismiss, &IconButton::clicked, this, [this] {
        _dismissed = _message->text();
        showOrHide();
    });
    screen->installEventFilter(this);
    hide();
}

void SaveNotice::setProblem(const QString& message, const QString& folder) {
    if (message.isEmpty())
        _dismissed.clear(); // the next problem is news again
    _message->setText(message);
    _folder->setText(folder);
    _folder->setVisible(!folder.isEmpty());
    showOrHide();
}

void SaveNotice::setColors(const AppColors& colors) {
    _background = QColor::fromRgba(colors.card);
    _mark = QColor::fromRgba(colors.danger);
    setTextColor(_message, QColor::fromRgba(colors.text));
    setTextColor(_folder, QColor::fromRgba(colors.textDim));
    _dismiss->setColor(QColor::fromRgba(colors.text));
    update();
}

void SaveNotice::setDismissName(const QString& name) {
    _dismiss->setAccessibleName(name);
    _dismiss->setToolTip(name);
}

void SaveNotice::showOrHide() {
    const bool wanted = !_message->text().isEmpty() && _message->text() != _dismissed;
    setAccessibleName(_message->text());
    if (wanted) {
        place();
        show();
        raise();
    } else {
        hide();
    }
}

void SaveNotice::place() {
    const QWidget* screen = parentWidget();
    const int width = std::min(kMaxWidth, screen->width() - 2 * kMargin);
    const int height = std::max(layout()->heightForWidth(width), layout()->minimumSize().height());
    setGeometry((screen->width() - width) / 2, kMargin, width, height);
}

bool SaveNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && isVisible()) {
        // Sheets and dialogs arrive as new children of the screen and may raise themselves
        // as they open: stay above them, once they have.
        if (event->type() == QEvent::ChildAdded)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (isVisible())
                        raise();
                },
                Qt::QueuedConnection);
        else if (event->type() == QEvent::Resize)
            place();
    }
    return QWidget::eventFilter(watched, event);
}

void SaveNotice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(path, _background);
    // The mark along the leading edge, clipped to the card's rounded corners.
    p.setClipPath(path);
    const int x = layoutDirection() == Qt::RightToLeft ? width() - kMarkWidth : 0;
    p.fillRect(x, 0, kMarkWidth, height(), _mark);
}

} // namespace qb
