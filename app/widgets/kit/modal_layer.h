#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QPointer>
#include <QRgb>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVariantAnimation;

namespace qb {

class AppearanceController;
class ModalPanel;

// A modal overlay laid over a host widget (the window's content): a scrim over the whole host
// and a rounded panel holding caller-supplied content. While open it holds the keyboard: it
// takes the focus, keeps Tab inside itself and lets no key through to the widgets below, so only
// the topmost layer reacts to keys. Up, Down, Page Up, Page Down, Home and End that no control
// inside takes scroll content taller than the panel. When it closes the focus goes back to the
// widget that had it when the layer opened (or, if that one is gone, to the layer below or the
// host). Layers stack: a dialog opened over a sheet closes back to the sheet.
//
// A layer deletes itself after its closing animation; connect to closed() for the outcome.
class ModalLayer : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kDefaultScrim = 0x8A000000; // black at 54 %

    ~ModalLayer() override;

    // Shows the layer over the host and takes the keyboard focus. Only the first call counts.
    void open();
    // Closes the layer whatever isDismissible says (for the content's own buttons): gives the
    // focus back, emits closed(), then animates out and deletes itself.
    void dismiss();

    bool isOpen() const { return _state == State::Open; }
    QWidget* host() const { return _host; }
    QWidget* content() const { return _content; }

    // Whether a click on the scrim or the Escape key closes the layer (default true).
    void setDismissible(bool dismissible) { _dismissible = dismissible; }
    bool isDismissible() const { return _dismissible; }
    void setScrimColor(const QColor& color);
    // The panel's colour; may change while open (theme change).
    void setBackground(QRgb color);
    QRgb background() const;
    // The panel takes the palette's surface colour now and on every colour step, so an open
    // layer recolours with a theme change. The layer's content follows on its own
    // (followColors, followLanguage).
    void followAppearance(AppearanceController& appearance);
    void setCornerRadius(qreal radius);
    void setAnimationDurations(int openMs, int closeMs);

    // The layer a widget sits in, or null.
    static ModalLayer* enclosing(const QWidget* widget);
    // The open layer that was opened last over the given window, or null.
    static ModalLayer* topmost(const QWidget* window);
    // Gives the keyboard focus back to a screen: to the topmost open layer over its window when
    // there is one (so a window event does not pull keys from under an open sheet), else to the
    // screen itself.
    static void focusScreen(QWidget* screen);

signals:
    // Emitted once, when the layer starts closing, after the focus has gone back.
    void closed();

protected:
    ModalLayer(QWidget* host, QWidget* content, QRgb background, qreal cornerRadius,
               bool roundBottomCorners);

    // Places the panel for an animation progress from 0 (hidden) to 1 (fully shown).
    virtual void placePanel(qreal progress) = 0;

    ModalPanel* panel() const { return _panel; }
    qreal progress() const { return _progress; }
    // Height the content wants at the given panel width (before any scrolling).
    int contentHeightFor(int width) const;
    // Places the panel; the content scrolls only when it needs more than the panel's height.
    void setPanelGeometry(const QRect& geometry, int contentHeight);
    // Width the content asks for.
    int contentWidthHint() const;
    void setEasing(const QEasingCurve& openCurve, const QEasingCurve& closeCurve);
    void relayout();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    enum class State { Created, Open, Closing };

    void setProgress(qreal value);
    void animateTo(qreal target, int durationMs, const QEasingCurve& curve,
                   std::function<void()> done);
    void giveFocusBack();

    QPointer<QWidget> _host;
    QWidget* _content;
    ModalPanel* _panel;
    QVariantAnimation* _animation = nullptr;
    QPointer<QWidget> _previousFocus;
    QColor _scrim = QColor::fromRgba(kDefaultScrim);
    QEasingCurve _openCurve = QEasingCurve::OutCubic;
    QEasingCurve _closeCurve = QEasingCurve::InCubic;
    int _openMs = 250;
    int _closeMs = 200;
    qreal _progress = 0;
    State _state = State::Created;
    bool _dismissible = true;
    bool _pressOnScrim = false;
};

// A sheet that slides up from the bottom edge of the host, rounded at its top corners, as high
// as its content up to a fraction of the host's height; taller content scrolls.
class BottomSheet final : public ModalLayer {
    Q_OBJECT
public:
    static constexpr qreal kDefaultRadius = 20;
    static constexpr int kDefaultMaxWidth = 640;

    // Takes ownership of the content. The sheet is not shown until open().
    BottomSheet(QWidget* host, QWidget* content, QRgb background);
    // The same on the surface colour of the appearance, followed while open.
    BottomSheet(QWidget* host, QWidget* content, AppearanceController& appearance);

    // Largest height as a fraction of the host's height (default 1: content-sized).
    void setMaxHeightFraction(qreal fraction);
    // Largest width; in a wider host the sheet is centred. 0: the host's full width.
    void setMaxWidth(int width);

protected:
    void placePanel(qreal progress) override;

private:
    qreal _maxHeightFraction = 1.0;
    // Wider, a row's value would sit a window's width from its label.
    int _maxWidth = kDefaultMaxWidth;
};

// A panel centred over the host that fades in; rounded at all corners. Its width is the
// content's width hint unless set; taller content scrolls.
class CenteredDialog final : public ModalLayer {
    Q_OBJECT
public:
    static constexpr qreal kDefaultRadius = 24;
    // Room the dialog leaves around itself inside the host.
    static constexpr int kInsetX = 40;
    static constexpr int kInsetY = 24;

    // Takes ownership of the content. The dialog is not shown until open().
    CenteredDialog(QWidget* host, QWidget* content, QRgb background);
    // The same on the surface colour of the appearance, followed while open.
    CenteredDialog(QWidget* host, QWidget* content, AppearanceController& appearance);

    // Panel width (0: the content's width hint).
    void setPanelWidth(int width);
    // Largest panel height (0: as tall as the insets allow); in a taller host it may grow to the
    // given share of the host's height.
    void setMaxPanelHeight(int height, qreal shareOfTallHost = 0);

protected:
    void placePanel(qreal progress) override;

private:
    int _width = 0;
    int _maxHeight = 0;
    qreal _shareOfTallHost = 0;
};

} // namespace qb
