// Drives the real audio player and the sound store for the playback tests, which record what
// reaches the sound server. Prints one JSON object per line; "t" is CLOCK_MONOTONIC in ms, the
// clock that the test's recording is stamped with.
//
//   audio_probe play <file> <loop:0|1> <volume> <runMs>
//   audio_probe pause <file> <playMs> <pauseMs> <runMs>
//   audio_probe session <appSupportDir> <assetsDir> <playMs> <runMs>
//   audio_probe decode <file>     (the decoder alone, the whole file)

#include "platform/audio_decoder.h"
#include "platform/audio_player_qt.h"
#include "platform/file_picker.h"
#include "platform/logger.h"
#include "providers/audio_provider.h"
#include "providers/preference_store.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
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

// Prints every log line as an event, so the test sees them in order with the other events.
class EventLogger final : public qb::Logger {
public:
    void line(const QString& text) override {
        emitEvent(QStringLiteral("log"), {{QStringLiteral("text"), text}});
    }
};

class NoFilePicker final : public qb::FilePicker {
public:
    void pickFile(const QStringList&, std::function<void(qb::FilePickResult)> done) override {
        done({});
    }
    void clearTemporaryFiles() override {}
};

// Reports the player's progress; times are measured from this call (made just before the
// source is set, except for the store's players).
void watch(qb::QtAudioPlayer& player, const QString& role) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto elapsed = [clock] { return double(clock->nsecsElapsed()) / 1e6; };
    QObject::connect(&player, &qb::QtAudioPlayer::loaded, &player, [&player, role, elapsed] {
        emitEvent(QStringLiteral("loaded"),
                  {{QStringLiteral("role"), role},
                   {QStringLiteral("decodeMs"), elapsed()},
                   {QStringLiteral("bytes"), double(player.decodedBytes())},
                   {QStringLiteral("durationMs"), double(player.durationMs())}});
    });
    QObject::connect(&player, &qb::QtAudioPlayer::started, &player, [role, elapsed] {
        emitEvent(QStringLiteral("started"),
                  {{QStringLiteral("role"), role}, {QStringLiteral("sinceSourceMs"), elapsed()}});
    });
    QObject::connect(&player, &qb::AudioPlayer::failed, &player, [role](const QString& e) {
        emitEvent(QStringLiteral("failed"),
                  {{QStringLiteral("role"), role}, {QStringLiteral("error"), e}});
    });
    QObject::connect(&player, &qb::AudioPlayer::finished, &player, [role] {
        emitEvent(QStringLiteral("finished"), {{QStringLiteral("role"), role}});
    });
}

// Records the decoders' progress of the players that the store makes.
class WatchingFactory final : public qb::AudioPlayerFactory {
public:
    std::unique_ptr<qb::AudioPlayer> create() override {
        auto player = std::make_unique<qb::QtAudioPlayer>();
        watch(*player, QStringLiteral("player%1").arg(_count++));
        return player;
    }
    std::unique_ptr<qb::AudioStream> openStream(const QString& path, QString& error) override {
        return qb::openAudioStream(path, error);
    }

private:
    int _count = 0;
};

// Stops playback, then lets the event loop run a moment before the process ends: the sound
// server's client library can abort in Qt's exit-time clean-up while a stream it just closed
// is still being wound down.
void shutDown(qb::AudioPlayer* player = nullptr) {
    if (player)
        player->stop();
    QTimer::singleShot(200, QCoreApplication::instance(), &QCoreApplication::quit);
}
void shutDown(qb::AudioPlayer& player) {
    shutDown(&player);
}

int usage() {
    std::fprintf(stderr, "usage: audio_probe play|pause|session|decode ...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString mode = args.at(0);

    if (mode == QLatin1String("play") && args.size() == 5) {
        qb::QtAudioPlayer player;
        watch(player, QStringLiteral("player"));
        try {
            emitEvent(QStringLiteral("setSource"));
            player.setSource(args.at(1));
            player.setLoop(args.at(2) == QLatin1String("1"));
            player.setVolume(args.at(3).toDouble());
            emitEvent(QStringLiteral("play"));
            player.play();
        } catch (const qb::AudioError& e) {
            emitEvent(QStringLiteral("error"), {{QStringLiteral("error"), e.message()}});
        }
        QTimer::singleShot(args.at(4).toInt(), &app, [&] { shutDown(player); });
        return app.exec();
    }

    if (mode == QLatin1String("pause") && args.size() == 5) {
        qb::QtAudioPlayer player;
        watch(player, QStringLiteral("player"));
        const int playMs = args.at(2).toInt();
        const int pauseMs = args.at(3).toInt();
        player.setSource(args.at(1));
        player.setLoop(true);
        player.setVolume(1.0);
        QObject::connect(&player, &qb::QtAudioPlayer::loaded, &app, [&] {
            emitEvent(QStringLiteral("play"));
            player.play();
            QTimer::singleShot(playMs, &app, [&] {
                emitEvent(QStringLiteral("pause"));
                player.pause();
                QTimer::singleShot(pauseMs, &app, [&] {
                    emitEvent(QStringLiteral("resume"),
                              {{QStringLiteral("durationMs"), double(player.durationMs())}});
                    player.play();
                });
            });
        });
        QTimer::singleShot(args.at(4).toInt(), &app, [&] { shutDown(player); });
        return app.exec();
    }

    if (mode == QLatin1String("session") && args.size() == 5) {
        // A focus session: start the chosen sound, then end the session as the timer screen
        // does (fade the loop out and sound the alert at once).
        EventLogger log;
        WatchingFactory factory;
        NoFilePicker picker;
        const QString supportDir = args.at(1);
        qb::PreferenceStore prefs(supportDir + QStringLiteral("/preferences.json"), log);
        qb::AudioProvider audio(prefs, log, factory, picker, supportDir, args.at(2));
        const int playMs = args.at(3).toInt();
        emitEvent(QStringLiteral("begin"));
        emitEvent(QStringLiteral("init"), {{QStringLiteral("ok"), audio.init()}});
        if (!audio.sounds().isEmpty())
            audio.selectSound(audio.sounds().first().id);
        emitEvent(QStringLiteral("start"));
        audio.startAmbientSound();
        emitEvent(QStringLiteral("startHandled"));
        QTimer::singleShot(playMs, &app, [&] {
            emitEvent(QStringLiteral("end"));
            audio.stopAmbientSound();
            audio.playFocusCompleteSound();
            emitEvent(QStringLiteral("endHandled"));
        });
        QTimer::singleShot(args.at(4).toInt(), &app, [&] {
            emitEvent(QStringLiteral("exit"));
            audio.dispose();
            shutDown();
        });
        return app.exec();
    }

    if (mode == QLatin1String("decode") && args.size() == 2) {
        // The decoder alone, through the whole file: what every player reads.
        QElapsedTimer clock;
        clock.start();
        QString error;
        auto stream = qb::openAudioStream(args.at(1), error);
        if (!stream) {
            emitEvent(QStringLiteral("failed"), {{QStringLiteral("error"), error}});
            return 0;
        }
        std::vector<std::int16_t> buffer(size_t(4096 * stream->channels()));
        qint64 frames = 0;
        for (std::int64_t n; (n = stream->read(buffer.data(), 4096)) > 0;)
            frames += n;
        emitEvent(QStringLiteral("loaded"),
                  {{QStringLiteral("decodeMs"), double(clock.nsecsElapsed()) / 1e6},
                   {QStringLiteral("bytes"), double(frames * stream->channels() * 2)},
                   {QStringLiteral("durationMs"), double(frames * 1000 / stream->sampleRate())}});
        return 0;
    }
    return usage();
}
