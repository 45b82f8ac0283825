#pragma once

#include "platform/https_fetch.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qb {

// Requests made by a short-lived helper program (data/https-fetch beside the module) instead of
// this process: the TLS library, its plug-ins and the certificate store are loaded there and go
// with it, rather than staying in the program's memory for the rest of its run for the one or
// two requests of a start. The helper runs fetchHttps with the same limits; the calling side
// adds its own deadline (the limit plus the helper's start) and caps what it reads.
// `extraArguments` come before the request's own (tests: "--ca <file>").
HttpsFetcher helperProcessFetcher(QString program, QStringList extraArguments = {});

// The helper's answer on its standard output: a line "body <status>", "status <status>" or
// "failed <reason>", then, after "body", the body as it came.
QByteArray encodeFetchResult(const FetchResult& result);
// Reads that answer; anything else is a failure.
FetchResult decodeFetchResult(const QByteArray& output);

} // namespace qb
