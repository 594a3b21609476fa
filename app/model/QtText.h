#pragma once
// The model's conversions between its plain values and Qt's: UTF-8 text and
// dates (milliseconds since the epoch, in UTC).

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/capture/Date.h"

namespace harkwell {

inline QString qtext(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}
// Absent text is the empty text.
inline QString qtextOrEmpty(const std::optional<std::string>& value) { return value ? qtext(*value) : QString(); }

inline QStringList qtextList(const std::vector<std::string>& values) {
    QStringList list;
    for (const std::string& value : values) list.append(qtext(value));
    return list;
}

inline QDateTime qdate(Date date) { return QDateTime::fromMSecsSinceEpoch(date.time_since_epoch().count(), Qt::UTC); }

}  // namespace harkwell
