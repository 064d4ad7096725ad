// One start of a window, ended normally right after its first painted frame.
//   start_full   the program's window as main() builds it, FormCreate and the claim of the copy's name
//                included
//   start_bare   the same window, controls, pictures and tray icon, without FormCreate
//   start_drawn  the window without FormCreate, showing what a full start's first frame showed, put
//                in directly from a file that start wrote: no table, no search, no settings read.
//                Against it, what the full start adds is our own code, not Qt drawing more.
//   start_empty  a plain QWidget of the window's size
// On the first frame it writes "frame <CLOCK_MONOTONIC ns>" to stdout, so the caller can tell the
// time to the first frame from the time of the whole run, and "rows <N>", the routes that frame lists,
// so the caller can tell that the full start found what its settings select.
//
// Arguments, all optional: the settings file the full start reads (default: beside the executable),
// a joke seed (default: the clock, as the program does), for runs that must repeat exactly, and for
// start_drawn the file to show. With ZELTA_BENCH_CONTENT=<file> set, start_full writes what its first
// frame shows to that file; with ZELTA_BENCH_GRAB=<file.png> set, any start saves a grab of its window
// as its first frame left it, so the caller can tell that two starts drew the same.
#include "application.h"
#include "handover.h"
#include "resultlist.h"
#include "settings.h"
#include "singleinstance.h"
#include "sizedlabel.h"
#include "stopbox.h"
#include "tmainform.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

// The content file: the two boxes' texts, whether the second is enabled, the found and total counts,
// the number of rows, the rows, and then the memo's text to the end of the file.
QByteArray shownContent(const TMainForm &w)
{
    QStringList lines{w.ComboBox1->currentText(),
                      w.ComboBox2->currentText(),
                      w.ComboBox2->isEnabled() ? QStringLiteral("1") : QStringLiteral("0"),
                      w.Label8->text(),
                      w.Label4->text(),
                      QString::number(w.ListBox1->count())};
    for (int i = 0; i < w.ListBox1->count(); ++i)
        lines.append(w.ListBox1->item(i)->text());
    return (lines.join(u'\n') + u'\n' + w.Memo3->toPlainText()).toUtf8();
}

bool writeContent(const TMainForm &w, const QString &path)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(shownContent(w)) >= 0)
        return true;
    std::fprintf(stderr, "start_full: cannot write %s\n", qPrintable(path));
    return false;
}

#if defined(ZELTA_START_KIND_drawn)
bool showContent(TMainForm &w, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString all = QString::fromUtf8(f.readAll());
    qsizetype at = 0;
    bool complete = true;
    const auto line = [&] {
        const qsizetype end = all.indexOf(u'\n', at);
        if (end < 0) {
            complete = false;
            return QString();
        }
        const QString l = all.mid(at, end - at);
        at = end + 1;
        return l;
    };
    {
        // Straight into the edits: the stop boxes would take text from outside as a choice of a
        // stop, find none in their empty list, and clear each other.
        const QSignalBlocker first(w.ComboBox1->lineEdit());
        const QSignalBlocker second(w.ComboBox2->lineEdit());
        w.ComboBox1->lineEdit()->setText(line());
        w.ComboBox2->lineEdit()->setText(line());
    }
    w.ComboBox2->setEnabled(line() == u"1");
    w.Label8->setText(line());
    w.Label4->setText(line());
    const int rows = line().toInt();
    for (int i = 0; i < rows && complete; ++i)
        w.ListBox1->addCode(line());
    w.Memo3->setPlainText(all.mid(at));
    return complete;
}
#endif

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
            const auto *form = qobject_cast<const TMainForm *>(watched);
            const bool written = !form || !qEnvironmentVariableIsSet("ZELTA_BENCH_CONTENT")
                                 || writeContent(*form, qEnvironmentVariable("ZELTA_BENCH_CONTENT"));
            auto *window = qobject_cast<QWidget *>(watched);
            QMetaObject::invokeMethod(
                qApp,
                [rows, written, window] {
                    // Grabbed only after the frame, which is not painted twice for it.
                    const QString grab = qEnvironmentVariable("ZELTA_BENCH_GRAB");
                    if (!grab.isEmpty() && !window->grab().save(grab, "PNG")) {
                        std::fprintf(stderr, "cannot save the grab to %s\n", qPrintable(grab));
                        QCoreApplication::exit(2);
                        return;
                    }
                    timespec now{};
                    clock_gettime(CLOCK_MONOTONIC, &now);
                    const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
                    std::printf("frame %lld\nrows %d\n", ns, rows);
                    std::fflush(stdout);
                    // quit(), not exit(): it closes the window, as the program's own exit does.
                    if (written)
                        QCoreApplication::quit();
                    else
                        QCoreApplication::exit(2);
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
    // A first start takes the copy's name before it builds the window, as the program does.
    SingleInstance instance(options.settingsPath.isEmpty() ? settings::optionsPath() : options.settingsPath);
    if (!instance.claim()) {
        std::fprintf(stderr, "start_full: a copy of this settings file runs already\n");
        return 2;
    }
    auto window = std::make_unique<TMainForm>(options);
    handover::serve(instance, *window);
#elif defined(ZELTA_START_KIND_bare)
    options.runFormCreate = false;
    auto window = std::make_unique<TMainForm>(options);
#elif defined(ZELTA_START_KIND_drawn)
    options.runFormCreate = false;
    auto window = std::make_unique<TMainForm>(options);
    if (args.size() < 4 || !showContent(*window, args.at(3))) {
        std::fprintf(stderr, "start_drawn: no readable content file given\n");
        return 2;
    }
#elif defined(ZELTA_START_KIND_empty)
    auto window = std::make_unique<QWidget>();
    window->setFixedSize(491, 593);
#else
#error "one of ZELTA_START_KIND_full, _bare, _drawn, _empty"
#endif

    FirstFrame firstFrame;
    window->installEventFilter(&firstFrame);
    window->show();
    return app.exec();
}
