#include "app/model/ListModels.h"

#include "app/platform/QtValues.h"
#include "core/capture/Utf8.h"

namespace harkwell {

QVariant SessionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<size_t>(index.row()) >= rows_.size()) return {};
    const SessionRow& row = rows_[static_cast<size_t>(index.row())];
    const SessionSnapshot& s = row.session;
    switch (role) {
        case Qt::DisplayRole:
        case ProjectLabelRole: return qtext(isolateOutsideText(s.projectLabel()));
        case StorageIDRole: return qtext(s.id());
        case ProviderRole: return qtext(rawValue(s.key.provider));
        case ProviderNameRole: return qtext(displayName(s.key.provider));
        case SessionIDRole: return qtext(s.key.sessionID);
        case OriginRole: return qtext(rawValue(s.origin));
        case StatusRole: return qtext(rawValue(row.shownStatus));
        case StatusNameRole: return qtext(displayName(row.shownStatus));
        case StoredStatusRole: return qtext(rawValue(s.status));
        case AttentionRole: return s.attention ? QVariant(qtext(rawValue(*s.attention))) : QVariant();
        case StatusSinceRole: return qdate(s.statusSince);
        case FirstSeenAtRole: return qdate(s.firstSeenAt);
        case LastSeenAtRole: return qdate(s.lastSeenAt);
        case CwdRole: return optionalText(s.cwd);
        case TtyRole: return optionalText(s.tty);
        case ExplanationRole: return qtext(row.explanation);
        case SessionEndedRole: return s.sessionEnded;
        case PromptCountRole: return static_cast<qlonglong>(s.promptCount);
        case EventCountRole: return static_cast<qlonglong>(s.eventCount);
        case LastEventTypeRole: return qtext(s.lastEventType);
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
        case EventTypeRole: return qtext(e.eventType);
        case SeqRole: return static_cast<qlonglong>(stored.seq);
        case EventIDRole: return qtext(e.id.string());
        case ProviderRole: return qtext(rawValue(e.provider));
        case ProviderNameRole: return qtext(displayName(e.provider));
        case OriginRole: return qtext(rawValue(e.origin));
        case CategoryRole: return qtext(rawValue(e.category));
        case AttentionRole: return e.attention ? QVariant(qtext(rawValue(*e.attention))) : QVariant();
        case SessionIDRole: return optionalText(e.sessionID);
        case StorageIDRole:
            return e.sessionID ? QVariant(qtext(SessionKey(e.provider, *e.sessionID).storageID())) : QVariant();
        case TurnIDRole: return optionalText(e.turnID);
        case ObservedAtRole: return qdate(e.observedAt);
        case CwdRole: return optionalText(e.cwd);
        case TtyRole: return optionalText(e.tty);
        case NotificationTypeRole: return optionalText(e.detail.notificationType);
        case ToolNameRole: return optionalText(e.detail.toolName);
        case SessionSourceRole: return optionalText(e.detail.sessionSource);
        case EndReasonRole: return optionalText(e.detail.endReason);
        case ErrorTypeRole: return optionalText(e.detail.errorType);
        case EffectRole: return qtext(rawValue(stored.effect));
        case StatusAfterRole: return stored.statusAfter ? QVariant(qtext(rawValue(*stored.statusAfter))) : QVariant();
        case IngestedAtRole: return qdate(stored.ingestedAt);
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
