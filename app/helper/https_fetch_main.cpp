// The program's HTTPS request helper (data/https-fetch): one bounded request, whose answer it
// writes to standard output (platform/https_fetch_helper.h, platform/https_fetch_qt.h).
#include "platform/https_fetch_qt.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return qb::runFetchHelper(QCoreApplication::arguments().mid(1));
}
