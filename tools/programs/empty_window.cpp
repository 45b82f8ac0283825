// The smallest program on the same stack: one frameless, maximised Qt Widgets window that fills
// itself and shows a time. The measurement script runs it beside the real program, so that the
// figures show what the toolkit itself costs.

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class Plain final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x12, 0x12, 0x12));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("25:00"));
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Plain window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.resize(800, 600);
    window.showMaximized();
    return app.exec();
}
