#pragma once
// The tray item: an icon in the desktop's system tray (XEmbed or
// StatusNotifierItem, whichever the desktop's tray host speaks), its tooltip,
// where it sits and its clicks. Tests fake it where no tray host runs.

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;

namespace harkwell {

class TrayIcon : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // A tray host exists on this desktop.
    virtual bool available() const = 0;
    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual void setVisible(bool visible) = 0;
    // For hosts that only ever show a menu (and for a right click).
    virtual void setContextMenu(QMenu* menu) = 0;
    // Where the icon is on screen, when the host says.
    virtual std::optional<QRect> geometry() const = 0;
signals:
    // A primary click (or a double click) on the icon.
    void clicked();
};

class QtTrayIcon final : public TrayIcon {
    Q_OBJECT
public:
    explicit QtTrayIcon(QObject* parent = nullptr);
    ~QtTrayIcon() override;
    bool available() const override;
    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& text) override;
    void setVisible(bool visible) override;
    void setContextMenu(QMenu* menu) override;
    std::optional<QRect> geometry() const override;

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace harkwell
