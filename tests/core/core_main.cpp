// The test main of the core library: a plain QCoreApplication, and the binary links no widget
// library, so anything in the core that needs one fails to build here.
#include <QCoreApplication>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <ctime>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "UTC");
    tzset();
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
