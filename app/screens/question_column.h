#pragma once

#include "theme/app_theme.h"

#include <QColor>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace qb {

class FilledButton;
class WrappedText;

// The column of the program's small questions (the rating prompt, the one after time away):
// an optional picture, a bold title, a message as tall as its text at the width it gets, and the
// main answer as a filled button; the dialog adds its other answers below as text buttons.
struct QuestionColumn {
    // The colour of the message and of the text buttons.
    static inline const QColor kDim{255, 255, 255, 128};

    QuestionColumn(QWidget* dialog, const AppColors& colors, int padding,
                   QWidget* picture = nullptr);

    QVBoxLayout* layout;
    QLabel* title;
    WrappedText* message;
    FilledButton* mainAnswer;
};

} // namespace qb
