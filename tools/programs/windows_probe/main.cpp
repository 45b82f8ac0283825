// Exercises the parts of Qt that Quibora uses, on Windows: a window, the audio outputs and a short
// play through the default one, TCP over the loopback, and the TLS back-end. Prints one
// "check: result" line each and exits with the number of checks that failed.

#include <QApplication>
#include <QAudioSink>
#include <QBuffer>
#include <QHostAddress>
#include <QLabel>
#include <QMediaDevices>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace {

int failures = 0;

void report(const char* check, bool ok, const QString& detail) {
    std::printf("%s: %s%s%s\n", check, ok ? "ok" : "FAILED", detail.isEmpty() ? "" : " - ",
                qPrintable(detail));
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

// Qt's own messages, on the same stream as the checks: a Windows program without a console
// otherwise sends them to the debugger only.
void print_message(QtMsgType, const QMessageLogContext& context, const QString& message) {
    std::printf("qt (%s): %s\n", context.category ? context.category : "default",
                qPrintable(message));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(print_message);
    QApplication app(argc, argv);
    // Long enough for a script to find the window from outside.
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5;

    QLabel window(QStringLiteral("Quibora Windows probe"));
    window.setWindowTitle(QStringLiteral("Quibora Windows probe"));
    window.resize(320, 120);
    window.show();
    report("platform", QGuiApplication::platformName() == QLatin1String("windows"),
           QGuiApplication::platformName());

    QStringList outputs;
    for (const QAudioDevice& device : QMediaDevices::audioOutputs())
        outputs << device.description();
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    report("audio outputs", !outputs.isEmpty(), outputs.join(QStringLiteral(", ")));
    report("default audio output", !output.isNull(), output.description());

    // A tenth of a second of silence in the device's own format.
    const QAudioFormat format = output.preferredFormat();
    QByteArray silence(format.bytesForDuration(100000), '\0');
    QBuffer source(&silence);
    source.open(QIODevice::ReadOnly);
    QAudioSink sink(output, format);
    bool played = false;
    QObject::connect(&sink, &QAudioSink::stateChanged, [&](QAudio::State state) {
        played = played || (state == QAudio::IdleState && sink.error() == QAudio::NoError);
    });
    if (!output.isNull())
        sink.start(&source);

    QTcpServer server;
    const bool listening = server.listen(QHostAddress::LocalHost);
    QByteArray received;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&, peer] { received += peer->readAll(); });
    });
    QTcpSocket client;
    QObject::connect(&client, &QTcpSocket::connected, [&] { client.write("ping"); });
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());

    report("tls backends", QSslSocket::availableBackends().contains(QLatin1String("schannel")),
           QSslSocket::availableBackends().join(QStringLiteral(", ")));
    report("tls support", QSslSocket::supportsSsl(), QSslSocket::sslLibraryVersionString());

    QTimer::singleShot(seconds * 1000, &app, [&] {
        report("window shown", window.isVisible() && window.windowHandle() != nullptr,
               QStringLiteral("%1x%2").arg(window.width()).arg(window.height()));
        report("tcp loopback", listening && received == "ping", QString::fromLatin1(received));
        if (!output.isNull())
            report("audio play", played,
                   QStringLiteral("state %1, error %2").arg(sink.state()).arg(sink.error()));
        app.quit();
    });
    app.exec();
    return failures;
}
