// Renders the mascot (ring, face and session counter) in many states into PNG files, to look at.
// Usage: mascot_gallery <output folder>

#include "gallery_support.h"
#include "module/tray_indicator.h"
#include "theme/app_theme.h"
#include "widgets/pomodoro_counter.h"
#include "widgets/quibo_face.h"
#include "widgets/quibo_face_parts.h"
#include "widgets/quibo_ring.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kThemeNames[] = {"midnight", "ocean",  "forest",    "sunset",
                                       "lavender", "rose",   "coffee",    "arctic",
                                       "neon",     "cherry", "blackWhite"};

struct Scene {
    qb::AppThemeType theme = qb::AppThemeType::midnight;
    int size = 280;
    double progress = 1.0;
    bool running = false;
    bool isBreak = false;
    QString minutes = "25";
    QString seconds = "00";
    int completed = 3;
    int goal = 8;
    int idleMs = 0;        // how far the idle wiggle has gone
    int holdMs = -1;       // >= 0: the nose held that long after the long press was recognised
    bool blinking = false; // catch the seconds eye half closed
};

QImage render(const Scene& s) {
    const qb::AppColors c = qb::AppTheme::colorsFor(s.theme);
    qb::FakeAnimationClock clock;

    QWidget stage;
    stage.setAutoFillBackground(true);
    QPalette pal = stage.palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(c.background));
    stage.setPalette(pal);

    auto* ring = new qb::QuiboRing(&stage);
    ring->setSize(s.size);
    ring->setColor(QColor::fromRgba(c.accent));
    ring->setProgress(s.progress);

    auto* face = new qb::QuiboFace(clock, &stage);
    face->setSize(s.size);
    face->setColor(QColor::fromRgba(c.accent));
    face->setTextColor(QColor::fromRgba(c.eyeTextColor()));
    face->setMinutes(s.minutes);
    face->setSeconds(s.blinking ? "59" : s.seconds);
    face->setBreak(s.isBreak);
    face->setRunning(s.running);
    clock.advance(400); // the mouth's cross-fade is over
    if (s.blinking) {
        face->setSeconds(s.seconds);
        clock.advance(200);
    }
    if (!s.running) {
        // Restart the idle wiggle from its beginning, then let it run.
        face->setRunning(true);
        face->setRunning(false);
        clock.advance(s.idleMs);
    }
    if (s.holdMs >= 0) {
        QWidget* nose = face->nose();
        const QPointF at = face->nose()->hitBox().center();
        QMouseEvent press(QEvent::MouseButtonPress, at, nose->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(nose, &press);
        clock.advance(face->nose()->longPressDelayMs() + s.holdMs);
    }

    auto* counter = new qb::PomodoroCounter(&stage);
    counter->setActiveColor(QColor::fromRgba(c.accent));
    counter->setGlowColor(QColor::fromRgba(c.accentDim));
    counter->setBackgroundColor(QColor::fromRgba(c.surface));
    counter->setGoal(s.goal);
    counter->setCompleted(s.completed);
    counter->resize(counter->sizeHint());

    const int margin = 20;
    const int width = std::max(s.size, counter->width()) + 2 * margin;
    stage.resize(width, margin + s.size + 30 + counter->height() + margin);
    ring->move((width - s.size) / 2, margin);
    face->move((width - s.size) / 2, margin);
    counter->move((width - counter->width()) / 2, margin + s.size + 30);

    return gallery::picture(stage);
}

