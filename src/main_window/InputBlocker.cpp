#include "InputBlocker.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

InputBlocker::InputBlocker(Escape onEscape)
    : m_onEscape(std::move(onEscape))
{
    QCoreApplication::instance()->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

InputBlocker::~InputBlocker()
{
    QApplication::restoreOverrideCursor();
    QCoreApplication::instance()->removeEventFilter(this);
}

void InputBlocker::processPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(kTickInterval.count()));
}

bool InputBlocker::isUserInput(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

bool InputBlocker::isForActiveModalDialog(QObject* watched)
{
    const QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) {
        return false;
    }
    if (const auto* widget = qobject_cast<const QWidget*>(watched)) {
        return widget->window() == dialog;
    }
    if (const auto* window = qobject_cast<const QWindow*>(watched)) {
        return window == dialog->windowHandle();
    }
    return false;
}

bool InputBlocker::isEscapePress(const QEvent& event)
{
    // A key bound to a shortcut (the window's Esc stops the auto-scroll) is
    // offered as a shortcut first and never arrives as a key press.
    const bool keyEvent = event.type() == QEvent::KeyPress || event.type() == QEvent::ShortcutOverride;
    return keyEvent && static_cast<const QKeyEvent&>(event).key() == Qt::Key_Escape;
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event)
{
    if (!isUserInput(*event) || isForActiveModalDialog(watched)) {
        return QObject::eventFilter(watched, event);
    }
    // A key reaches the application filter more than once (as a shortcut
    // override and a key press, for the window and for the focus widget);
    // the callback may be called again harmlessly.
    if (m_onEscape && isEscapePress(*event)) {
        m_onEscape();
    }
    return true;
}
