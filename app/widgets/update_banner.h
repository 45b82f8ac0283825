#pragma once

#include "engagement/update_checker.h"
#include "providers/appearance_controller.h"

#include <QEasingCurve>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

namespace qb {

class FilledButton;

// The notice of a newer version, laid over the whole screen as its topmost layer. Hidden (and
// taking no room and no input) until the update checker, asked once when the banner is first
// shown, finds a newer version; then a dark layer fades in over 350 ms with a card in its
// centre: the update glyph, a title, a message and a button that opens the download. The layer
// takes every pointer event so the screen below cannot be used with the pointer, but not the
// keyboard: the screen keeps its keys, and Tab reaches the button. There is no way to close it;
// it stays until the program ends.
class UpdateBanner final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 350;
    static constexpr qreal kScrimOpacity = 0.82;
    static constexpr int kCardWidth = 340;
    static constexpr int kCardRadius = 20;
    static constexpr int kCardPadding = 28;
    static constexpr int kGlyphCircle = 56;
    static constexpr int kGlyphSize = 28;
    static constexpr int kButtonRadius = 12;

    // The ease-out curve of the fade.
    static QEasingCurve fadeCurve();

    // The checker and the appearance must outlive the banner.
    UpdateBanner(UpdateChecker& checker, AppearanceController& appearance,
                 QWidget* parent = nullptr);

    // Asks the checker, once; the screen calls it shortly after it is first shown.
    void checkForUpdate();

    bool isBannerShown() const { return _showBanner; }
    // The fade's progress, 0 to 1 (after the curve).
    qreal opacity() const { return _opacity; }
    // Empty and null until the notice shows.
    QRect cardRect() const;
    FilledButton* button() const { return _button; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void _openStore();
    void _show();
    void buildCard();
    void applyColors();
    void applyTexts();
    void placeCard();
    void setFade(qreal value);

    UpdateChecker& _checker;
    AppearanceController& _appearance;
    bool _showBanner = false;
    bool _asked = false;
    qreal _opacity = 0;
    QVariantAnimation* _slideController;
    QGraphicsOpacityEffect* _fade = nullptr;
    // Null until the notice first shows.
    QWidget* _card = nullptr;
    QWidget* _glyph = nullptr;
    QLabel* _title = nullptr;
    QLabel* _message = nullptr;
    FilledButton* _button = nullptr;
};

} // namespace qb
