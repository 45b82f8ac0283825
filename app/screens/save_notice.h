#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace qb {

struct AppColors;
class IconButton;

// A notice along the top of the screen while changes cannot be saved: what failed, in words the
// user can read, and the folder it concerns. It lies over every sheet, dialog and overlay of the
// screen (it raises itself whenever the screen gains a child), stays until `setProblem` clears it
// or the user dismisses it, and comes back with the next new problem.
class SaveNotice final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 560;
    static constexpr int kMargin = 12;

    explicit SaveNotice(QWidget* screen);

    // The message and the folder; an empty message hides the notice. A message that differs
    // from the one dismissed shows again.
    void setProblem(const QString& message, const QString& folder);
    // The card with the text colours on it (readable on every theme), marked with the danger
    // colour along its leading edge.
    void setColors(const AppColors& colors);
    void setDismissName(const QString& name);

    QLabel* message() const { return _message; }
    QLabel* folder() const { return _folder; }
    IconButton* dismissButton() const { return _dismiss; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    void showOrHide();

    QLabel* _message;
    QLabel* _folder;
    IconButton* _dismiss;
    QColor _background;
    QColor _mark;
    QString _dismissed; // the message the user closed
};

} // namespace qb
