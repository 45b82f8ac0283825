#pragma once

#include "main/quibora_app.h"

#include <QWidget>

namespace qb {

// The root view. Until the timer screen exists it is a plain view of the remaining time that
// starts and pauses with Space and resets with R.
class AppRoot final : public QWidget {
    Q_OBJECT
public:
    explicit AppRoot(QuiboraApp& app, QWidget* parent = nullptr);

    // The work that runs once after the first frame.
    void afterFirstFrame();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QuiboraApp& _app;
    bool _firstFrameDone = false;
};

} // namespace qb
