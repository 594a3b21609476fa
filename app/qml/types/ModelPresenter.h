#pragma once
// The base of the screens' presenters: QML hands each one the app model
// (`model: App`); it follows the model's signals it depends on and works out
// what the screen shows. Handing it another model (or none) drops every
// connection made for the old one, so a presenter never hears two models.
// A presenter names this base in full (`public harkwell::ModelPresenter`):
// Qt 6.4's type registrar reads a base's name as written, and QML would not
// see `model` on the presenter otherwise.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <utility>
#include <vector>

namespace harkwell {

class AppModel;

class ModelPresenter : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
public:
    using QObject::QObject;
    QObject* model() const;
    void setModel(QObject* value);

signals:
    void modelChanged();
    // What the presenter shows changed.
    void changed();

protected:
    // Connects `sender`'s `signal` to `slot` (a function, or a member of
    // the presenter) for as long as the model stays.
    template <class Sender, class Signal, class Slot>
    void follow(const Sender* sender, Signal signal, Slot&& slot) {
        connections_.push_back(connect(sender, signal, this, std::forward<Slot>(slot)));
    }
    template <class Sender, class Signal, class Presenter>
    void follow(const Sender* sender, Signal signal, void (Presenter::*slot)()) {
        connections_.push_back(connect(sender, signal, static_cast<Presenter*>(this), slot));
    }
    // The new model's signals to follow (through follow()).
    virtual void followModel(AppModel& model) = 0;
    // After every change of model, also to none: work everything out again.
    virtual void modelReplaced() = 0;

    QPointer<AppModel> model_;

private:
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace harkwell
