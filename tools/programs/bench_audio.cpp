// Figures of the audio path, printed, never judged: the longest stall of the event loop around
// each thing a user does with sound (the first start of a session, a switch of sound, the end of
// a session, adding a file), resident memory idle and while a loop plays, and CPU while it plays.
// Run it under tools/measure_audio.py, which gives it a private sound server and records what
// is heard (play-to-sound latency).
//
//   bench_audio <appSupportDir> <assetsDir> <userFile>
//
// Prints one JSON object per line; "t" is CLOCK_MONOTONIC in ms.

#include "platform/audio_player_qt.h"
#include "platform/file_picker.h"
#include "platform/logger.h"
#include "providers/audio_provider.h"
#include "providers/preference_store.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {

double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

void emitEvent(const QString& name, QJsonObject fields = {}) {
    fields.insert(QStringLiteral("event"), name);
    fields.insert(QStringLiteral("t"), nowMs());
    std::printf("%s\n", QJsonDocument(fields).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

double rssMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double cpuSeconds() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    std::size_t pos = text.rfind(')') + 2;
    for (int field = 0; field < 11; ++field)
        pos = text.find(' ', pos) + 1;
    const double ticks =
        std::stod(text.substr(pos)) + std::stod(text.substr(text.find(' ', pos) + 1));
    return ticks / double(sysconf(_SC_CLK_TCK));
}

class EventLogger final : public qb::Logger {
public:
    void line(const QString& text) override {
        emitEvent(QStringLiteral("log"), {{QStringLiteral("text"), text}});
    }
};

// Answers the file dialog with one file at once.
class FixedPicker final : public qb::FilePicker {
public:
    explicit FixedPicker(QString path) : _path(std::move(path)) {}
    void pickFile(const QStringList&, std::function<void(qb::FilePickResult)> done) override {
        done({QFileInfo(_path).fileName(), _path, {}});
    }
    void clearTemporaryFiles() override {}

private:
    QString _path;
};

// The longest time between two turns of the event loop, from a 1 ms timer.
class StallProbe {
public:
    StallProbe() {
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(1);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            const double now = nowMs();
            _longest = std::max(_longest, now - _last);
            _last = now;
        });
        _timer.start();
    }
    void reset() {
        _last = nowMs();
        _longest = 0;
    }
    // The call itself counts: it runs on the event loop's thread.
    double longest() const { return std::max(_longest, nowMs() - _last); }

private:
    QTimer _timer;
    double _last = nowMs();
    double _longest = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: bench_audio <appSupportDir> <assetsDir> <userFile>\n");
        return 2;
    }
    EventLogger log;
    qb::QtAudioPlayerFactory players;
    FixedPicker picker(args.at(2));
    qb::PreferenceStore prefs(args.at(0) + QStringLiteral("/preferences.json"), log);
    qb::AudioProvider audio(prefs, log, players, picker, args.at(0), args.at(1));
    StallProbe probe;

    // Each step: reset the probe, act, let the loop run for a while, report the longest stall.
    struct Step {
        QString name;
        std::function<void()> act;
        int settleMs;
    };
    std::vector<Step> steps;
    double idleRss = 0;
    double cpuAtStart = 0;
    QElapsedTimer wall;
    steps.push_back({QStringLiteral("init"), [&] { audio.init(); }, 1000});
    steps.push_back({QStringLiteral("idle"), [&] { idleRss = rssMiB(); }, 10});
    steps.push_back({QStringLiteral("firstStart"),
                     [&] {
                         audio.selectSound(audio.sounds().first().id);
                         audio.startAmbientSound();
                         audio.prepareAlert();
                     },
                     1500});
    steps.push_back({QStringLiteral("playing"),
                     [&] {
                         cpuAtStart = cpuSeconds();
                         wall.start();
                     },
                     5000});
    steps.push_back({QStringLiteral("measured"),
                     [&] {
                         const double cpu = cpuSeconds() - cpuAtStart;
                         emitEvent(QStringLiteral("figures"),
                                   {{QStringLiteral("idleRssMiB"), idleRss},
                                    {QStringLiteral("playingRssMiB"), rssMiB()},
                                    {QStringLiteral("cpuPercent"),
                                     100.0 * cpu / (double(wall.elapsed()) / 1000.0)}});
                     },
                     10});
    steps.push_back(
        {QStringLiteral("switch"), [&] { audio.selectSound(audio.sounds().at(1).id); }, 1500});
    steps.push_back({QStringLiteral("end"),
                     [&] {
                         audio.stopAmbientSound();
                         audio.playFocusCompleteSound();
                     },
                     2500});
    steps.push_back({QStringLiteral("restart"), [&] { audio.startAmbientSound(); }, 1500});
    steps.push_back({QStringLiteral("add"), [&] { audio.addSound(); }, 3000});
    steps.push_back(
        {QStringLiteral("addedPlaying"),
         [&] {
             emitEvent(QStringLiteral("figures"), {{QStringLiteral("longFileRssMiB"), rssMiB()}});
         },
         10});

    std::size_t next = 0;
    std::function<void()> runNext = [&] {
        if (next == steps.size()) {
            audio.dispose();
            QTimer::singleShot(200, &app, &QCoreApplication::quit);
            return;
        }
        const Step& step = steps[next++];
        emitEvent(step.name);
        probe.reset();
        step.act();
        const QString name = step.name;
        QTimer::singleShot(step.settleMs, &app, [&, name] {
            emitEvent(QStringLiteral("stall"), {{QStringLiteral("step"), name},
                                                {QStringLiteral("longestMs"), probe.longest()}});
            runNext();
        });
    };
    QTimer::singleShot(500, &app, runNext);
    return app.exec();
}
