#include "app/model/PreferenceStore.h"

#include <QByteArray>
#include <QEvent>
#include <QSettings>
#include <QStringList>
#include <QTimer>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <utility>

#include "app/platform/QtValues.h"
#include "core/capture/EventCoding.h"
#include "core/capture/FileIO.h"
#include "core/capture/HarkwellPaths.h"

namespace harkwell {
namespace {

// Why the settings path must not be handed to QSettings, or nothing. QSettings
// opens the file in blocking mode, so a named pipe would hold the app in
// its first read, and it writes through a new file renamed over the old one,
// so a device at the end of a link would be replaced. Only the path's status
// is looked at, links followed; nothing is opened.
std::optional<std::string> whyNotUsable(const QString& file) {
    const std::string path = file.toStdString();
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        // No file yet, or a link to none: QSettings makes it.
        if (errno == ENOENT) return std::nullopt;
        return path + ": " + errnoText(errno);
    }
    const FileType type = fileTypeOf(status.st_mode);
    if (type == FileType::regular) return std::nullopt;
    return std::string(UnsafePathError::notRegularFile(path, type).what());
}

// QSettings writes its file on its own too: on the event loop after a change,
// and as it goes away with changes unwritten. Here every write goes through
// the store's flush(), which looks at the path first, and leaves no change
// unwritten, so its own turn is skipped.
class SettingsFile final : public QSettings {
public:
    using QSettings::QSettings;

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest) return true;
        return QSettings::event(event);
    }
};

int64_t clampedInteger(double value) {
    if (std::isnan(value)) return 0;
    constexpr double top = 9223372036854775807.0;  // 2^63, just past INT64_MAX
    if (value >= top) return std::numeric_limits<int64_t>::max();
    if (value <= -top) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::trunc(value));
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// "42", "-7", "+3" (surrounding blanks allowed) give their number, clamped to
// 64 bits; "12.5" or "1e3" give the integer part of their value. Anything
// else is no number.
std::optional<int64_t> numberInText(const QString& raw) {
    const QString text = raw.trimmed();
    if (text.isEmpty()) return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i < text.size() && std::all_of(text.begin() + i, text.end(), isDigit)) {
        // Whole number: accumulate with saturation so long digit strings clamp.
        int64_t value = 0;
        bool overflow = false;
        for (qsizetype j = i; j < text.size(); ++j) {
            int digit = text[j].unicode() - u'0';
            if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) {
                overflow = true;
                break;
            }
            value = value * 10 + digit;
        }
        if (overflow) return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        return negative ? -value : value;
    }
    // Decimal forms. QString::toDouble also accepts "inf"/"nan", which are
    // not numbers a user or this app writes; only digits, one point and an
    // exponent are taken.
    bool sawDigit = false;
    for (qsizetype j = i; j < text.size(); ++j) {
        QChar c = text[j];
        if (isDigit(c)) {
            sawDigit = true;
        } else if (c != u'.' && c != u'e' && c != u'E' && c != u'+' && c != u'-') {
            return std::nullopt;
        }
    }
    if (!sawDigit) return std::nullopt;
    bool ok = false;
    double value = text.toDouble(&ok);
    if (!ok) return std::nullopt;
    return clampedInteger(value);
}

}  // namespace

QString PreferenceStore::defaultFile() {
    QString home = QString::fromStdString(userHomeFolder());
    if (!home.endsWith(u'/')) home += u'/';
    return home + QStringLiteral(".config/Harkwell/Harkwell.conf");
}

PreferenceStore::PreferenceStore(const QString& file)
    : file_(file), problem_(whyNotUsable(file)), pendingTimer_(std::make_unique<QTimer>()) {
    if (!problem_) settings_ = std::make_unique<SettingsFile>(file, QSettings::IniFormat);
    pendingTimer_->setSingleShot(true);
    pendingTimer_->setInterval(1000);
    pendingTimer_->callOnTimeout([this] { writePending(); });
}

PreferenceStore::~PreferenceStore() { writePending(); }

void PreferenceStore::writePending() {
    pendingTimer_->stop();
    for (const auto& [key, text] : std::exchange(pending_, {}))
        unwritten_.insert_or_assign(key, QString::fromStdString(text));
    flush();
}

QString PreferenceStore::file() const { return file_; }

QVariant PreferenceStore::value(std::string_view key) const {
    if (auto found = unwritten_.find(key); found != unwritten_.end()) return found->second;
    return settings_ ? settings_->value(qtext(key)) : QVariant();
}

void PreferenceStore::write(std::string_view key, QVariant value) {
    unwritten_.insert_or_assign(std::string(key), std::move(value));
    flush();
}

void PreferenceStore::flush() {
    // Refused at launch, the path stays out of this run, as the log said;
    // the next launch looks again.
    if (!settings_) return;
    problem_ = whyNotUsable(file_);
    if (problem_) return;
    for (const auto& [key, value] : std::exchange(unwritten_, {})) settings_->setValue(qtext(key), value);
    settings_->sync();
}

