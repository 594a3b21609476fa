#pragma once
// The app model's own objects that QML reads through `App` (its list models,
// the sessions, the settings and their pickers' choices, navigation,
// notifications, diagnostics, the integrations and their review, the
// updater), declared to QML here so the model stays free of QML: QML knows
// their properties and roles but never creates them. `Settings`, `Sessions`,
// `Navigation` and `Notifications` have names, so QML reaches their enums
// (`Settings.Dark`, `Navigation.Activity`), and so has `SettingChoices`, the
// type of the pickers' property.

#include <QtQml/qqmlregistration.h>

#include "app/model/Desktop.h"
#include "app/model/Diagnostics.h"
#include "app/model/Integrations.h"
#include "app/model/ListModels.h"
#include "app/model/Navigation.h"
#include "app/model/Notifications.h"
#include "app/model/Sessions.h"
#include "app/model/SettingChoices.h"
#include "app/model/Settings.h"
#include "app/model/SetupReviewModel.h"
#include "app/model/Updater.h"

namespace harkwell {

struct RowListModelForeign {
    Q_GADGET
    QML_FOREIGN(harkwell::RowListModel)
    QML_ANONYMOUS
    QML_UNCREATABLE("The app model makes it.")
};

struct SessionListModelForeign {
    Q_GADGET
    QML_FOREIGN(harkwell::SessionListModel)
    QML_ANONYMOUS
    QML_UNCREATABLE("The app model makes it.")
};

struct StoredEventListModelForeign {
    Q_GADGET
    QML_FOREIGN(harkwell::StoredEventListModel)
    QML_ANONYMOUS
    QML_UNCREATABLE("The app model makes it.")
};

struct SessionsForeign {
    Q_GADGET
    QML_FOREIGN(harkwell::Sessions)
    QML_NAMED_ELEMENT(Sessions)
    QML_UNCREATABLE("The app model makes it.")
};

struct NavigationForeign {
    Q_GADGET
    QML_FOREIGN(harkwell::Navigation)
    QML_NAMED_ELEMENT(Navigation)
    QML_UNCREATABLE("The app model makes it.")
};

struct NotificationsForeign {
    Q_GADGET
    QML_FOREIGN(harkwell::Notifications)
    QML_NAMED_ELEMENT(Notifications)
    QML_UNCREATABLE("The app model makes it.")
};

struct DesktopForeign {
    Q_GADGET
    QML_FOREIGN(harkwell::Desktop)
    QML_ANONYMOUS
    QML_UNCREATABLE("The app model makes it.")
};

struct DiagnosticsForeign {
    Q_GADGET
    QML_FOREIGN(harkwell::Diagnostics)
    QML_ANONYMOUS
    QML_UNCREATABLE("The app model makes it.")
};

struct SettingsForeign {
    Q_GADGET
    QML_FOREIGN(harkwell::Settings)
    QML_NAMED_ELEMENT(Settings)
    QML_UNCREATABLE("The app model makes it.")
};

struct SettingChoicesForeign {
    Q_GADGET
    QML_FOREIGN(harkwell::SettingChoices)
    QML_NAMED_ELEMENT(SettingChoices)
    QML_UNCREATABLE("The app model makes it.")
};

// Named, so QML reads their enums: Integrations.Silent, SetupReviewModel.Ready.
struct IntegrationsForeign {
    Q_GADGET
    QML_FOREIGN(harkwell::Integrations)
    QML_NAMED_ELEMENT(Integrations)
    QML_UNCREATABLE("The app model makes it.")
};

struct SetupReviewModelForeign {
    Q_GADGET
    QML_FOREIGN(harkwell::SetupReviewModel)
    QML_NAMED_ELEMENT(SetupReviewModel)
    QML_UNCREATABLE("The integrations make it.")
};

struct UpdaterForeign {
    Q_GADGET
    QML_FOREIGN(harkwell::Updater)
    QML_ANONYMOUS
    QML_UNCREATABLE("The app model makes it.")
};

}  // namespace harkwell
