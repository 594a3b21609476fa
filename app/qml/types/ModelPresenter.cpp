// Presenters' model switching: see ModelPresenter.h.
#include "app/qml/types/ModelPresenter.h"

#include "app/model/AppModel.h"

namespace harkwell {

QObject* ModelPresenter::model() const { return model_; }

void ModelPresenter::setModel(QObject* value) {
    // Anything that is not an AppModel casts to null, so it is treated as setting no model.
    auto* model = qobject_cast<AppModel*>(value);
    if (model == model_) return;
    for (const QMetaObject::Connection& connection : connections_) disconnect(connection);
    connections_.clear();
    model_ = model;
    if (model_) followModel(*model_);
    emit modelChanged();
    // This runs for null too, after the old connections are gone, so subclasses can reset what
    // they show.
    modelReplaced();
}

}  // namespace harkwell
