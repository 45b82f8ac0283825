#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace qb {

// A desktop notification: a title, a line of text, one action and perhaps a second and a third.
struct Notice {
    QString title;
    QString body;
    QString actionLabel;
    QString secondActionLabel = {}; // empty: no second action
    // Shown even by a desktop that holds back the others (do not disturb).
    bool urgent = false;
    QString thirdActionLabel = {}; // empty: no third action
};

// Shows the program's notification; a new one replaces the one before instead of piling up.
class Notifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void show(const Notice& notice) = 0;

signals:
    // The user chose the notification's action (or clicked the notification itself).
    void actionInvoked();
    // The user chose the second action.
    void secondActionInvoked();
    // The user chose the third action.
    void thirdActionInvoked();
};

// For systems without a notification service, and tests that need none.
class NullNotifier final : public Notifier {
    Q_OBJECT
public:
    using Notifier::Notifier;
    void show(const Notice&) override {}
};

// The desktop's notification service (org.freedesktop.Notifications on Linux); none elsewhere.
// `appId` names the desktop entry and the icon.
std::unique_ptr<Notifier> createPlatformNotifier(const QString& appName, const QString& appId);

} // namespace qb
