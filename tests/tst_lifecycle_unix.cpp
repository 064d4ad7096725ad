// The window's start and end on files that only POSIX systems have.
#include "tmainform.h"
#include "stopbox.h"

#include "windowfixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestLifecycleUnix : public QObject, public WindowFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void namedPipeForSettingsNeitherBlocksNorIsReplaced();
};

void TestLifecycleUnix::namedPipeForSettingsNeitherBlocksNorIsReplaced()
{
    const QByteArray pipe = QFile::encodeName(settingsPath());
    QCOMPARE(::mkfifo(pipe.constData(), 0644), 0);
    // Should the window wait on the pipe, it is set free from the other end
    // after five seconds, so the fault fails the test instead of hanging it.
    std::atomic<bool> done{false};
    std::atomic<bool> freed{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 50 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        while (!done) {
            for (const int mode : {O_WRONLY, O_RDONLY}) {
                const int fd = ::open(pipe.constData(), mode | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    freed = true;
                    ::close(fd);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    start(7);
    const bool openedOnTheDefaults = form->CheckBox1->isChecked() && form->ComboBox1->selectedIndex() == 0;
    closeWith(form->Button3);
    done = true;
    watchdog.join();
    QVERIFY2(!freed, "the window waited on the pipe");
    QVERIFY(openedOnTheDefaults);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, u"Unable to write to "_qs + QDir::toNativeSeparators(settingsPath()) + u'.');
    struct stat st = {};
    QCOMPARE(::lstat(pipe.constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
}

QTEST_MAIN(TestLifecycleUnix)
#include "tst_lifecycle_unix.moc"
