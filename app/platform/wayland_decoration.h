#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

namespace qb {

// Asks a Wayland compositor to leave a frameless window's decoration to the program
// (xdg-decoration, client side), where it offers that protocol: without the request, a
// compositor that decorates by default (sway) gives the window a title bar of its own. Qt makes
// no such request for a frameless window. Elsewhere (X11, Windows, a compositor without the
// protocol, a build without the Wayland headers) it does nothing.
//
// ask() right after each show of the window: its toplevel exists then and has no buffer yet.
// The request is taken back before the window is hidden or destroyed, ahead of its toplevel.
class ClientSideDecoration final : public QObject {
    Q_OBJECT
public:
    explicit ClientSideDecoration(QWindow& window);
    ~ClientSideDecoration() override;

    void ask();
    // Whether the compositor has the request for the window's current toplevel.
    bool asked() const { return _decoration != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void release();

    QPointer<QWindow> _window;
    void* _decoration = nullptr;
    void* _toplevel = nullptr;
};

} // namespace qb
