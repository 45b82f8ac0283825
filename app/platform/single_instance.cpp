/*
 * Writes the timer's status as a compact JSON object. QJsonObject keeps its keys sorted, so
 * readers must look fields up by name, not by position.
 */
#include "single_instance.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace qb {

QByteArray RemoteStatus::toJson() const {
    const QJsonObject o{{QStringLiteral("state"), state},
                        {QStringLiteral("kind"), kind},
                        {QStringLiteral("secondsLeft"), secondsLeft},
                        {QStringLiteral("todayCount"), todayCount}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace qb
