#include "app/model/ListModels.h"

#include <QDateTime>
#include <QString>

#include "core/capture/Utf8.h"

namespace harkwell {
namespace {

QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

QVariant optionalText(const std::optional<std::string>& value) {
    return value ? QVariant(text(*value)) : QVariant();
}

QDateTime dateTime(Date date) {
    return QDateTime::fromMSecsSinceEpoch(date.time_since_epoch().count(), Qt::UTC);
}

}  // namespace

QVariant SessionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<size_t>(index.row()) >= rows_.size()) return {};
    const SessionRow& row = rows_[static_cast<size_t>(index.row())];
    const SessionSnapshot& s = row.session;
    switch (role) {
        case Qt::DisplayRole:
        case ProjectLabelRole: return text(isolateOutsideText(s.projectLabel()));
        case StorageIDRole: return text(s.id());
        case ProviderRole: return text(rawValue(s.key.provider));
        case ProviderNameRole: return text(displayName(s.key.provider));
        case SessionIDRole: return text(s.key.sessionID);
        case OriginRole: return text(rawValue(s.origin));
        case StatusRole: return text(rawValue(row.shownStatus));
        case StatusNameRole: return text(displayName(row.shownStatus));
        case StoredStatusRole: return text(rawValue(s.status));
        case AttentionRole: return s.attention ? QVariant(text(rawValue(*s.attention))) : QVariant();
        case StatusSinceRole: return dateTime(s.statusSince);
        case FirstSeenAtRole: return dateTime(s.firstSeenAt);
        case LastSeenAtRole: return dateTime(s.lastSeenAt);
        case CwdRole: return optionalText(s.cwd);
        case TtyRole: return optionalText(s.tty);
        case ExplanationRole: return text(row.explanation);
        case SessionEndedRole: return s.sessionEnded;
        case PromptCountRole: return static_cast<qlonglong>(s.promptCount);
        case EventCountRole: return static_cast<qlonglong>(s.eventCount);
        case LastEventTypeRole: return text(s.lastEventType);
        case EndReasonRole: return optionalText(s.endReason);
        default: return {};
    }
}

QHash<int, QByteArray> SessionListModel::roleNames() const {
    return {
        {StorageIDRole, "storageID"},       {ProviderRole, "provider"},
        {ProviderNameRole, "providerName"}, {SessionIDRole, "sessionID"},
        {OriginRole, "origin"},             {StatusRole, "status"},
        {StatusNameRole, "statusName"},     {StoredStatusRole, "storedStatus"},
        {AttentionRole, "attention"},       {StatusSinceRole, "statusSince"},
        {FirstSeenAtRole, "firstSeenAt"},   {LastSeenAtRole, "lastSeenAt"},
        {CwdRole, "cwd"},                   {TtyRole, "tty"},
        {ProjectLabelRole, "projectLabel"}, {ExplanationRole, "explanation"},
        {SessionEndedRole, "sessionEnded"}, {PromptCountRole, "promptCount"},
        {EventCountRole, "eventCount"},     {LastEventTypeRole, "lastEventType"},
        {EndReasonRole, "endReason"},
    };
}


QVariant StoredEventListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<size_t>(index.row()) >= rows_.size()) return {};
    const StoredEvent& stored = rows_[static_cast<size_t>(index.row())];
    const AgentEvent& e = stored.event;
    switch (role) {
        case Qt::DisplayRole:
        case EventTypeRole: return text(e.eventType);
        case SeqRole: return static_cast<qlonglong>(stored.seq);
        case EventIDRole: return text(e.id.string());
        case ProviderRole: return text(rawValue(e.provider));
        case ProviderNameRole: return text(displayName(e.provider));
        case OriginRole: return text(rawValue(e.origin));
        case CategoryRole: return text(rawValue(e.category));
        case AttentionRole: return e.attention ? QVariant(text(rawValue(*e.attention))) : QVariant();
        case SessionIDRole: return optionalText(e.sessionID);
        case StorageIDRole:
            return e.sessionID ? QVariant(text(SessionKey(e.provider, *e.sessionID).storageID())) : QVariant();
        case TurnIDRole: return optionalText(e.turnID);
        case ObservedAtRole: return dateTime(e.observedAt);
        case CwdRole: return optionalText(e.cwd);
        case TtyRole: return optionalText(e.tty);
        case NotificationTypeRole: return optionalText(e.detail.notificationType);
        case ToolNameRole: return optionalText(e.detail.toolName);
        case SessionSourceRole: return optionalText(e.detail.sessionSource);
        case EndReasonRole: return optionalText(e.detail.endReason);
        case ErrorTypeRole: return optionalText(e.detail.errorType);
        case EffectRole: return text(rawValue(stored.effect));
        case StatusAfterRole: return stored.statusAfter ? QVariant(text(rawValue(*stored.statusAfter))) : QVariant();
        case IngestedAtRole: return dateTime(stored.ingestedAt);
        default: return {};
    }
}

QHash<int, QByteArray> StoredEventListModel::roleNames() const {
    return {
        {SeqRole, "seq"},
        {EventIDRole, "eventID"},
        {ProviderRole, "provider"},
        {ProviderNameRole, "providerName"},
        {OriginRole, "origin"},
        {EventTypeRole, "eventType"},
        {CategoryRole, "category"},
        {AttentionRole, "attention"},
        {SessionIDRole, "sessionID"},
        {StorageIDRole, "storageID"},
        {TurnIDRole, "turnID"},
        {ObservedAtRole, "observedAt"},
        {CwdRole, "cwd"},
        {TtyRole, "tty"},
        {NotificationTypeRole, "notificationType"},
        {ToolNameRole, "toolName"},
        {SessionSourceRole, "sessionSource"},
        {EndReasonRole, "endReason"},
        {ErrorTypeRole, "errorType"},
        {EffectRole, "effect"},
        {StatusAfterRole, "statusAfter"},
        {IngestedAtRole, "ingestedAt"},
    };
}

}  // namespace harkwell
