#pragma once
// The tray item's face: the count of sessions needing attention painted into
// the icon (a tray icon is one square image, so the count goes inside the
// bubble), and the accessibility text as its tooltip.

#include <QIcon>
#include <QImage>
#include <QString>

#include <cstdint>

namespace harkwell::MenuBarLabel {

// The pulse line alone with nobody waiting; otherwise an orange bubble with
// the count in it. `side` in device pixels.
QImage image(int64_t attentionCount, int side);
// The image at the sizes tray hosts ask for.
QIcon icon(int64_t attentionCount);
QString toolTip(int64_t attentionCount);

}  // namespace harkwell::MenuBarLabel
