/*
 * Checks the display list and the bounds derived from a display, first inside this process against
 * Qt's own screens, then against a virtual X server with two screens. The second part needs a
 * child process, because a Qt application chooses its platform plugin once, at start-up.
 * TwoScreenXvfb starts the server and publishes its name, the test hands that name to
 * display_probe through the environment, and the probe's printed lines are compared. Without a
 * usable Xvfb that test is skipped.
 */
#include "platform/display_enumerator.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(QtDisplayEnumerator, ListsTheApplicationsScreensPrimaryFirst) {
    qb::QtDisplayEnumerator enumerator;
    const QList<qb::Display> displays = enumerator.displays();
    // Also guards the calls to first() below, which need a list that is not empty.
    ASSERT_EQ(displays.size(), QGuiApplication::screens().size());
    const QScreen* primary = QGuiApplication::primaryScreen();
    // The offscreen screen has no name; every display still gets an identifier.
    EXPECT_EQ(displays.first().id,
              primary->name().isEmpty() ? QStringLiteral("display-0") : primary->name());
    EXPECT_EQ(displays.first().size, QSizeF(primary->geometry().size()));
    // The position comes from the available area, which leaves out panels and docks, while the
    // size above is that of the whole screen.
    EXPECT_EQ(displays.first().visiblePosition, QPointF(primary->availableGeometry().topLeft()));
}

TEST(Display, BoundsUseTheVisibleCornerAndTheFullSize) {
    // The fraction is cut off, not rounded: 1920.6 becomes 1920.
    EXPECT_EQ((qb::Display{QStringLiteral("a"), QSizeF(1920.6, 1080), QPointF(1280, 40)}.bounds()),
              QRect(1280, 40, 1920, 1080));
    // A display without a known position is placed at the origin.
    EXPECT_EQ((qb::Display{QStringLiteral("b"), QSizeF(1024, 768), std::nullopt}.bounds()),
              QRect(0, 0, 1024, 768));
}

// A private X server with two screens of different sizes.
class TwoScreenXvfb {
public:
    // Returns true only once the server accepts clients; display is set just then and stays empty
    // otherwise.
    bool start() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        // Starting from the process id keeps test processes running side by side mostly apart.
        // Process 1234 begins at 134 and tries up to 153.
        for (int n = 100 + int(getpid() % 300), tries = 0; tries < 20; ++n, ++tries) {
            // An X server holds this lock file while it uses the number, so a taken one is passed
            // over without starting anything.
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            _server.start(xvfb,
                          {QStringLiteral(":%1").arg(n), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("1280x800x24"), QStringLiteral("-screen"),
                           QStringLiteral("1"), QStringLiteral("1024x768x24")});
            // A program that cannot be launched will not do better with another number, so this
            // gives up.
            if (!_server.waitForStarted(5000))
                return false;
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            // The socket file shows that the server is listening. The wait also ends when the
            // process exits, and the state is checked again because the socket may belong to
            // another server.
            if (qbtest::waitUntil([&] {
                    return QFile::exists(socket) || _server.state() == QProcess::NotRunning;
                }) &&
                _server.state() == QProcess::Running) {
                display = QStringLiteral(":%1").arg(n);
                return true;
            }
            _server.waitForFinished(1000); // lost a race for that number: try the next
        }
        return false;
    }
    ~TwoScreenXvfb() {
        if (_server.state() != QProcess::NotRunning) {
            // A polite stop lets the server remove its lock and socket files; killing it is the
            // last resort after three seconds.
            _server.terminate();
            if (!_server.waitForFinished(3000))
                _server.kill();
        }
    }
    QString display;

private:
    QProcess _server;
};

TEST(QtDisplayEnumeratorUnderX11, ReportsTwoScreensWithTheirSizesPrimaryFirst) {
    TwoScreenXvfb x;
    if (!x.start())
        GTEST_SKIP() << "no Xvfb";
    QProcess probe;
    // Starts from a copy of this process's environment, so the probe keeps its search paths and
    // only the entries below differ.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), x.display);
    // No session bus: the X11 platform would otherwise try to start one for its theme.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=/nonexistent/qb-no-bus"));
    // In a sanitizer build, libdbus's own leak must not fail the probe.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    probe.setProcessEnvironment(env);
    probe.start(QDir(qbtest::testBinDir()).filePath(QStringLiteral("display_probe")), {});
    ASSERT_TRUE(probe.waitForFinished(20000));
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().constData();
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line with the count, then one per display, its fields separated by spaces: the
    // identifier first, the size second.
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("count 2"));
    const QStringList first = lines[1].split(QLatin1Char(' '));
    const QStringList second = lines[2].split(QLatin1Char(' '));
    ASSERT_EQ(first.size(), 3);
    ASSERT_EQ(second.size(), 3);
    // Screen 0 was started as 1280x800 and is the primary one, so it has to come first.
    EXPECT_EQ(first[1], QStringLiteral("1280x800"));
    EXPECT_EQ(second[1], QStringLiteral("1024x768"));
    EXPECT_NE(first[0], second[0]) << "each display has its own identifier";
}

} // namespace
