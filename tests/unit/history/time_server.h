#pragma once

#include "support/local_https_server.h"

namespace qbtest {

// The local time service of time_server.py, with well-behaved and hostile answers.
class TimeServer : public LocalHttpsServer {
public:
    TimeServer()
        : LocalHttpsServer(sourceDir() + QStringLiteral("/tests/unit/history/time_server.py")) {}
};

} // namespace qbtest
