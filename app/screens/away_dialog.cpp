#include "away_dialog.h"

#include "screens/question_column.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/follow_appearance.h"
#include "widgets/kit/modal_layer.h"
#include "widgets/kit/wrapped_text.h"

#include <QLabel>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace qb {

AwayDialog::AwayDialog(AppearanceController& appearance, int minutes, bool canPause) {
    const QuestionColumn column(this, appearance.colors(), kPadding);
    QLabel* title = column.title;
    WrappedText* message = column.message;
    _keep = column.mainAnswer;
    _discard = new TextButton(QString(), QuestionColumn::kDim, this);
    column.layout->addWidget(_discard, 0, Qt::AlignHCenter);
    _pause = new TextButton(QString(), QuestionColumn::kDim, this);
    column.layout->addWidget(_pause, 0, Qt::AlignHCenter);
    _pause->setVisible(canPause);

    followColors(this, appearance, [this](const AppColors& c) { _keep->setColors(c); });
    followLanguage(this, appearance, [this, title, message, minutes, &appearance](const S& s) {
        setLayoutDirection(appearance.layoutDirection());
        setAccessibleName(s.awayForMinutes(minutes));
        setAccessibleDescription(s.awayMessage());
        title->setText(s.awayForMinutes(minutes));
        message->setText(s.awayMessage());
        _keep->setText(s.awayKeep());
        _discard->setText(s.awayDiscard());
        _pause->setText(s.awayPauseNow());
        for (QAbstractButton* b :
             {static_cast<QAbstractButton*>(_keep), static_cast<QAbstractButton*>(_discard),
              static_cast<QAbstractButton*>(_pause)})
            b->setAccessibleName(b->text());
    });
}

QSize AwayDialog::sizeHint() const {
    return QSize(kWidth, heightForWidth(kWidth));
}

CenteredDialog* AwayDialog::open(QWidget* host, AppearanceController& appearance, int minutes,
                                 bool canPause, std::function<void(Answer)> answered) {
    auto* content = new AwayDialog(appearance, minutes, canPause);
    auto* dialog = new CenteredDialog(host, content, appearance);
    dialog->setPanelWidth(kWidth);
    dialog->setCornerRadius(kRadius);
    // One answer, whichever way the dialog closes.
    auto once = std::make_shared<std::function<void(Answer)>>(std::move(answered));
    const auto answer = [dialog, once](Answer a) {
        auto run = std::exchange(*once, nullptr);
        dialog->dismiss();
        if (run)
            run(a);
    };
    connect(content->_keep, &QAbstractButton::clicked, dialog, [answer] { answer(Answer::Keep); });
    connect(content->_discard, &QAbstractButton::clicked, dialog,
            [answer] { answer(Answer::Discard); });
    connect(content->_pause, &QAbstractButton::clicked, dialog,
            [answer] { answer(Answer::PauseNow); });
    connect(dialog, &ModalLayer::closed, dialog, [once] {
        if (auto run = std::exchange(*once, nullptr))
            run(Answer::Keep);
    });
    dialog->open();
    content->_keep->setFocus();
    return dialog;
}

} // namespace qb
