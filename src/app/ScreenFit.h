#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace glyphsmith::gui {

// A window's frame (its geometry with the title bar and borders) made to fit `available`,
// the free area of a screen (the screen without its task bars): no wider or higher than
// it, and moved inside it.
QRect FitFrameInto(const QRect& frame, const QRect& available);

// The title bar and borders of a shown window; none while the platform has not framed it.
QMargins FrameMargins(const QWidget& window);

} // namespace glyphsmith::gui
