// Types each phrase of a list into the real window's first stop box, key by key, presses
// Return and reads what the box chose; for a text that names no stop, whether the list says
// so and "Найти" answers «Нет остановки …». Prints the share of each kind and of all.
//
//   phrasecheck [riders.txt]      (offscreen; exits 1 when a share is under its goal)
#include "matchlist.h"
#include "messagebox.h"
#include "sizedlabel.h"
#include "stopbox.h"
#include "tmainform.h"
#include "typing.h"
#include "webaddress.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <map>
#include <vector>

namespace {

struct Phrase {
    QString kind, typed, meant;  // meant: the stop's name, or "-" for none
};

std::vector<Phrase> readPhrases(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return {};
    }
    std::vector<Phrase> out;
    QString kind;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u"## ")) {
            kind = line.mid(3).trimmed();
            continue;
        }
        if (line.startsWith(u'#') || line.trimmed().isEmpty())
            continue;
        const QStringList parts = line.split(u'\t');
        if (parts.size() == 2)
            out.push_back({kind, parts.at(0), parts.at(1)});
        else
            std::fprintf(stderr, "not a phrase line: %s\n", qPrintable(line));
    }
    return out;
}

QStringList listRows(const StopBox *box)
{
    const auto *completer = box->findChild<QCompleter *>();
    if (!completer || !completer->popup()->isVisible())
        return {};
    QStringList rows;
    const QAbstractItemModel *model = completer->popup()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows.append(model->index(row, 0).data().toString());
    return rows;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes on every raised window would bury the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && type != QtWarningMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(ZELTA_PHRASES);
    const std::vector<Phrase> phrases = readPhrases(path);
    if (phrases.empty())
        return 2;

    QTemporaryDir dir;
    messagebox::setPresenter([](messagebox::Kind, const QString &, const QString &) {});
    setWebAddressOpener([](const QString &) {});
    TMainForm form(FormOptions{dir.filePath(QStringLiteral("options.ini")), 1});
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 2;
    form.CheckBox1->setChecked(true);
    StopBox *box = form.ComboBox1;

    std::map<QString, std::pair<int, int>> byKind;  // kind: right, all
    std::vector<QString> kinds;
    int right = 0, all = 0, nonsenseRight = 0, nonsense = 0;
    for (const Phrase &p : phrases) {
        const bool none = p.meant == u"-";
        const int meant = none ? -1 : box->findText(p.meant, Qt::MatchExactly);
        if (!none && meant < 0) {
            std::fprintf(stderr, "no such stop in the table: %s\n", qPrintable(p.meant));
            return 2;
        }
        box->setFocus();
        box->lineEdit()->selectAll();
        typeText(box, p.typed);
        const QStringList rows = listRows(box);
        QTest::keyClick(box, Qt::Key_Return);
        const int chosen = box->selectedIndex();
        bool ok = chosen == meant;
        QString answer = chosen >= 0 ? box->itemText(chosen) : QStringLiteral("(none)");
        if (none) {
            // The list says so (a text of one character drops down none), and so does Find.
            QTest::mouseClick(form.Button1, Qt::LeftButton);
            const bool toldSo = form.descr->text().startsWith(u"Нет остановки «");
            ok = ok && toldSo && (rows.isEmpty() || rows == QStringList{MatchList::noMatchText()});
            answer += QStringLiteral(" / ") + (rows.isEmpty() ? QStringLiteral("(no list)") : rows.join(u", "))
                      + QStringLiteral(" / ") + form.descr->text();
            nonsenseRight += ok;
            ++nonsense;
        } else {
            right += ok;
            ++all;
        }
        if (!byKind.count(p.kind))
            kinds.push_back(p.kind);
        auto &[kindRight, kindAll] = byKind[p.kind];
        kindRight += ok;
        ++kindAll;
        if (!ok)
            std::printf("  missed [%s] %s -> %s (meant %s)\n", qPrintable(p.kind), qPrintable(p.typed),
                        qPrintable(answer), qPrintable(p.meant));
    }
    bool met = true;
    for (const QString &kind : kinds) {
        const auto [kindRight, kindAll] = byKind[kind];
        std::printf("%-24s %4d of %4d  %5.1f %%\n", qPrintable(kind), kindRight, kindAll, 100.0 * kindRight / kindAll);
        met = met && kindRight >= 0.90 * kindAll;
    }
    std::printf("%-24s %4d of %4d  %5.1f %%\n", "all phrases", right, all, 100.0 * right / std::max(all, 1));
    std::printf("%-24s %4d of %4d  %5.1f %%\n", "nonsense answered", nonsenseRight, nonsense,
                100.0 * nonsenseRight / std::max(nonsense, 1));
    met = met && right >= 0.97 * all && nonsenseRight >= 0.98 * nonsense;
    return met ? 0 : 1;
}