int64_t PreferenceStore::integerValue(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool: return value.toBool() ? 1 : 0;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Long:
            return value.toLongLong();
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::ULong: {
            qulonglong v = value.toULongLong();
            return v > static_cast<qulonglong>(std::numeric_limits<int64_t>::max())
                       ? std::numeric_limits<int64_t>::max()
                       : static_cast<int64_t>(v);
        }
        case QMetaType::Double:
        case QMetaType::Float:
            return clampedInteger(value.toDouble());
        case QMetaType::QString:
            return numberInText(value.toString()).value_or(0);
        case QMetaType::QByteArray:
            return numberInText(QString::fromUtf8(value.toByteArray())).value_or(0);
        default:
            return 0;
    }
}

bool PreferenceStore::booleanValue(const QVariant& value) {
    auto fromText = [](const QString& raw) {
        const QString text = raw.trimmed();
        if (text.compare(u"true", Qt::CaseInsensitive) == 0 || text.compare(u"yes", Qt::CaseInsensitive) == 0)
            return true;
        // A number's text is true when the number is not zero; other text is false.
        auto number = numberInText(text);
        if (!number) return false;
        if (*number != 0) return true;
        bool ok = false;
        double exact = text.toDouble(&ok);  // "0.5": integer part 0, but not zero
        return ok && exact != 0.0;
    };
    switch (value.typeId()) {
        case QMetaType::Bool: return value.toBool();
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Long:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::ULong:
            return value.toLongLong() != 0 || value.toULongLong() != 0;
        case QMetaType::Double:
        case QMetaType::Float: {
            double d = value.toDouble();
            return !std::isnan(d) && d != 0.0;
        }
        case QMetaType::QString: return fromText(value.toString());
        case QMetaType::QByteArray: return fromText(QString::fromUtf8(value.toByteArray()));
        default: return false;
    }
}

bool PreferenceStore::contains(std::string_view key) const {
    return pending_.contains(key) || value(key).isValid();
}

int64_t PreferenceStore::integer(std::string_view key, int64_t defaultValue) const {
    QVariant stored = value(key);
    if (!stored.isValid()) return defaultValue;
    return integerValue(stored);
}

bool PreferenceStore::boolean(std::string_view key, bool defaultValue) const {
    QVariant stored = value(key);
    if (!stored.isValid()) return defaultValue;
    return booleanValue(stored);
}

std::optional<std::string> PreferenceStore::string(std::string_view key) const {
    if (auto pending = pending_.find(key); pending != pending_.end()) return pending->second;
    QVariant stored = value(key);
    switch (stored.typeId()) {
        case QMetaType::QString: return stored.toString().toStdString();
        case QMetaType::QByteArray: return stored.toByteArray().toStdString();
        default: return std::nullopt;  // missing, a list ("a, b" in INI) or a typed value
    }
}

std::optional<std::string> PreferenceStore::json(std::string_view key) const { return string(key); }

void PreferenceStore::setJSON(std::string_view key, const std::string& text) {
    if (auto pending = pending_.find(key); pending != pending_.end()) pending_.erase(pending);
    write(key, QString::fromStdString(text));
}

void PreferenceStore::setInteger(std::string_view key, int64_t value) { write(key, static_cast<qlonglong>(value)); }

void PreferenceStore::setBoolean(std::string_view key, bool value) { write(key, value); }

void PreferenceStore::setString(std::string_view key, std::string_view value) { write(key, qtext(value)); }

void PreferenceStore::sync() { writePending(); }

NotificationPreferences PreferenceStore::notificationPreferences() const {
    auto text = json(SettingsKey::notificationPreferences);
    if (!text) return NotificationPreferences::defaults();
    try {
        return decodeNotificationPreferencesText(*text);
    } catch (const std::exception&) {
        // Undecodable, a member missing or of the wrong type: the whole value
        // falls back, never a mix of stored and built-in fields.
        return NotificationPreferences::defaults();
    }
}

void PreferenceStore::save(const NotificationPreferences& preferences) {
    std::string text;
    try {
        text = encodeNotificationPreferencesText(preferences);
    } catch (const std::exception&) {
        return;  // keep what was stored before
    }
    setJSON(SettingsKey::notificationPreferences, text);
}

std::map<Provider, IntegrationHealthRecord> PreferenceStore::healthRecords() const {
    auto text = json(SettingsKey::integrationHealth);
    if (!text) return {};
    try {
        return decodeHealthRecords(nlohmann::json::parse(*text));
    } catch (const std::exception&) {
        return {};
    }
}

namespace {

std::optional<std::string> healthRecordsText(const std::map<Provider, IntegrationHealthRecord>& records) {
    try {
        return encodeHealthRecords(records).dump();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

void PreferenceStore::saveHealthRecords(const std::map<Provider, IntegrationHealthRecord>& records) {
    if (auto text = healthRecordsText(records)) setJSON(SettingsKey::integrationHealth, *text);
}

void PreferenceStore::saveHealthRecordsSoon(const std::map<Provider, IntegrationHealthRecord>& records) {
    auto text = healthRecordsText(records);
    if (!text) return;
    pending_.insert_or_assign(std::string(SettingsKey::integrationHealth), std::move(*text));
    if (!pendingTimer_->isActive()) pendingTimer_->start();
}

}  // namespace harkwell
