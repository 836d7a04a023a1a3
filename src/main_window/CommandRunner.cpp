#include "CommandRunner.h"

CommandRunner::CommandRunner(QObject* parent)
    : QObject(parent)
{
}

void CommandRunner::startRun()
{
    m_stop = std::stop_source();
    m_running = true;
}

void CommandRunner::cancel()
{
    if (!m_running || m_stop.stop_requested()) {
        return;
    }
    m_stop.request_stop();
    emit cancelRequested();
}

void CommandRunner::waitFor(QEventLoop& loop, const std::future<void>& ended, const Tick& onTick)
{
    QTimer ticks;
    ticks.setInterval(kTickInterval);
    if (onTick) {
        QObject::connect(&ticks, &QTimer::timeout, &loop, onTick);
    }
    ticks.start();
    while (ended.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        loop.exec();
        if (ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            break;
        }
        // The loop came back without the wake: the application is leaving,
        // and no event loop runs any more. The work is stopped and waited
        // for, so nothing it uses goes away under it.
        cancel();
        ended.wait();
    }
}
