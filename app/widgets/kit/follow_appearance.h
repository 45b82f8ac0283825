#pragma once

#include "l10n/app_localizations.h"
#include "providers/appearance_controller.h"
#include "theme/app_theme.h"

#include <functional>

class QObject;

namespace qb {

// Keeping a view in step with the appearance while it is open. Each calls `apply` at once and
// again after every change, for as long as `owner` lives; `apply` sets colours or texts on the
// owner's widgets. A view built this way never holds a palette or a text it cannot refresh.

// The palette in effect: now and on every step of a theme transition.
void followColors(QObject* owner, AppearanceController& appearance,
                  std::function<void(const AppColors&)> apply);
// The catalog in effect: now and after every change of language.
void followLanguage(QObject* owner, AppearanceController& appearance,
                    std::function<void(const S&)> apply);

} // namespace qb
