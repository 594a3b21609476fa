#pragma once
// The model's service seams as the desktop app fills them: the Island and the
// application's appearance come from the app shell.

#include "app/model/AppServices.h"

namespace harkwell {

class HarkwellApp;

class DesktopServices final : public AppServices {
public:
    explicit DesktopServices(HarkwellApp& app) : app_(app) {}

    void setIslandShown(bool shown) override;
    void applyAppearance(AppearanceMode mode) override;
    void forceAppearance(bool light) override;
    void quit() override;

private:
    HarkwellApp& app_;
};

}  // namespace harkwell
