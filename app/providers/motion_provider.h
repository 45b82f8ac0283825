#pragma once

#include "platform/desktop_motion.h"
#include "providers/preference_store.h"

#include <QObject>

#include <optional>

namespace qb {

// Whether the program keeps motion down: the user's stored choice ("reduceMotion") where there
// is one, else the desktop's wish, else full motion. Emits changed() whenever the answer may
// have changed.
class MotionProvider final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kReduceMotionKey = "reduceMotion";

    // Both must outlive the store.
    MotionProvider(PreferenceStore& prefs, DesktopMotion& desktop, QObject* parent = nullptr);

    bool reduceMotion() const;
    // The user's own choice, if made.
    std::optional<bool> userChoice() const;
    void setReduceMotion(bool reduce);
    // Forgets the user's choice: the desktop decides again.
    void followDesktop();

signals:
    void changed();

private:
    PreferenceStore& _prefs;
    DesktopMotion& _desktop;
};

} // namespace qb
