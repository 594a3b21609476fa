// A picker's choices: the labels as rows, the stored value matched by value.
#include "app/model/SettingChoices.h"

#include <utility>

#include "app/platform/QtValues.h"

namespace harkwell {
namespace {

// Maps a stored value to the row whose choice carries it, e.g. values {5, 10, 30} and value 10
// give row 1, while 7 matches nothing and gives -1.
int indexShowing(const std::vector<Choice>& choices, int64_t value) {
    const auto index = choiceIndex(choices, value);
    return index ? static_cast<int>(*index) : -1;
}

}  // namespace

// currentIndex_ is declared after choices_, stored_ and store_, so those three are set before the
// initializer calls stored_() and looks the value up. A stored value that no choice holds starts
// with no row selected.
SettingChoices::SettingChoices(std::vector<Choice> choices, std::function<int64_t()> stored,
                               std::function<void(int64_t)> store, QObject* parent)
    : QAbstractListModel(parent),
      choices_(std::move(choices)),
      stored_(std::move(stored)),
      store_(std::move(store)),
      currentIndex_(indexShowing(choices_, stored_())) {}

int SettingChoices::currentIndex() const { return currentIndex_; }

// Only writes through store_; currentIndex_ moves later, when the owner calls storedChanged after
// the setting changes.
void SettingChoices::pick(int row) {
    if (row < 0 || row >= rowCount()) return;
    store_(choices_[static_cast<size_t>(row)].value);
}

// Re-reads the setting and signals only when the row actually moves, so an equal value, or a move
// between two unmatched values (both -1), stays silent.
void SettingChoices::storedChanged() {
    const int index = indexShowing(choices_, stored_());
    if (index == currentIndex_) return;
    currentIndex_ = index;
    emit currentIndexChanged();
}

// A flat list: a valid parent has no children.
int SettingChoices::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(choices_.size());
}

QVariant SettingChoices::data(const QModelIndex& index, int role) const {
    // A negative row already fails isValid, so only the upper bound is checked; any role but
    // LabelRole gives an empty QVariant.
    if (!index.isValid() || index.row() >= rowCount() || role != LabelRole) return {};
    return qtext(choices_[static_cast<size_t>(index.row())].label);
}

// QML reads each row's label under the name "label".
QHash<int, QByteArray> SettingChoices::roleNames() const { return {{LabelRole, "label"}}; }

}  // namespace harkwell
