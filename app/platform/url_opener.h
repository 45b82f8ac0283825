#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>
#include <QUrl>

namespace qb {

// Hands an address to the desktop's handler for its scheme (the browser for web addresses, the
// software centre for "appstream:" addresses).
class UrlOpener {
public:
    using Done = std::function<void(bool opened)>;
    virtual ~UrlOpener() = default;
    // `done`, when given, learns later, on this thread, whether a handler took the address. The
    // address is text, not a QUrl: "appstream://<id>" must keep the case of its id.
    virtual void open(const QString& address, Done done = {}) = 0;
};

// Linux: runs "xdg-open", whose exit status tells whether a handler took the address. A handler
// that is still running after a few seconds has taken it (some xdg-open modes wait for it).
// Addresses other than web ones are opened only when "xdg-mime" names a handler for their
// scheme: without a desktop environment xdg-open would hand them to a web browser, which cannot
// show them.
class XdgUrlOpener final : public QObject, public UrlOpener {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 3000;
    static constexpr int kQueryTimeoutMs = 5000;
    explicit XdgUrlOpener(QString openProgram = QStringLiteral("xdg-open"),
                          QString mimeProgram = QStringLiteral("xdg-mime"),
                          QObject* parent = nullptr);
    ~XdgUrlOpener() override;
    void open(const QString& address, Done done = {}) override;

private:
    void launch(const QString& address, Done done);
    void queryHandler(const QString& scheme, std::function<void(bool)> answer);

    QString _openProgram;
    QString _mimeProgram;
};

// Elsewhere: the toolkit's desktop services, which answer at once.
class DesktopServicesUrlOpener final : public QObject, public UrlOpener {
    Q_OBJECT
public:
    using QObject::QObject;
    void open(const QString& address, Done done = {}) override;
};

std::unique_ptr<UrlOpener> createPlatformUrlOpener();

} // namespace qb
