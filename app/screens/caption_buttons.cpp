#include "caption_buttons.h"

#include "l10n/app_localizations.h"
#include "platform/window_manager.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/icon_font.h"

#include <QHBoxLayout>

namespace qb {

CaptionButtons::CaptionButtons(WindowManager& windowManager, int iconSize, int spacing,
                               QWidget* parent)
    : QWidget(parent), _windowManager(windowManager) {
    const auto make = [this, iconSize](char32_t glyph) {
        auto* button = new IconButton(glyph, Qt::white, iconSize, this);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    _close = make(Icons::close);
    _minimize = make(Icons::minimize);
    _maximize = make(Icons::cropSquare);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (IconButton* b : {_close, _minimize, _maximize})
        row->addWidget(b);

    connect(_close, &IconButton::clicked, this, [this] { _windowManager.close(); });
    connect(_minimize, &IconButton::clicked, this, [this] { _windowManager.minimize(); });
    connect(_maximize, &IconButton::clicked, this, [this] {
        // From full screen the window goes to maximised, like from the normal state.
        if (_windowManager.isMaximized() && !_windowManager.isFullScreen())
            _windowManager.restore();
        else
            _windowManager.maximize();
    });
    connect(&_windowManager, &WindowManager::maximizedChanged, this,
            &CaptionButtons::showMaximized);
    showMaximized(_windowManager.isMaximized());
}

void CaptionButtons::setColor(const QColor& color) {
    for (IconButton* b : {_close, _minimize, _maximize})
        b->setColor(color);
}

void CaptionButtons::setTexts(const S& strings) {
    _close->setAccessibleName(strings.windowClose());
    _minimize->setAccessibleName(strings.windowMinimize());
    _maximizeName = strings.windowMaximize();
    _restoreName = strings.windowRestore();
    showMaximized(_windowManager.isMaximized());
}

void CaptionButtons::showMaximized(bool maximized) {
    _maximize->setGlyph(maximized ? Icons::filterNone : Icons::cropSquare);
    _maximize->setAccessibleName(maximized ? _restoreName : _maximizeName);
}

} // namespace qb
