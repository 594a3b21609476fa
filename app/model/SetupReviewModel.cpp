// The review sheet's values, computed from the integrations' review whenever
// it or its agent's test event changes.
#include "app/model/SetupReviewModel.h"

#include <filesystem>

#include "app/model/DateStyles.h"
#include "app/model/Integrations.h"
#include "app/model/PropertyValues.h"
#include "app/model/ValueListModel.h"

namespace harkwell {
namespace {


// Role table shared by both footer lists; a role's place in it fixes its number, so "title" is
// Qt::UserRole and "destructive" Qt::UserRole + 5, the numbering ValueListModel gives them.
std::vector<ValueListModel<SheetButton>::Role> buttonRoles() {
    return {
        {"title", [](const SheetButton& b) { return QVariant(qtext(b.title)); }},
        {"role", [](const SheetButton& b) { return QVariant(qtext(b.role)); }},
        {"enabled", [](const SheetButton& b) { return QVariant(b.enabled); }},
        {"isDefault", [](const SheetButton& b) { return QVariant(b.isDefault); }},
        {"isCancel", [](const SheetButton& b) { return QVariant(b.isCancel); }},
        {"destructive", [](const SheetButton& b) { return QVariant(b.destructive); }},
    };
}

// Maps the review's phase kind one to one onto the enum the sheet reads.
SetupReviewModel::Phase phaseOf(SetupPhase::Kind kind) {
    switch (kind) {
        case SetupPhase::Kind::loading: return SetupReviewModel::Phase::Loading;
        case SetupPhase::Kind::ready: return SetupReviewModel::Phase::Ready;
        case SetupPhase::Kind::applying: return SetupReviewModel::Phase::Applying;
        case SetupPhase::Kind::done: return SetupReviewModel::Phase::Done;
        case SetupPhase::Kind::failed: return SetupReviewModel::Phase::Failed;
    }
    // Reached only for a kind outside the listed enumerators, which then shows as no phase.
    return SetupReviewModel::Phase::None;
}

}  // namespace

// The diff list exposes each line's kind twice, as its raw name and as three flags; a line of any
// other kind has all three flags false.
SetupReviewModel::SetupReviewModel(Integrations& integrations, QObject* parent)
    : QObject(parent),
      integrations_(integrations),
      diffLines_(std::make_unique<ValueListModel<DiffLine>>(std::vector<ValueListModel<DiffLine>::Role>{
          {"text", [](const DiffLine& l) { return QVariant(qtext(l.text)); }},
          {"kind", [](const DiffLine& l) { return QVariant(qtext(rawValue(l.kind))); }},
          {"isAdded", [](const DiffLine& l) { return QVariant(l.kind == DiffLineKind::added); }},
          {"isRemoved", [](const DiffLine& l) { return QVariant(l.kind == DiffLineKind::removed); }},
          {"isSkipped", [](const DiffLine& l) { return QVariant(l.kind == DiffLineKind::skipped); }},
      })),
      footerLeading_(std::make_unique<ValueListModel<SheetButton>>(buttonRoles())),
      footerTrailing_(std::make_unique<ValueListModel<SheetButton>>(buttonRoles())) {
    // Any of the three integration signals recomputes the whole sheet; the call below fills every
    // property before the first signal arrives, so a review already open at construction shows at
    // once.
    for (auto signal : {&Integrations::setupReviewChanged, &Integrations::testingProvidersChanged,
                        &Integrations::testEventResultsChanged})
        connect(&integrations_, signal, this, &SetupReviewModel::refresh);
    refresh();
}

SetupReviewModel::~SetupReviewModel() = default;

QObject* SetupReviewModel::diffLines() const { return diffLines_.get(); }
QObject* SetupReviewModel::footerLeading() const { return footerLeading_.get(); }
QObject* SetupReviewModel::footerTrailing() const { return footerTrailing_.get(); }

// Empty in every phase other than Applying and Loading, which are exactly the phases where isBusy
// is true.
QString SetupReviewModel::busyText() const {
    if (phase_ == Phase::Applying) return QStringLiteral("Applying\u2026");
    return phase_ == Phase::Loading ? QStringLiteral("Preparing the preview\u2026") : QString();
}
QString SetupReviewModel::backupPath() const { return qtext(backupPath_); }
QString SetupReviewModel::unchangedText() const { return qtext(summary_.unchangedText); }
QString SetupReviewModel::changeTitle() const { return qtext(summary_.changeTitle); }
QString SetupReviewModel::changeNote() const { return qtext(summary_.changeNote); }

// Rebuilds every property from the current review, the provider's test state and the config file
// on disk, then emits changed once at the end, after all fields agree.
void SetupReviewModel::refresh() {
    const std::optional<SetupReview>& open = integrations_.setupReview();
    // With no open review every field, the three lists included, goes back to its default, so
    // nothing from the last review lingers while the sheet is hidden.
    if (!open) {
        shown_ = false;
        providerName_ = title_ = intro_ = afterNote_ = copyHelperText_ = doneMessage_ = failure_ = backupText_ =
            configPath_ = {};
        copiesHelper_ = offersTest_ = hasPlan_ = testing_ = hasTestResult_ = testSucceeded_ = false;
        testMessage_ = {};
        phase_ = Phase::None;
        summary_ = {};
        backupPath_.clear();
        footer_ = {};
        diffLines_->setRows({});
        footerLeading_->setRows({});
        footerTrailing_->setRows({});
        emit changed();
        return;
    }
    const SetupReview& review = *open;
    const SetupAction::Kind action = review.action.kind;
    const Provider provider = review.provider;
    const std::string& home = integrations_.home();
    const std::string configPath = review.configURL.string();
    // A date only when the action carries a backup; the intro is worded from it.
    const std::optional<Date> backupAt =
        review.action.backup ? std::optional<Date>(review.action.backup->createdAt) : std::nullopt;

    shown_ = true;
    configPath_ = qtext(configPath);
    providerName_ = qtext(displayName(provider));
    title_ = qtext(reviewTitle(action, provider, configPath));
    intro_ = qtext(harkwell::reviewIntro(action, provider, backupAt, DateStyles::writing().dateStandardTime));
    afterNote_ = qtext(reviewAfterNote(action, provider));
    copiesHelper_ = review.copiesHelper;
    copyHelperText_ = qtext(harkwell::copyHelperText(abbreviatedPath(integrations_.paths().installedHelper(), home)));
    doneMessage_ = qtext(harkwell::doneMessage(action, provider, configPath));
    // Only setting up or repairing offers a test event; every other action leaves offersTest
    // false.
    offersTest_ = action == SetupAction::Kind::setUp || action == SetupAction::Kind::repair;
    phase_ = phaseOf(review.phase.kind);
    failure_ = qtext(review.phase.message);
    hasPlan_ = review.plan.has_value();
    // Cleared first so that a review without a plan shows no summary left over from an earlier
    // one.
    summary_ = {};
    if (review.plan) {
        // The plan creates the file when there was no original text but there is proposed text;
        // with both present it edits, and with neither it creates nothing.
        const bool createsFile = !review.plan->originalText.has_value() && review.plan->proposedText.has_value();
        // The third argument compares the optionals: two empty texts count as equal, so no change,
        // while one empty and one set counts as a change.
        summary_ = planSummary(action, abbreviatedPath(configPath, home),
                               review.plan->originalText != review.plan->proposedText, createsFile,
                               abbreviatedPath(integrations_.paths().backupsDirectory(), home));
        diffLines_->setRows(harkwell::diffLines(review.plan->diff));
    } else {
        diffLines_->setRows({});
    }
    backupPath_.clear();
    backupText_ = {};
    // A backup is shown only after a finished apply that reported one; in every other phase the
    // path stays empty, which also makes showBackup do nothing.
    if (review.phase.kind == SetupPhase::Kind::done && review.phase.outcome.backupPath) {
        backupPath_ = *review.phase.outcome.backupPath;
        backupText_ = "Backup: " + qtext(abbreviatedPath(backupPath_, home));
    }
    // Test state is looked up by provider: without a result, testSucceeded is false and
    // testMessage is empty rather than stale.
    testing_ = integrations_.testingProviders().contains(provider);
    const auto& results = integrations_.testEventResults();
    const auto result = results.find(provider);
    hasTestResult_ = result != results.end();
    testSucceeded_ = hasTestResult_ && result->second.succeeded;
    testMessage_ = hasTestResult_ ? qtext(result->second.message) : QString();
    // Read when the review changes: the failed sheet offers the file only when it is there.
    footer_ = sheetFooter(review.phase.kind, action, review.hasWork(), std::filesystem::exists(review.configURL));
    // The optional leading button becomes a list of zero or one row.
    footerLeading_->setRows(footer_.leading ? std::vector<SheetButton>{*footer_.leading} : std::vector<SheetButton>{});
    footerTrailing_->setRows(footer_.trailing);
    emit changed();
}

// ---------------------------------------------------------------- operations

void SetupReviewModel::apply() { integrations_.applySetup(); }
void SetupReviewModel::dismiss() { integrations_.setSetupReview(std::nullopt); }
void SetupReviewModel::loadPreview() { integrations_.loadSetupPreview(); }

// With no open review there is no provider to test, so nothing is sent.
void SetupReviewModel::sendTestEvent() {
    if (const auto& review = integrations_.setupReview()) integrations_.sendTestEvent(review->provider);
}

void SetupReviewModel::showBackup() {
    if (!backupPath_.empty()) integrations_.revealInFiles(backupPath_);
}

// Dispatches on the role name; any role other than the three named here closes the review.
void SetupReviewModel::press(const SheetButton& button) {
    if (!button.enabled) return;
    if (button.role == "showFile") {
        if (const auto& review = integrations_.setupReview()) integrations_.revealInFiles(review->configURL.string());
    } else if (button.role == "reviewAgain") {
        loadPreview();
    } else if (button.role == "apply") {
        apply();
    } else {
        dismiss();
    }
}

void SetupReviewModel::pressLeading() {
    if (footer_.leading) press(*footer_.leading);
}

// Out-of-range indexes are ignored: with two trailing buttons, -1 and 2 press nothing. Buttons
// come from footer_ as the last refresh left it.
void SetupReviewModel::pressTrailing(int index) {
    if (index >= 0 && static_cast<size_t>(index) < footer_.trailing.size())
        press(footer_.trailing[static_cast<size_t>(index)]);
}

// Only trailing buttons are searched; the first one that is both default and enabled is pressed,
// and nothing is pressed if none qualifies.
void SetupReviewModel::pressDefault() {
    for (const SheetButton& button : footer_.trailing) {
        if (button.isDefault && button.enabled) return press(button);
    }
}

// Same search for the cancelling button, so the leading button is never pressed this way.
void SetupReviewModel::pressCancel() {
    for (const SheetButton& button : footer_.trailing) {
        if (button.isCancel && button.enabled) return press(button);
    }
}

}  // namespace harkwell
