// The set-up review: an agent's settings file is never changed before the user
// has seen the exact change. A review is opened, planned off the main thread,
// confirmed, and applied off the main thread; every late result finds its
// review by identifier and is only shown while that review is still open.
//
//   beginSetup -> loadSetupPreview -> [plan, detached] -> planReady
//   applySetup -> [copy hook program, write file, detached] -> applyFinished
//              -> refreshDetections
#include "app/model/Integrations.h"

#include <exception>

#include "app/model/Detached.h"
#include "app/model/PropertyValues.h"
#include "core/capture/ExecutableSearch.h"
#include "core/capture/HarkwellPaths.h"

namespace harkwell {

struct Integrations::ApplyResult {
    std::optional<SetupOutcome> outcome;
    std::string error;  // when there is no outcome
};

namespace {

constexpr std::string_view noHelperText =
    "This copy of Harkwell has no helper to install. Run it from the app built by scripts/build-app.sh.";

// A plan, or the text of why there is none.
struct PlanResult {
    std::optional<ConfigChangePlan> plan;
    std::string error;
};

PlanResult computePlan(const SetupAction& action, Provider provider, const std::filesystem::path& configURL,
                       const std::string& helperPath) {
    PlanResult result;
    try {
        switch (action.kind) {
            case SetupAction::Kind::setUp:
            case SetupAction::Kind::repair:
                result.plan = IntegrationSetup::planInstall(provider, configURL, helperPath);
                break;
            case SetupAction::Kind::uninstall:
                result.plan = IntegrationSetup::planUninstall(provider, configURL, helperPath);
                break;
            case SetupAction::Kind::restore:
                if (!action.backup) throw std::invalid_argument("a restore needs a backup");
                result.plan = IntegrationSetup::planRestore(*action.backup, configURL);
                break;
        }
    } catch (const std::exception& error) {
        result.error = error.what();
    } catch (...) {
        result.error = "unknown error";
    }
    return result;
}

}  // namespace

void Integrations::setSetupReview(std::optional<SetupReview> value) {
    assignNotifying(this, setupReview_, std::move(value), &Integrations::setupReviewChanged);
}

SetupNeed Integrations::setupNeed(Provider provider) const {
    return harkwell::setupNeed(integrationStates_, helperStatus_, provider);
}

std::optional<std::filesystem::path> Integrations::bundledHelperURL() const {
    if (!ExecutableSearch::isExecutableFile(context_.bundledHelperCandidate)) return std::nullopt;
    return std::filesystem::path(context_.bundledHelperCandidate);
}

std::filesystem::path Integrations::configURL(Provider provider) const {
    for (const ProviderDetection& detection : detections_) {
        if (detection.provider == provider) return detection.hookConfigPath;
    }
    const std::filesystem::path home = context_.home;
    return provider == Provider::claudeCode ? home / ".claude" / "settings.json" : home / ".codex" / "hooks.json";
}

// ---------------------------------------------------------------- planning

void Integrations::beginSetup(SetupAction action, Provider provider) {
    SetupReview review;
    review.id = Uuid::random();
    review.provider = provider;
    review.configURL = configURL(provider);
    // No status at all counts as not current: the copy is then made to be sure.
    review.copiesHelper = action.installs() && helperStatus_ != HelperStatus::current;
    review.action = std::move(action);
    review.phase = SetupPhase::loading();
    // Replaces any review, whatever its phase; its late results are dropped.
    setSetupReview(std::move(review));
    loadSetupPreview({});
}

void Integrations::loadSetupPreview(std::function<void()> done) {
    if (!setupReview_) {
        if (done) done();
        return;
    }
    // The old plan stays visible until the new result replaces it.
    SetupReview review = *setupReview_;
    review.phase = SetupPhase::loading();
    setSetupReview(review);
    // The planned entries point at the stable copy in the data folder, whatever its state.
    runDetached<PlanResult>(
        this, WorkPriority::userInitiated,
        [action = review.action, provider = review.provider, configURL = review.configURL,
         helperPath = context_.paths.installedHelper()] {
            return computePlan(action, provider, configURL, helperPath);
        },
        [this, id = review.id, done = std::move(done)](PlanResult result) {
            planReady(id, std::move(result.plan), std::move(result.error), done);
        });
}

void Integrations::planReady(const Uuid& reviewID, std::optional<ConfigChangePlan> plan, std::string error,
                         const std::function<void()>& done) {
    if (setupReview_ && setupReview_->id == reviewID) {
        SetupReview review = *setupReview_;
        review.phase = plan ? SetupPhase::ready() : SetupPhase::failed(std::move(error));
        review.plan = std::move(plan);
        setSetupReview(std::move(review));
    }
    if (done) done();
}

// ---------------------------------------------------------------- applying

void Integrations::applySetup(std::function<void()> done) {
    // Only a ready review with a plan; a second call finds it applying.
    if (!setupReview_ || setupReview_->phase.kind != SetupPhase::Kind::ready || !setupReview_->plan) {
        if (done) done();
        return;
    }
    SetupReview review = *setupReview_;
    const std::optional<std::filesystem::path> appCopy = bundledHelperURL();
    if (review.copiesHelper && !appCopy) {
        review.phase = SetupPhase::failed(std::string(noHelperText));
        setSetupReview(std::move(review));
        if (done) done();
        return;
    }
    review.phase = SetupPhase::applying();
    setSetupReview(review);

    auto work = [copiesHelper = review.copiesHelper, appCopy, paths = context_.paths, plan = *review.plan,
                 clock = context_.clock]() -> ApplyResult {
        SetupOutcome outcome;
        try {
            if (copiesHelper && appCopy) {
                IntegrationSetup::installHelper(*appCopy, paths);
                outcome.copiedHelper = true;
            }
            if (plan.originalText != plan.proposedText) {
                // Refused when the file changed since the plan; the old file is backed up first.
                if (auto backup = ConfigFileWriter::apply(plan, paths.backupsDirectory(), clock->now()))
                    outcome.backupPath = backup->string();
                outcome.wroteConfig = true;
            }
        } catch (const std::exception& error) {
            // A hook program already copied stays in place.
            return {std::nullopt, error.what()};
        } catch (...) {
            return {std::nullopt, "unknown error"};
        }
        return {outcome, {}};
    };
    runDetached<ApplyResult>(this, WorkPriority::userInitiated, std::move(work),
                             [this, review, done = std::move(done)](ApplyResult result) {
                                 applyFinished(review, result, done);
                             });
}

void Integrations::applyFinished(const SetupReview& review, const ApplyResult& result,
                             const std::function<void()>& done) {
    const std::string prefix = "app: setup " + std::string(logWord(review.action.kind)) + " provider=" +
                               std::string(rawValue(review.provider)) + " config=" + review.configURL.string();
    // Whatever became of the review meanwhile, the files are written: the
    // line, the cleared test result, the set-up time and the detection follow
    // the work; only the phase belongs to the review still shown.
    const bool stillShown = setupReview_ && setupReview_->id == review.id;
    if (result.outcome) {
        const SetupOutcome& outcome = *result.outcome;
        context_.log(prefix + " wroteConfig=" + (outcome.wroteConfig ? "true" : "false") +
                  " copiedHelper=" + (outcome.copiedHelper ? "true" : "false") +
                  " backup=" + outcome.backupPath.value_or("none"));
        // An earlier test result no longer describes this configuration.
        auto results = testEventResults_;
        results.erase(review.provider);
        setTestEventResults(std::move(results));
        if (review.action.installs() && (outcome.wroteConfig || outcome.copiedHelper)) noteSetUp(review.provider);
        if (stillShown) {
            SetupReview shown = *setupReview_;
            shown.phase = SetupPhase::done(outcome);
            setSetupReview(std::move(shown));
        }
    } else {
        context_.log(prefix + " failed: " + result.error);
        if (stillShown) {
            SetupReview shown = *setupReview_;
            shown.phase = SetupPhase::failed(result.error);
            setSetupReview(std::move(shown));
        }
    }
    refreshDetections();
    if (done) done();
}

}  // namespace harkwell
