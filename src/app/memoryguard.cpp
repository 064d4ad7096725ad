#include "memoryguard.h"

#include <QByteArray>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

namespace {

QtMessageHandler previousHandler = nullptr;

// Writes the message and ends at once: no destructor, no event loop, nothing that may wait.
[[noreturn]] void endShort(const char *detail)
{
    std::fprintf(stderr, "%s: %s\n", memoryguard::kMessage, detail);
    std::fflush(stderr);
    std::_Exit(1);
}

// The warning Qt gives when the system refuses it a thread (qthread_unix.cpp, qthread_win.cpp).
bool isThreadFailure(const QString &message)
{
    return message.startsWith(QLatin1String("QThread::start: Thread creation error"))
           || message.startsWith(QLatin1String("QThread::start: Failed to create thread"));
}

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    if (type == QtFatalMsg || isThreadFailure(message))
        endShort(message.toLocal8Bit().constData());
}

void onTerminate()
{
    const char *detail = "an error Qt could not pass on";
    if (const std::exception_ptr error = std::current_exception()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::bad_alloc &) {
            detail = "out of memory";
        } catch (...) {
        }
    }
    endShort(detail);
}

// Waits for the window's first paint; once that is over, runs what was asked and goes.
class FirstPaint : public QObject
{
public:
    FirstPaint(QWidget &window, std::function<void()> done) : QObject(&window), m_done(std::move(done))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, this, [this] {
                m_done();
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_done;
    bool m_seen = false;
};

}  // namespace

void memoryguard::untilPainted(QWidget &window, std::function<void()> done)
{
    new FirstPaint(window, std::move(done));
}

void memoryguard::install()
{
    previousHandler = qInstallMessageHandler(onMessage);
    std::set_terminate(onTerminate);
}
