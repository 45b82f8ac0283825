#include "rate_dialog.h"

#include "screens/question_column.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/follow_appearance.h"
#include "widgets/kit/modal_layer.h"
#include "widgets/kit/wrapped_text.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace qb {

namespace {

// The logo at its size, sharp at any pixel density.
class LogoView final : public QWidget {
public:
    LogoView(const QIcon& icon, QWidget* parent) : QWidget(parent), _icon(icon) {
        setFixedSize(RateDialog::kLogoSize, RateDialog::kLogoSize);
        setAccessibleName(QStringLiteral("Quibora"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        _icon.paint(&p, rect());
    }

private:
    QIcon _icon;
};

} // namespace

RateDialog::RateDialog(AppearanceController& appearance, const QIcon& logo) {
    const QuestionColumn column(this, appearance.colors(), kPadding, new LogoView(logo, this));
    QLabel* title = column.title;
    WrappedText* message = column.message;
    _rateNow = column.mainAnswer;
    _later = new TextButton(QString(), QuestionColumn::kDim, this);
    column.layout->addWidget(_later, 0, Qt::AlignHCenter);
    _never = new TextButton(QString(), QuestionColumn::kDim, this);
    _never->setFontPixelSize(12);
    column.layout->addWidget(_never, 0, Qt::AlignHCenter);

    followColors(this, appearance, [this](const AppColors& c) { _rateNow->setColors(c); });
    followLanguage(this, appearance, [this, title, message, &appearance](const S& s) {
        setLayoutDirection(appearance.layoutDirection());
        setAccessibleName(s.rateTitle());
        setAccessibleDescription(s.rateMessage());
        title->setText(s.rateTitle());
        message->setText(s.rateMessage());
        _rateNow->setText(s.rateNow());
        _later->setText(s.rateLater());
        _never->setText(s.rateNever());
        for (QAbstractButton* b :
             {static_cast<QAbstractButton*>(_rateNow), static_cast<QAbstractButton*>(_later),
              static_cast<QAbstractButton*>(_never)})
            b->setAccessibleName(b->text());
    });
}

QSize RateDialog::sizeHint() const {
    return QSize(kWidth, heightForWidth(kWidth));
}

CenteredDialog* RateDialog::open(QWidget* host, AppearanceController& appearance, const QIcon& logo,
                                 std::function<void(Answer)> answered) {
    auto* content = new RateDialog(appearance, logo);
    auto* dialog = new CenteredDialog(host, content, appearance);
    dialog->setPanelWidth(kWidth);
    dialog->setCornerRadius(kRadius);
    const auto answer = [dialog, answered](Answer a) {
        dialog->dismiss();
        if (answered)
            answered(a);
    };
    connect(content->_rateNow, &QAbstractButton::clicked, dialog,
            [answer] { answer(Answer::RateNow); });
    connect(content->_later, &QAbstractButton::clicked, dialog,
            [answer] { answer(Answer::Later); });
    connect(content->_never, &QAbstractButton::clicked, dialog,
            [answer] { answer(Answer::Never); });
    dialog->open();
    return dialog;
}

} // namespace qb
