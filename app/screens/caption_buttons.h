#pragma once

#include <QWidget>

namespace qb {

class IconButton;
class S;
class WindowManager;

// The window's own caption buttons, drawn in the screen's style since the window has no system
// title bar: close, minimise, and maximise or restore by the window's state. They never take the
// keyboard focus, so the keys stay with the screen.
class CaptionButtons final : public QWidget {
    Q_OBJECT
public:
    // The window manager must outlive the buttons.
    CaptionButtons(WindowManager& windowManager, int iconSize, int spacing,
                   QWidget* parent = nullptr);

    void setColor(const QColor& color);
    // The screen-reader names, in the catalog's language.
    void setTexts(const S& strings);

    IconButton* closeButton() const { return _close; }
    IconButton* minimizeButton() const { return _minimize; }
    IconButton* maximizeButton() const { return _maximize; }

private:
    void showMaximized(bool maximized);

    WindowManager& _windowManager;
    IconButton* _close;
    IconButton* _minimize;
    IconButton* _maximize;
    QString _maximizeName;
    QString _restoreName;
};

} // namespace qb
