// Prints the displays the program sees, one line each: "<id> <width>x<height> <x>,<y>", primary
// first, then stays for a given number of milliseconds printing "changed" on every change.
#include "platform/display_enumerator.h"

#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

namespace {

void print(const qb::DisplayEnumerator& enumerator) {
    const QList<qb::Display> list = enumerator.displays();
    std::printf("count %d\n", int(list.size()));
    for (const qb::Display& d : list) {
        const QPointF at = d.visiblePosition.value_or(QPointF(-1, -1));
        std::printf("%s %dx%d %d,%d\n", qPrintable(d.id), int(d.size.width()), int(d.size.height()),
                    int(at.x()), int(at.y()));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const int stayMs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    qb::QtDisplayEnumerator enumerator;
    print(enumerator);
    QObject::connect(&enumerator, &qb::DisplayEnumerator::displaysChanged, [&] {
        std::printf("changed\n");
        print(enumerator);
    });
    QTimer::singleShot(stayMs, &app, &QCoreApplication::quit);
    return app.exec();
}