// One round of the idle wiggle at 60 frames a second, as drawn (the still stretches take no
// frames) beside the exact angle of each moment: pairs of nose crops, drawn | exact, in a grid.
// Prints how many frames differ and by how much.
QImage wiggleFrames(int size) {
    const qb::AppColors c = qb::AppTheme::colorsFor(qb::AppThemeType::midnight);
    qb::FakeAnimationClock clock(0);
    QWidget stage;
    stage.setAutoFillBackground(true);
    QPalette pal = stage.palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(c.background));
    stage.setPalette(pal);
    stage.resize(2 * size, size);
    auto* drawn = new qb::QuiboFace(clock, &stage);
    auto* exact = new qb::QuiboFace(clock, &stage);
    exact->setReduceMotion(true); // no driver of its own: its nose is set by hand below
    exact->move(size, 0);
    for (qb::QuiboFace* f : {drawn, exact}) {
        f->setSize(size);
        f->setColor(QColor::fromRgba(c.accent));
        f->setTextColor(QColor::fromRgba(c.eyeTextColor()));
        f->setMinutes("25");
        f->setSeconds("00");
    }
    const QRect nose = drawn->nose()->geometry().adjusted(-4, -4, 4, 4);
    constexpr int kFrames = qb::face::kIdleMs / 16 + 1;
    constexpr int kColumns = 12;
    const int cellW = 2 * nose.width() + 6;
    const int cellH = nose.height() + 6;
    QImage sheet(kColumns * cellW, (kFrames + kColumns - 1) / kColumns * cellH,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::black);
    QPainter p(&sheet);
    int differing = 0;
    int largest = 0;
    for (int i = 0; i < kFrames; ++i) {
        if (i > 0)
            clock.advance(16, 16);
        exact->nose()->setIdleValue(std::fmod(double(clock.nowMs()) / qb::face::kIdleMs, 1.0));
        QImage frame(stage.size(), QImage::Format_ARGB32_Premultiplied);
        stage.render(&frame);
        const QImage a = frame.copy(nose);
        const QImage b = frame.copy(nose.translated(size, 0));
        int diff = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
                diff =
                    std::max({diff, std::abs(qRed(pa) - qRed(pb)),
                              std::abs(qGreen(pa) - qGreen(pb)), std::abs(qBlue(pa) - qBlue(pb))});
            }
        differing += diff > 0;
        largest = std::max(largest, diff);
        const QPoint at((i % kColumns) * cellW, (i / kColumns) * cellH);
        p.drawImage(at, a);
        p.drawImage(at + QPoint(nose.width() + 2, 0), b);
    }
    p.end();
    std::printf("wiggle at size %d: %d frames, %d differ from the exact angle, largest channel "
                "difference %d of 255\n",
                size, kFrames, differing, largest);
    return sheet;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: mascot_gallery <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    int written = 0;
    const auto save = [&](const QString& name, const Scene& s) {
        const QString path = out.filePath(name + ".png");
        if (!render(s).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return;
        }
        ++written;
    };

    // Every theme, mid-session.
    for (std::size_t i = 0; i < qb::kAllThemes.size(); ++i) {
        Scene s;
        s.theme = qb::kAllThemes[i];
        s.progress = 0.6;
        s.running = true;
        s.minutes = "14";
        s.seconds = "59";
        save(QStringLiteral("theme_%1").arg(QLatin1String(kThemeNames[i])), s);
    }
    // Sizes and progress values, in the three states.
    struct State {
        const char* name;
        bool running;
        bool isBreak;
    };
    const State states[] = {{"idle", false, false}, {"focus", true, false}, {"break", true, true}};
    for (int size : {220, 280, 450}) {
        for (double progress : {1.0, 0.75, 0.5, 0.1, 0.0005}) {
            for (const State& st : states) {
                Scene s;
                s.theme = st.isBreak ? qb::AppThemeType::forest : qb::AppThemeType::ocean;
                s.size = size;
                s.progress = progress;
                s.running = st.running;
                s.isBreak = st.isBreak;
                s.idleMs = 500; // mid-wiggle
                s.minutes = QString::number(int(progress * 25)).rightJustified(2, '0');
                save(QStringLiteral("size%1_p%2_%3")
                         .arg(size)
                         .arg(int(progress * 10000), 5, 10, QLatin1Char('0'))
                         .arg(QLatin1String(st.name)),
                     s);
            }
        }
    }
    // Moments: a blink, a long press, the number counter.
    Scene blink;
    blink.running = true;
    blink.progress = 0.3;
    blink.blinking = true;
    blink.seconds = "58";
    save("moment_blink", blink);
    Scene hold;
    hold.theme = qb::AppThemeType::sunset;
    hold.progress = 0.8;
    hold.holdMs = 1000;
    save("moment_long_press", hold);
    Scene many;
    many.theme = qb::AppThemeType::lavender;
    many.goal = 12;
    many.completed = 5;
    save("counter_5_of_12", many);
    Scene none;
    none.theme = qb::AppThemeType::neon;
    none.goal = 0;
    save("counter_goal_0", none);

    // The tray icon at its sizes, filling up, on a light and a dark panel, in every theme.
    {
        const int sides[] = {22, 32, 48, 64};
        const double fills[] = {0.0, 0.25, 0.5, 0.75, 1.0};
        const int cell = 72;
        QImage sheet(cell * 5 * 2, cell * 4 * int(qb::kAllThemes.size()),
                     QImage::Format_ARGB32_Premultiplied);
        QPainter p(&sheet);
        for (std::size_t t = 0; t < qb::kAllThemes.size(); ++t) {
            const QColor accent =
                QColor::fromRgb(qb::AppTheme::colorsFor(qb::kAllThemes[t]).accent);
            for (int row = 0; row < 4; ++row) {
                for (int col = 0; col < 10; ++col) {
                    const QRect box(col * cell, (int(t) * 4 + row) * cell, cell, cell);
                    p.fillRect(box, col < 5 ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xee, 0xee, 0xee));
                    const int side = sides[row];
                    p.drawImage(box.center() - QPoint(side / 2, side / 2),
                                qb::TrayIndicator::headIcon(fills[col % 5], accent, side));
                }
            }
        }
        p.end();
        if (sheet.save(out.filePath(QStringLiteral("tray_icons.png"))))
            ++written;
    }

    for (const int size : {280, 450}) {
        const QString path = out.filePath(QStringLiteral("wiggle_frames_%1.png").arg(size));
        if (wiggleFrames(size).save(path))
            ++written;
    }

    std::printf("%d images written to %s\n", written, qPrintable(out.absolutePath()));
    return written > 0 ? 0 : 1;
}
