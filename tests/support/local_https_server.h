/*
 * Makes a throwaway certificate authority and a server certificate with openssl, runs a Python
 * script that serves with them, and gives tests the base addresses and the CA to trust.
 * LocalHttpsServer goes from key files to child process to port numbers in start(), so the address
 * methods are of use only after it returned an empty text. LocalHttpsSuite keeps one server in
 * static members for a whole gtest suite and turns a failed start into a failure of each test.
 */
#pragma once

#include "support/test_support.h"

#include <QFile>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace qbtest {

// A local test server (a Python script) behind a test CA made with openssl: an HTTPS port and a
// plain-HTTP port on 127.0.0.1. The script is given the certificate and key files and prints
// "READY <https port> <http port>"; the first path segment picks the server's behaviour.
class LocalHttpsServer {
public:
    explicit LocalHttpsServer(QString script) : _script(std::move(script)) {}
    // Stops the script before the members go, so its certificate and key files exist for as long
    // as it runs.
    ~LocalHttpsServer() { stop(); }

    // Empty on success, else what went wrong.
    QString start() {
        if (!_dir.isValid())
            return QStringLiteral("no temporary folder");
        const QString d = _dir.path() + QLatin1Char('/');
        QFile ext(d + QStringLiteral("server.ext"));
        if (!ext.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the certificate extensions");
        // The addresses built below use the numeric host, so the certificate must name it as an IP
        // entry; the DNS entry alone would fail a client's host check. The last openssl step reads
        // this file, hence the close before it.
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                  "basicConstraints=CA:FALSE\n"
                  "keyUsage=critical,digitalSignature\n"
                  "extendedKeyUsage=serverAuth\n");
        ext.close();
        const QStringList ec = {
            QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        // The order matters: the first command makes the CA key and certificate, the second the
        // server key and its signing request, and the third signs that request with the files of
        // both. -nodes leaves the keys without a passphrase, so no command stops to ask for one.
        const QList<QStringList> steps = {
            QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                QStringList{QStringLiteral("-keyout"), d + QStringLiteral("ca.key"),
                            QStringLiteral("-out"), d + QStringLiteral("ca.pem"),
                            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                            QStringLiteral("/CN=Quibora Test CA"), QStringLiteral("-addext"),
                            QStringLiteral("basicConstraints=critical,CA:TRUE"),
                            QStringLiteral("-addext"),
                            QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
            QStringList{QStringLiteral("req")} + ec +
                QStringList{QStringLiteral("-keyout"), d + QStringLiteral("server.key"),
                            QStringLiteral("-out"), d + QStringLiteral("server.csr"),
                            QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
            QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                        d + QStringLiteral("server.csr"), QStringLiteral("-CA"),
                        d + QStringLiteral("ca.pem"), QStringLiteral("-CAkey"),
                        d + QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                        QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                        d + QStringLiteral("server.ext"), QStringLiteral("-out"),
                        d + QStringLiteral("server.pem")},
        };
        for (const auto& args : steps) {
            QProcess openssl;
            openssl.setProcessChannelMode(QProcess::MergedChannels);
            openssl.start(QStringLiteral("openssl"), args);
            // waitForFinished is also false when openssl cannot be started or takes over 30
            // seconds. The merged channels put openssl's error output into the returned text.
            if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
                return QStringLiteral("openssl failed: ") +
                       QString::fromLocal8Bit(openssl.readAll());
        }
        _ca = QSslCertificate::fromPath(d + QStringLiteral("ca.pem"));
        if (_ca.isEmpty())
            return QStringLiteral("cannot read the test CA");

        _process = std::make_unique<QProcess>();
        _process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process->start(QStringLiteral("python3"), {_script, d + QStringLiteral("server.pem"),
                                                    d + QStringLiteral("server.key")});
        if (!_process->waitForStarted(10000))
            return QStringLiteral("python3 did not start");
        QByteArray line;
        // The line may arrive in pieces, so they are collected until a newline. An early exit ends
        // the wait too, with ready true; the word check below then rejects the incomplete text
        // without waiting out the 15 seconds.
        const bool ready = waitUntil(
            [&] {
                _process->waitForReadyRead(10);
                line += _process->readAll();
                return line.contains('\n') || _process->state() == QProcess::NotRunning;
            },
            15000);
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (!ready || words.size() != 3 || words[0] != "READY")
            return QStringLiteral("the test server did not start: ") + QString::fromLatin1(line);
        _httpsPort = words[1].toInt();
        _httpPort = words[2].toInt();
        return {};
    }

    // Does nothing without a process, so the destructor may follow an explicit stop. Closing its
    // input lets a script that reads it leave by itself; after three seconds it is killed.
    void stop() {
        if (!_process)
            return;
        _process->closeWriteChannel();
        if (!_process->waitForFinished(3000)) {
            _process->kill();
            _process->waitForFinished(3000);
        }
        _process.reset();
    }

    // A base address for a host setting, choosing the server's behaviour.
    QString httpsBase(const QString& mode) const {
        return QStringLiteral("https://127.0.0.1:%1/%2").arg(_httpsPort).arg(mode);
    }
    QString httpBase(const QString& mode) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(_httpPort).arg(mode);
    }
    const QList<QSslCertificate>& caCertificates() const { return _ca; }

private:
    QString _script;
    QTemporaryDir _dir;
    std::unique_ptr<QProcess> _process;
    QList<QSslCertificate> _ca;
    int _httpsPort = 0;
    int _httpPort = 0;
};

// A test suite against one such server, started before its first test; every test fails at
// once, saying why, when the server did not start. The suite starts it from its own
// SetUpTestSuite with startServer.
class LocalHttpsSuite : public ::testing::Test {
protected:
    static void startServer(const QString& script) {
        server = new LocalHttpsServer(sourceDir() + script);
        startError = server->start();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on without its
    // server.
    void SetUp() override { ASSERT_TRUE(startError.isEmpty()) << startError.toStdString(); }

    // Static because gtest makes a new fixture object for each test, while the server has to last
    // for the suite.
    static inline LocalHttpsServer* server = nullptr;
    static inline QString startError;
};

} // namespace qbtest
