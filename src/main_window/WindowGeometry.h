#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Where the window opens, so that it opens whole on any screen.
namespace WindowGeometry {

// The client area of a window designed at `design` on a screen whose
// available area (without its task bars) is `available`, when the window
// system puts `frame` around the client area; all in the screen's logical
// pixels. The client area keeps its design size where the framed window fits
// and shrinks where it does not, and the framed window is centred in the
// available area. The result is in global coordinates, as
// QWidget::setGeometry() takes it.
QRect fitOnScreen(QSize design, QRect available, QMargins frame = {});

// Where a window opens again whose client area was last at `saved` (global
// coordinates): there, when its frame lies whole in the available area of
// one of the screens; otherwise at its saved size, fitted and centred on
// `fallback` as a new window is. So a window left on a screen that is gone,
// or moved partly off its screen, comes back whole.
QRect placeAgain(QRect saved, const QList<QRect>& availableAreas, QRect fallback, QMargins frame = {});

// The frame the window system puts around a top-level window. It is known
// only once the window was shown; before that a title bar and thin borders
// of a usual size are assumed.
QMargins frameMargins(const QWidget& window);

} // namespace WindowGeometry
