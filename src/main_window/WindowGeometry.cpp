/*
 * Places a window's client area so its frame lies whole on a screen. fitOnScreen shrinks the
 * design size to the room left after the frame and centres the framed window, and placeAgain keeps
 * a saved rectangle only when its framed rectangle fits inside one available area, otherwise
 * refitting its size on the fallback.
 */
#include "main_window/WindowGeometry.h"

#include <QWidget>

#include <algorithm>

namespace WindowGeometry {

namespace {

// A title bar and one-pixel borders, about what the common desktops draw.
const QMargins kAssumedFrame(1, 32, 1, 1);

int fitted(int design, int room)
{
    // Never below 1, even when the frame leaves no room; design 800 with room 600 gives 600.
    return std::max(1, std::min(design, room));
}

// The start of a length centred in a span, never before the span's start.
int centred(int start, int span, int length)
{
    return start + std::max(0, (span - length) / 2);
}

} // namespace

QRect fitOnScreen(QSize design, QRect available, QMargins frame)
{
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    const QSize client(fitted(design.width(), available.width() - frameWidth),
                       fitted(design.height(), available.height() - frameHeight));
    const int left = centred(available.left(), available.width(), client.width() + frameWidth);
    const int top = centred(available.top(), available.height(), client.height() + frameHeight);
    // With available (0,0,1920×1040), design 1000×700 and frame (1,32,1,1), the frame starts at
    // (459,153), so the client starts at (460,185).
    return {QPoint(left + frame.left(), top + frame.top()), client};
}

QRect placeAgain(QRect saved, const QList<QRect>& availableAreas, QRect fallback, QMargins frame)
{
    // The frame is checked, not the client area.
    const QRect framed = saved.marginsAdded(frame);
    const bool wholeOnAScreen = std::any_of(availableAreas.begin(), availableAreas.end(),
                                            [&framed](const QRect& area) { return area.contains(framed); });
    return wholeOnAScreen ? saved : fitOnScreen(saved.size(), fallback, frame);
}

QMargins frameMargins(const QWidget& window)
{
    if (!window.isVisible())
        return kAssumedFrame;
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    // Each margin is how far the client area sits inside the frame on that side.
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

} // namespace WindowGeometry
