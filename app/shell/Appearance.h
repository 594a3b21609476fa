#pragma once
// The application's appearance. Qt 6.4 has no colour-scheme switch, so the
// appearance is the application palette: "auto" puts back the desktop's own
// palette (as found at start), light and dark set fixed palettes that the
// Controls style (Fusion) and the views follow at once.

#include <QObject>
#include <QPalette>

#include "app/model/AppEnums.h"

namespace harkwell {

class Appearance final : public QObject {
    Q_OBJECT
    // The views' colours that have a light and a dark variant follow this.
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
public:
    explicit Appearance(QObject* parent = nullptr);

    void apply(AppearanceMode mode);
    // "--dev-appearance": light or dark for this run, the setting untouched.
    void force(bool light);

    bool dark() const { return dark_; }

    static QPalette lightPalette();
    static QPalette darkPalette();
    static bool isDark(const QPalette& palette);

signals:
    void darkChanged();

private:
    void use(const QPalette& palette);

    QPalette desktop_;
    bool dark_ = false;
};

}  // namespace harkwell
