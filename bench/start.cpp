// One start of a window, ended normally right after its first painted frame.
//   start_full   the program's window as main() builds it, FormCreate included
//   start_bare   the same window, controls, pictures and tray icon, without FormCreate
//   start_empty  a plain QWidget of the window's size
// On the first frame it writes "frame <CLOCK_MONOTONIC ns>" to stdout, so the caller can tell the
// time to the first frame from the time of the whole run, and "rows <N>", the routes that frame lists,
// so the caller can tell that the full start found what its settings select.
//
// Optional arguments: the settings file the full start reads (default: beside the executable), and
// a joke seed (default: the clock, as the program does), for runs that must repeat exactly.
#include "application.h"
#include "tmainform.h"

#include <QApplication>
#include <QEvent>
#include <QListWidget>
#include <QMetaObject>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

// The quit is queued from the window's first paint event: the event loop handles it only after
// the repaint that sent the event has flushed the frame to the platform.
class FirstFrame : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            const auto *list = watched->findChild<QListWidget *>(QStringLiteral("ListBox1"));
            const int rows = list ? list->count() : 0;
            QMetaObject::invokeMethod(
                qApp,
                [rows] {
                    timespec now{};
                    clock_gettime(CLOCK_MONOTONIC, &now);
                    std::printf("frame %lld\nrows %d\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                                rows);
                    std::fflush(stdout);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

}  // namespace

int main(int argc, char *argv[])
{
    // The same application object and set-up as the program's main().
    Application app(argc, argv);

    const QStringList args = QCoreApplication::arguments();
    FormOptions options;
    if (args.size() > 1)
        options.settingsPath = args.at(1);
    if (args.size() > 2)
        options.jokeSeed = args.at(2).toULongLong();

#if defined(ZELTA_START_KIND_full)
    auto window = std::make_unique<TMainForm>(options);
#elif defined(ZELTA_START_KIND_bare)
    options.runFormCreate = false;
    auto window = std::make_unique<TMainForm>(options);
#elif defined(ZELTA_START_KIND_empty)
    auto window = std::make_unique<QWidget>();
    window->setFixedSize(491, 593);
#else
#error "one of ZELTA_START_KIND_full, _bare, _empty"
#endif

    FirstFrame firstFrame;
    window->installEventFilter(&firstFrame);
    window->show();
    return app.exec();
}
