// What every gallery program shares: the off-screen platform, its command line
// ("<output folder> [width height]"), waiting while the event loop runs and the picture of a
// view.
#pragma once

#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <optional>

namespace gallery {

// Before the application object: render off screen unless the caller chose a platform.
inline void useOffscreenByDefault() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

struct Output {
    QDir dir;
    QSize size{1280, 800};
};

// The folder (created) and the window size from the command line; on a fault prints why (the
// usage line when the folder is missing) and sets the exit code.
inline std::optional<Output> outputFromArguments(const char* usage, int argc, char** argv,
                                                 int& exitCode) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s\n", usage);
        exitCode = 2;
        return std::nullopt;
    }
    Output out{QDir(QString::fromLocal8Bit(argv[1]))};
    if (!QDir().mkpath(out.dir.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        exitCode = 1;
        return std::nullopt;
    }
    if (argc >= 4)
        out.size =
            QSize(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt());
    return out;
}

// Lets animations, loads and queued work run for a while.
inline void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The view as it is drawn now, at its size.
inline QImage picture(QWidget& view) {
    QImage img(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&img);
    return img;
}

} // namespace gallery
