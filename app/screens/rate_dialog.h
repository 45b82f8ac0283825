#pragma once

#include "providers/appearance_controller.h"

#include <QIcon>
#include <QWidget>

#include <functional>

namespace qb {

class CenteredDialog;
class FilledButton;
class TextButton;

// The rating prompt's dialog: the logo, a title, a message and three answers, centred over the
// screen on the theme's surface colour with corners of radius 24. A click outside it or Escape
// closes it without an answer.
class RateDialog final : public QWidget {
    Q_OBJECT
public:
    enum class Answer { RateNow, Later, Never };

    static constexpr int kWidth = 320;
    static constexpr int kRadius = 24;
    static constexpr int kPadding = 24;
    static constexpr int kLogoSize = 64;

    // Opens the dialog over `host`. `answered` runs after the dialog has started closing, only
    // when a button was pressed. The appearance must outlive the dialog.
    static CenteredDialog* open(QWidget* host, AppearanceController& appearance, const QIcon& logo,
                                std::function<void(Answer)> answered);

    FilledButton* rateNowButton() const { return _rateNow; }
    TextButton* laterButton() const { return _later; }
    TextButton* neverButton() const { return _never; }

    // As tall as the texts need at the dialog's width, so the panel never has to scroll.
    QSize sizeHint() const override;

private:
    RateDialog(AppearanceController& appearance, const QIcon& logo);

    FilledButton* _rateNow;
    TextButton* _later;
    TextButton* _never;
};

} // namespace qb
