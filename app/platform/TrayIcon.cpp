/*
 * Wraps a QSystemTrayIcon that this object owns: each setter is passed straight on to it, and its
 * activations become the clicked signal.
 */
#include "app/platform/TrayIcon.h"

#include <QSystemTrayIcon>

namespace harkwell {

QtTrayIcon::QtTrayIcon(QObject* parent) : TrayIcon(parent), icon_(std::make_unique<QSystemTrayIcon>()) {
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only primary and double clicks emit clicked; a context click is left to the menu given
        // through setContextMenu.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) emit clicked();
    });
}

QtTrayIcon::~QtTrayIcon() = default;

bool QtTrayIcon::available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }
void QtTrayIcon::setIcon(const QIcon& icon) { icon_->setIcon(icon); }
void QtTrayIcon::setToolTip(const QString& text) { icon_->setToolTip(text); }
void QtTrayIcon::setVisible(bool visible) { icon_->setVisible(visible); }
void QtTrayIcon::setContextMenu(QMenu* menu) { icon_->setContextMenu(menu); }

std::optional<QRect> QtTrayIcon::geometry() const {
    QRect rect = icon_->geometry();
    // A host that does not report where the icon sits gives an invalid or empty rectangle, which
    // becomes nothing.
    if (!rect.isValid() || rect.isEmpty()) return std::nullopt;
    return rect;
}

}  // namespace harkwell
