#pragma once
// The welcome screen's checklist: one row per agent from the integrations'
// rows, the notification row from the permission, and which single next
// step's button stands out. Reads the app model it is given and recomputes
// whenever one of its inputs changes; the QML only lays it out.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <string>

#include "app/qml/types/ModelPresenter.h"
#include "app/views/WelcomeViews.h"

namespace harkwell {

class AppModel;
template <class Row> class ValueListModel;

// One agent's checklist row as the welcome screen draws it.
struct ChecklistEntry {
    Provider provider = Provider::claudeCode;
    ProviderState state;
    std::optional<std::string> note;
    bool isNext = false;

    bool operator==(const ChecklistEntry&) const = default;
};

class WelcomeChecklist : public harkwell::ModelPresenter {
    Q_OBJECT
    QML_ELEMENT
    // provider (a name), title, detail, note, symbol, colourRole, checking,
    // accessibilityLabel, offersSetUp, actionTitle, offersDetails, isNext
    Q_PROPERTY(QObject* rows READ rows CONSTANT)
    Q_PROPERTY(QString notificationTitle READ notificationTitle CONSTANT)
    Q_PROPERTY(QString notificationDetail READ notificationDetail NOTIFY changed)
    Q_PROPERTY(QString notificationSymbol READ notificationSymbol NOTIFY changed)
    Q_PROPERTY(QString notificationColourRole READ notificationColourRole NOTIFY changed)
    Q_PROPERTY(bool notificationChecking READ notificationChecking NOTIFY changed)
    Q_PROPERTY(QString notificationAccessibilityLabel READ notificationAccessibilityLabel NOTIFY changed)
    Q_PROPERTY(QString notificationButton READ notificationButton NOTIFY changed)
    Q_PROPERTY(bool notificationIsNext READ notificationIsNext NOTIFY changed)
    Q_PROPERTY(bool continueProminent READ continueProminent NOTIFY changed)
    Q_PROPERTY(bool hasBundledHelper READ hasBundledHelper NOTIFY changed)
    Q_PROPERTY(QString missingHelperToolTip READ missingHelperToolTip CONSTANT)

public:
    explicit WelcomeChecklist(QObject* parent = nullptr);
    ~WelcomeChecklist() override;

    QObject* rows() const;
    const std::vector<ChecklistEntry>& entries() const;
    static QString notificationTitle() { return QStringLiteral("Notifications"); }
    QString notificationDetail() const;
    QString notificationSymbol() const;
    QString notificationColourRole() const;
    bool notificationChecking() const { return notification_.status == StepStatus::checking; }
    QString notificationAccessibilityLabel() const;
    QString notificationButton() const;
    bool notificationIsNext() const { return notificationIsNext_; }
    bool continueProminent() const { return continueProminent_; }
    bool hasBundledHelper() const { return hasBundledHelper_; }
    static QString missingHelperToolTip();

    // The row's Set Up or Repair: opens the review of its agent.
    Q_INVOKABLE void setUp(int row);
    // Asks for the permission, or opens the desktop's notification settings.
    Q_INVOKABLE void pressNotificationButton();

    // The status's symbol ("" for the progress indicator) and colour role.
    static std::string_view statusSymbol(StepStatus status);
    static std::string_view statusColourRole(StepStatus status);

private:
    void followModel(AppModel& model) override;
    void modelReplaced() override { recompute(); }
    void recompute();

    std::unique_ptr<ValueListModel<ChecklistEntry>> rows_;
    NotificationRow notification_;
    bool notificationIsNext_ = false;
    bool continueProminent_ = false;
    bool hasBundledHelper_ = false;
};

}  // namespace harkwell
