#pragma once
// The one place where the app's plain values cross into Qt's and back: text
// as UTF-8 bytes both ways (never through the locale's 8-bit codec), absent
// text as a null string or an empty variant, and dates as milliseconds since
// the epoch in UTC.

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/capture/Date.h"

namespace harkwell {

inline QString qtext(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}
inline QString qtext(const std::string& value) { return qtext(std::string_view(value)); }
inline QString qtext(const char* value) { return qtext(std::string_view(value)); }
// A null QString when absent.
inline QString qtext(const std::optional<std::string>& value) { return value ? qtext(*value) : QString(); }
// An empty QVariant when absent, so QML sees `undefined`.
inline QVariant optionalText(const std::optional<std::string>& value) {
    return value ? QVariant(qtext(*value)) : QVariant();
}

inline QDateTime qdate(Date date) { return QDateTime::fromMSecsSinceEpoch(date.time_since_epoch().count(), Qt::UTC); }
inline Date toDate(const QDateTime& value) { return Date(std::chrono::milliseconds(value.toMSecsSinceEpoch())); }

}  // namespace harkwell
