#pragma once
// The open set-up review as the review sheet shows it: every text and button
// computed by the review rules from the integrations' review, its agent's
// test event, and the folders it names; and what the sheet's buttons do.
// Nothing is shown while no review is open.

#include <QObject>
#include <QString>

#include <memory>

#include "app/views/SetupReviewViews.h"

namespace harkwell {

class Integrations;
template <class Row> class ValueListModel;

class SetupReviewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString providerName READ providerName NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString intro READ intro NOTIFY changed)
    Q_PROPERTY(QString afterNote READ afterNote NOTIFY changed)
    Q_PROPERTY(bool copiesHelper READ copiesHelper NOTIFY changed)
    Q_PROPERTY(QString copyHelperText READ copyHelperText NOTIFY changed)
    Q_PROPERTY(QString doneMessage READ doneMessage NOTIFY changed)
    Q_PROPERTY(bool offersTest READ offersTest NOTIFY changed)
    Q_PROPERTY(Phase phase READ phase NOTIFY changed)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)
    Q_PROPERTY(QString busyText READ busyText NOTIFY changed)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    Q_PROPERTY(bool hasPlan READ hasPlan NOTIFY changed)
    Q_PROPERTY(bool changesFile READ changesFile NOTIFY changed)
    Q_PROPERTY(QString unchangedText READ unchangedText NOTIFY changed)
    Q_PROPERTY(QString changeTitle READ changeTitle NOTIFY changed)
    Q_PROPERTY(QString changeNote READ changeNote NOTIFY changed)
    Q_PROPERTY(QString backupText READ backupText NOTIFY changed)
    // What "Show in Files" and "Show File in Files" reveal.
    Q_PROPERTY(QString backupPath READ backupPath NOTIFY changed)
    Q_PROPERTY(QString configPath READ configPath NOTIFY changed)
    Q_PROPERTY(bool testing READ testing NOTIFY changed)
    Q_PROPERTY(bool hasTestResult READ hasTestResult NOTIFY changed)
    Q_PROPERTY(bool testSucceeded READ testSucceeded NOTIFY changed)
    Q_PROPERTY(QString testMessage READ testMessage NOTIFY changed)
    // The planned change's lines: text, kind (a name), isAdded, isRemoved, isSkipped.
    Q_PROPERTY(QObject* diffLines READ diffLines CONSTANT)
    // The footer's buttons: title, role (a name), enabled, isDefault, isCancel, destructive.
    Q_PROPERTY(QObject* footerLeading READ footerLeading CONSTANT)
    Q_PROPERTY(QObject* footerTrailing READ footerTrailing CONSTANT)

public:
    enum class Phase { None, Loading, Ready, Applying, Done, Failed };
    Q_ENUM(Phase)

    explicit SetupReviewModel(Integrations& integrations, QObject* parent = nullptr);
    ~SetupReviewModel() override;

    bool shown() const { return shown_; }
    QString providerName() const { return providerName_; }
    QString title() const { return title_; }
    QString intro() const { return intro_; }
    QString afterNote() const { return afterNote_; }
    bool copiesHelper() const { return copiesHelper_; }
    QString copyHelperText() const { return copyHelperText_; }
    QString doneMessage() const { return doneMessage_; }
    bool offersTest() const { return offersTest_; }
    Phase phase() const { return phase_; }
    bool isBusy() const { return phase_ == Phase::Loading || phase_ == Phase::Applying; }
    QString busyText() const;
    QString failure() const { return failure_; }
    bool hasPlan() const { return hasPlan_; }
    bool changesFile() const { return summary_.changesFile; }
    QString unchangedText() const;
    QString changeTitle() const;
    QString changeNote() const;
    QString backupText() const { return backupText_; }
    QString backupPath() const;
    QString configPath() const { return configPath_; }
    bool testing() const { return testing_; }
    bool hasTestResult() const { return hasTestResult_; }
    bool testSucceeded() const { return testSucceeded_; }
    QString testMessage() const { return testMessage_; }
    QObject* diffLines() const;
    QObject* footerLeading() const;
    QObject* footerTrailing() const;
    const SheetFooter& footer() const { return footer_; }

    // Reads the review, its agent's test and the folders again.
    void refresh();

    Q_INVOKABLE void apply();
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void loadPreview();
    Q_INVOKABLE void sendTestEvent();
    Q_INVOKABLE void showBackup();
    // A footer button, by its place; a disabled one does nothing.
    Q_INVOKABLE void pressLeading();
    Q_INVOKABLE void pressTrailing(int index);
    // Return and Escape: the enabled default, or cancelling, button.
    Q_INVOKABLE void pressDefault();
    Q_INVOKABLE void pressCancel();

signals:
    void changed();

private:
    void press(const SheetButton& button);

    Integrations& integrations_;
    bool shown_ = false;
    QString providerName_, title_, intro_, afterNote_, copyHelperText_, doneMessage_, failure_, backupText_,
        configPath_;
    bool copiesHelper_ = false;
    bool offersTest_ = false;
    Phase phase_ = Phase::None;
    bool hasPlan_ = false;
    PlanSummary summary_;
    std::string backupPath_;
    bool testing_ = false;
    bool hasTestResult_ = false;
    bool testSucceeded_ = false;
    QString testMessage_;
    SheetFooter footer_;
    std::unique_ptr<ValueListModel<DiffLine>> diffLines_;
    std::unique_ptr<ValueListModel<SheetButton>> footerLeading_;
    std::unique_ptr<ValueListModel<SheetButton>> footerTrailing_;
};

}  // namespace harkwell
