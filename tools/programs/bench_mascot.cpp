// Paint costs of the mascot: one ring frame and one eye frame, rendered with the raster engine.

#include "widgets/quibo_face_parts.h"
#include "widgets/quibo_ring.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

const QColor kAccent = QColor::fromRgba(0xFF6366F1);

// A frame as the ring view draws it: the track copied from its cache, the arms stroked.
void ringFrame(benchmark::State& state, double progress, bool cached) {
    const int size = int(state.range(0));
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    qb::RingTrackCache cache;
    for (auto _ : state) {
        img.fill(Qt::transparent);
        QPainter p(&img);
        qb::QuiboRingPainter(progress, kAccent, size)
            .paint(p, QSizeF(size, size), cached ? &cache : nullptr);
    }
}

void BM_RingFrame(benchmark::State& state) {
    ringFrame(state, 0.637, true);
}

void BM_RingFrameFull(benchmark::State& state) {
    ringFrame(state, 1.0, true);
}

// Without the cache (a painter that scales): the translucent track is stroked every frame.
void BM_RingFrameUncached(benchmark::State& state) {
    ringFrame(state, 0.637, false);
}

// Filling the cache after a change of colour or size.
void BM_RingTrackCacheFill(benchmark::State& state) {
    const double size = double(state.range(0));
    QColor color = kAccent;
    for (auto _ : state) {
        qb::RingTrackCache cache;
        benchmark::DoNotOptimize(
            cache.image(qb::QuiboRingPainter(0.5, color, size), QSizeF(size, size), 1.0));
    }
}

// Building the coloured arms alone: the exact arc-length cut and the mirror.
void BM_RingProgressPaths(benchmark::State& state) {
    const double size = double(state.range(0));
    double p = 0.1;
    for (auto _ : state) {
        p = p > 0.99 ? 0.1 : p + 0.0137;
        benchmark::DoNotOptimize(qb::QuiboRingPainter(p, kAccent, size)
                                     .generateProgressPaths({size / 2, size / 2}, size));
    }
}

void BM_EyeFrame(benchmark::State& state) {
    const double size = double(state.range(0));
    const double k = size / 280.0;
    const int side = int(std::ceil(60.0 * k));
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    qb::face::EyePainter eye{"42", kAccent, Qt::white, 0.6, k, QFont()};
    for (auto _ : state) {
        img.fill(Qt::transparent);
        QPainter p(&img);
        eye.paint(p, QSizeF(60.0 * k, 60.0 * k));
    }
}

} // namespace

BENCHMARK(BM_RingFrame)->Arg(220)->Arg(450)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RingFrameFull)->Arg(220)->Arg(450)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RingFrameUncached)->Arg(220)->Arg(450)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RingTrackCacheFill)->Arg(220)->Arg(450)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RingProgressPaths)->Arg(450)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EyeFrame)->Arg(220)->Arg(450)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
