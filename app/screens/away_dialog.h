#pragma once

#include "providers/appearance_controller.h"

#include <QWidget>

#include <functional>

namespace qb {

class CenteredDialog;
class FilledButton;
class TextButton;
class WrappedText;

// The question on the user's return after time away from a running focus session: "Away for
// N minutes", a line on what it asks and three answers (Keep, Discard, Pause now), centred over
// the screen on the theme's surface colour, in the rating dialog's style. Escape or a click
// outside closes it as Keep: nothing changes.
class AwayDialog final : public QWidget {
    Q_OBJECT
public:
    enum class Answer { Keep, Discard, PauseNow };

    static constexpr int kWidth = 320;
    static constexpr int kRadius = 24;
    static constexpr int kPadding = 24;

    // Opens the dialog over `host`; `answered` runs once as it closes, with Keep for a close
    // without a button. `canPause`: whether "Pause now" is offered (something runs).
    static CenteredDialog* open(QWidget* host, AppearanceController& appearance, int minutes,
                                bool canPause, std::function<void(Answer)> answered);

    FilledButton* keepButton() const { return _keep; }
    TextButton* discardButton() const { return _discard; }
    TextButton* pauseButton() const { return _pause; }

    QSize sizeHint() const override;

private:
    AwayDialog(AppearanceController& appearance, int minutes, bool canPause);

    FilledButton* _keep;
    TextButton* _discard;
    TextButton* _pause;
};

} // namespace qb
