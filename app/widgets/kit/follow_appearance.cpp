#include "widgets/kit/follow_appearance.h"

#include <QObject>

namespace qb {

void followColors(QObject* owner, AppearanceController& appearance,
                  std::function<void(const AppColors&)> apply) {
    apply(appearance.colors());
    QObject::connect(&appearance, &AppearanceController::colorsChanged, owner,
                     [&appearance, apply] { apply(appearance.colors()); });
}

void followLanguage(QObject* owner, AppearanceController& appearance,
                    std::function<void(const S&)> apply) {
    apply(appearance.strings());
    QObject::connect(&appearance, &AppearanceController::languageChanged, owner,
                     [&appearance, apply] { apply(appearance.strings()); });
}

} // namespace qb
