#pragma once
// The QML side of the session and activity screens: the `SessionViewTexts`
// singleton (texts from plain values), the overview's derived state, the
// selected session's detail, the event rows of the timeline and the activity
// list, and the stored width of the split.
// Each reads the app model it is given and recomputes when the model says
// its inputs changed; the QML only lays them out.

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <string>

#include "app/model/Sessions.h"
#include "app/model/SettingChoices.h"
#include "app/qml/types/ModelPresenter.h"
#include "core/sessions/SessionSnapshot.h"

namespace harkwell {

class AppModel;

// Texts from plain values; every input is an argument, so bindings follow them.
class SessionViewTexts final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString sessionCount(int count) const;
    Q_INVOKABLE QString activitySubtitle(qint64 count, bool demo) const;
    Q_INVOKABLE QString duration(const QDateTime& from, const QDateTime& to) const;
    Q_INVOKABLE QString statusSymbol(harkwell::Sessions::Status status) const;
    Q_INVOKABLE QString statusName(harkwell::Sessions::Status status) const;
    Q_INVOKABLE double splitWidth(double total, double stored, double leadingMinimum, double trailingMinimum) const;
    // The session above (step −1) or below (+1) `storageID` in a session
    // list, for the arrow keys; the first or last row when the selection is
    // not in the list, the same one at either end.
    Q_INVOKABLE QString adjacentSession(QObject* list, const QString& storageID, int step) const;
};

// The overview's subtitle, error strip and the list's empty state.
class OverviewState : public harkwell::ModelPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY changed)
    Q_PROPERTY(QString emptyDescription READ emptyDescription NOTIFY changed)
    Q_PROPERTY(bool emptyOffersActions READ emptyOffersActions NOTIFY changed)
    // Where the selected session is in the session list; −1 while it is not
    // listed (none is selected, or the filters hide it).
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectedRowChanged)
public:
    using ModelPresenter::ModelPresenter;
    QString subtitle() const { return subtitle_; }
    QString errorText() const { return errorText_; }
    QString emptyTitle() const { return emptyTitle_; }
    QString emptySymbol() const { return emptySymbol_; }
    QString emptyDescription() const { return emptyDescription_; }
    bool emptyOffersActions() const { return emptyOffersActions_; }
    int selectedRow() const { return selectedRow_; }

signals:
    void selectedRowChanged();

private:
    void followModel(AppModel& model) override;
    void modelReplaced() override;
    void recompute();
    void findSelectedRow();

    QString subtitle_, errorText_, emptyTitle_, emptySymbol_, emptyDescription_;
    bool emptyOffersActions_ = false;
    int selectedRow_ = -1;
};

