// The smallest program on the same stack: one frameless, maximised Qt Widgets window that fills
// itself and shows a time. With --animate it also turns a small shape back and forth 60 times a
// second, repainting only that shape's square, as the mascot's nose does. The measurement script
// runs it beside the real program, so that the figures show what the toolkit itself costs.

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <numbers>

namespace {

class Plain final : public QWidget {
public:
    explicit Plain(bool animate) {
        if (!animate)
            return;
        _elapsed.start();
        _timer.setInterval(16);
        _timer.setTimerType(Qt::PreciseTimer);
        connect(&_timer, &QTimer::timeout, this, [this] {
            _angle = 0.25 * std::sin(2.0 * std::numbers::pi * 3.2 * _elapsed.elapsed() / 1000.0);
            update(QRect(width() / 2 - 40, height() / 2 - 40, 80, 80));
        });
        _timer.start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x12, 0x12, 0x12));
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(0, 0, 0, -200), Qt::AlignCenter, QStringLiteral("25:00"));
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(_angle * 180.0 / std::numbers::pi);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF4, 0x43, 0x36));
        p.drawRoundedRect(QRectF(-18.0, -13.0, 36.0, 26.0), 10.0, 10.0);
    }

private:
    QElapsedTimer _elapsed;
    QTimer _timer;
    double _angle = 0.0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Plain window(app.arguments().contains(QStringLiteral("--animate")));
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.resize(800, 600);
    window.showMaximized();
    return app.exec();
}
