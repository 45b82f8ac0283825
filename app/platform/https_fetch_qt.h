#pragma once

#include "platform/https_fetch.h"

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringList>

class QNetworkAccessManager;

namespace qb {

// The requests themselves, through Qt Network: in the helper program, on Windows in the program,
// and in tests. Apart from the rest so that the Linux module never links Qt Network.

// One GET over HTTPS that is trusted only as far as it is bounded: HTTPS all the way (a
// redirect that leaves HTTPS fails), a capped body, one deadline for everything. `done` runs
// exactly once, later, on this thread, unless `context` is destroyed first, which also ends the
// request. An address that is not HTTPS fails without touching the network.
void fetchHttps(QNetworkAccessManager& network, const QUrl& url, const QSslConfiguration& ssl,
                const QByteArray& accept, const FetchLimits& limits, QObject* context,
                std::function<void(const FetchResult&)> done);

// Requests made in this process by fetchHttps. Its network access and the system's TLS settings
// (reading them loads the TLS library) are made at the first request; `extraCa` are trusted
// besides the system's certificate authorities (tests bring their own).
HttpsFetcher inProcessFetcher(QList<QSslCertificate> extraCa = {});
// The same through `network`, which outlives the fetcher (tests watch its requests).
HttpsFetcher inProcessFetcher(QNetworkAccessManager& network, QList<QSslCertificate> extraCa = {});

// The helper's main: "[--ca <PEM file>] <url> <accept> <timeout ms> <max body bytes>
// <max redirects>". Writes the answer (encodeFetchResult) to standard output and returns the
// exit code (2 for arguments it cannot use).
int runFetchHelper(const QStringList& arguments);

} // namespace qb