// One shown session, looked up by storage identifier: its header, status
// sentence and facts, the latest jump's message when it was for this session,
// and whether its folder exists (checked off the main thread, remembered per
// folder, refreshed whenever the session list reloads).
class SessionDetail : public harkwell::ModelPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString sessionID READ sessionID WRITE setSessionID NOTIFY sessionIDChanged)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString projectLabel READ projectLabel NOTIFY changed)
    Q_PROPERTY(QString providerName READ providerName NOTIFY changed)
    Q_PROPERTY(bool isTest READ isTest NOTIFY changed)
    Q_PROPERTY(harkwell::Sessions::Status status READ status NOTIFY changed)
    Q_PROPERTY(QString statusName READ statusName NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(QString sessionIdentifier READ sessionIdentifier NOTIFY changed)
    Q_PROPERTY(bool hasCwd READ hasCwd NOTIFY changed)
    Q_PROPERTY(QString cwd READ cwd NOTIFY changed)
    Q_PROPERTY(QString path READ path NOTIFY changed)
    Q_PROPERTY(bool hasTty READ hasTty NOTIFY changed)
    Q_PROPERTY(QString tty READ tty NOTIFY changed)
    Q_PROPERTY(QString firstSeen READ firstSeen NOTIFY changed)
    Q_PROPERTY(QString lastSeen READ lastSeen NOTIFY changed)
    Q_PROPERTY(QString span READ span NOTIFY changed)
    Q_PROPERTY(QString lastEvent READ lastEvent NOTIFY changed)
    Q_PROPERTY(QString sessionState READ sessionState NOTIFY changed)
    Q_PROPERTY(QString prompts READ prompts NOTIFY changed)
    Q_PROPERTY(QString events READ events NOTIFY changed)
    Q_PROPERTY(QString jumpMessage READ jumpMessage NOTIFY changed)
    Q_PROPERTY(bool pathExists READ pathExists NOTIFY pathExistsChanged)
public:
    using ModelPresenter::ModelPresenter;
    QString sessionID() const { return sessionID_; }
    void setSessionID(const QString& value);

    bool found() const { return session_.has_value(); }
    QString projectLabel() const;
    QString providerName() const;
    bool isTest() const;
    Sessions::Status status() const { return status_; }
    QString statusName() const { return statusName_; }
    QString explanation() const { return explanation_; }
    QString sessionIdentifier() const;
    bool hasCwd() const { return session_ && session_->cwd.has_value(); }
    QString cwd() const;  // as shown: outside text isolated
    QString path() const;  // the folder itself, for the file system, the clipboard and a missed reveal
    bool hasTty() const { return session_ && session_->tty.has_value(); }
    QString tty() const;
    QString firstSeen() const { return facts_.firstSeen; }
    QString lastSeen() const { return facts_.lastSeen; }
    QString span() const { return facts_.span; }
    QString lastEvent() const { return facts_.lastEvent; }
    QString sessionState() const { return facts_.session; }
    QString prompts() const { return facts_.prompts; }
    QString events() const { return facts_.events; }
    QString jumpMessage() const { return jumpMessage_; }
    bool pathExists() const { return pathExists_; }

    // "Copy Path", "Reveal in Files", "Show in Terminal", "Clear History",
    // through the model (its desktop actions, its jump, its store).
    Q_INVOKABLE void copyPath() const;
    Q_INVOKABLE void reveal() const;
    Q_INVOKABLE void showInTerminal() const;
    Q_INVOKABLE void clearHistory() const;

signals:
    void sessionIDChanged();
    void pathExistsChanged();

private:
    void followModel(AppModel& model) override;
    void modelReplaced() override;
    void recompute();
    void checkPath();
    void setPathExists(bool value);

    QString sessionID_;
    std::optional<SessionSnapshot> session_;
    QString statusName_, explanation_, jumpMessage_;
    Sessions::Status status_ = Sessions::Status::Unknown;
    struct Facts {
        QString firstSeen, lastSeen, span, lastEvent, session, prompts, events;
    } facts_;
    bool pathExists_ = false;
    // The folder checked last and what was found, per folder.
    QString checkedPath_;
    QHash<QString, bool> knownPaths_;
    bool checking_ = false;
    bool checkAgain_ = false;
};

// Stored events as rows of the timeline and the activity list: the source
// list's roles plus the texts of each row, optionally only one agent's: the
// agent picked from `providerChoices` (every agent at first).
class EventRows : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(harkwell::SettingChoices* providerChoices READ providerChoices CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        TimeTextRole = Qt::UserRole + 200,
        DateTimeTextRole,
        FolderNameRole,
        DetailTextRole,
        CategoryLineRole,
        EffectTextRole,
        EffectStatusRole,  // a Sessions::Status
        EffectColouredRole,  // false: the secondary style
        DiagnosticLinesRole,
    };

    explicit EventRows(QObject* parent = nullptr);
    SettingChoices* providerChoices() const { return providerChoices_; }
    const std::optional<Provider>& provider() const { return provider_; }
    void setProvider(std::optional<Provider> value);
    int count() const { return rowCount(); }

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void providerChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::optional<Provider> provider_;
    SettingChoices* providerChoices_ = nullptr;  // a child
};

// A width kept in the app's settings under `key`; `defaultValue` when the
// key is missing or its value is not a finite number.
class StoredWidth : public harkwell::ModelPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY changed)
    Q_PROPERTY(double defaultValue READ defaultValue WRITE setDefaultValue NOTIFY changed)
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY changed)
public:
    using ModelPresenter::ModelPresenter;
    QString key() const { return key_; }
    void setKey(const QString& value);
    double defaultValue() const { return defaultValue_; }
    void setDefaultValue(double value);
    double value() const;
    void setValue(double value);

private:
    // The width is read when asked: nothing of the model to follow.
    void followModel(AppModel&) override {}
    void modelReplaced() override { emit changed(); }

    QString key_;
    double defaultValue_ = 0;
};

}  // namespace harkwell
