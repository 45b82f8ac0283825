#include "question_column.h"

#include "widgets/kit/controls.h"
#include "widgets/kit/wrapped_text.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qb {

QuestionColumn::QuestionColumn(QWidget* dialog, const AppColors& colors, int padding,
                               QWidget* picture)
    : layout(new QVBoxLayout(dialog)) {
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(0);
    if (picture) {
        layout->addWidget(picture, 0, Qt::AlignHCenter);
        layout->addSpacing(16);
    }
    title = makeText(QString(), 20, Qt::white, QFont::Bold, dialog);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    layout->addWidget(title);
    layout->addSpacing(8);
    message = new WrappedText(14, dialog);
    message->setColor(kDim);
    layout->addWidget(message);
    layout->addSpacing(24);
    mainAnswer = new FilledButton(QString(), colors, dialog);
    mainAnswer->setCornerRadius(16);
    mainAnswer->setFont(16, QFont::DemiBold);
    layout->addWidget(mainAnswer);
    layout->addSpacing(8);
}

} // namespace qb
