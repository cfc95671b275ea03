#include "vekservicefixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

#include <csignal>

using namespace VekServiceFixture;

// The real service stopped the way a service manager stops it: every
// process of its tree signalled at one instant (systemd's default
// KillMode=control-group), or the service alone (KillMode=mixed, a
// container runtime). A run's own end decides whether its request runs
// again, and a stop that comes in the first moments of a run's keeper, or
// of its program's process before it went, keeps the run from starting
// and leaves its calendar time to the next start.
class tst_VekPdtServerManagerStop : public QObject
{
    Q_OBJECT

private:
    static constexpr int kRequests = 16;

    struct Proc
    {
        qint64 parent = 0;
        char state = 0;
    };

    // Every process of the system: its parent and its state.
    static QHash<qint64, Proc> processes()
    {
        QHash<qint64, Proc> all;
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool isPid = false;
            const qint64 pid = entry.toLongLong(&isPid);
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!isPid || !stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1)
                all.insert(pid, {fields.at(1).toLongLong(), fields.at(0).isEmpty() ? char(0) : fields.at(0).at(0)});
        }
        return all;
    }

    // The process tree of iRoot, each process before its children, in the
    // order they started (the order of a control group's list): taken whole
    // before anything is signalled.
    static QList<qint64> treeOf(qint64 iRoot)
    {
        const QHash<qint64, Proc> all = processes();
        QMultiHash<qint64, qint64> children;
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            children.insert(it.value().parent, it.key());
        QList<qint64> tree;
        QList<qint64> todo {iRoot};
        while (!todo.isEmpty()) {
            const qint64 pid = todo.takeFirst();
            tree << pid;
            QList<qint64> below = children.values(pid);
            std::sort(below.begin(), below.end());
            todo = below + todo;
        }
        return tree;
    }

    // A process below iRoot held still (SIGSTOP); 0 while there is none.
    static qint64 heldBelow(qint64 iRoot)
    {
        const QHash<qint64, Proc> all = processes();
        for (const qint64 pid : treeOf(iRoot)) {
            if (pid != iRoot && all.value(pid).state == 'T')
                return pid;
        }
        return 0;
    }

    static void touch(const QString &iPath)
    {
        QFile file(iPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // A request's program: marks "started-<id>-<pid>", waits for OUT/go or
    // (where it takes the signal) for SIGTERM, marks "done-<id>-<pid>" and
    // exits. By the request's id: 0 takes SIGTERM and exits 0; 1 dies of
    // it; 2 dies of it too, but the signal does not reach it (only its
    // keeper's does); 3 takes it and exits 3.
    static QString requestPerl(const QString &iOut)
    {
        return QStringLiteral("use JSON::PP; open(my $in, '<', $ARGV[0]) or die; local $/;\n"
                              "my $argv = decode_json(<$in>); my $id = $argv->{tooling_request_data}{id};\n"
                              "my $term = 0; $SIG{TERM} = sub { $term = 1 } if $id % 4 == 0 || $id % 4 == 3;\n"
                              "open(my $s, '>', \"%1/started-$id-$$\") or die; close $s;\n"
                              "select(undef, undef, undef, 0.05) until $term || -e '%1/go';\n"
                              "open(my $d, '>', \"%1/done-$id-$$\") or die; close $d;\n"
                              "exit($id % 4 == 3 ? 3 : 0);\n")
                .arg(iOut);
    }

    static int count(const Plant &iPlant, const QString &iWhat, int iId)
    {
        return filesIn(iPlant.out, QStringLiteral("%1-%2-*").arg(iWhat).arg(iId)).size();
    }

    // A whole second iSecs from now.
    static QDateTime wholeSecondIn(int iSecs)
    {
        const QDateTime now = QDateTime::currentDateTime();
        return now.addMSecs(-now.time().msec()).addSecs(iSecs);
    }

private Q_SLOTS:
    void wholeGroupStop_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<bool>("wholeTree");
        QTest::newRow("every process at once, SQLite") << false << true;
        QTest::newRow("every process at once, PostgreSQL") << true << true;
        QTest::newRow("the service alone, SQLite") << false << false;
        QTest::newRow("the service alone, PostgreSQL") << true << false;
    }

    // Sixteen requests running when the stop comes. Signalled all at once,
    // a program that takes the signal and exits (0 or not), or that the
    // signal does not reach and that finishes later, keeps its request
    // taken; one that dies of it goes back, named as ended by a signal from
    // outside, and runs once more after a start on the same root. The
    // service alone signalled: every program finishes within the grace and
    // nothing goes back. Either way each request's work is done once.
    void wholeGroupStop()
    {
        QFETCH(bool, postgres);
        QFETCH(bool, wholeTree);
        Plant plant;
        QString why;
        const QString connection = QStringLiteral("managerstop%1%2").arg(int(postgres)).arg(int(wholeTree));
        QVERIFY2(postgres ? makePostgresPlant(plant, connection, &why) : makePlant(plant, connection, &why),
                 qPrintable(why));
        QVERIFY2(addScript(plant, 1, QStringLiteral("rec.pl"), QStringLiteral("PERL"), requestPerl(plant.out), &why)
                         && addTask(plant, 1, QStringLiteral("rec.pl"), QStringLiteral("tooling_request"),
                                    QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1}"),
                                    QStringLiteral("{\"request_filter_sql\": \"kind = 'k'\"}"), &why),
                 qPrintable(why));
        for (int id = 1; id <= kRequests; ++id)
            QVERIFY2(exec(plant.db,
                          QStringLiteral("INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES (%1, 1, "
                                         "'k')")
                                  .arg(id),
                          &why),
                     qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));

        QProcess first;
        startServer(first, plant.root);
        QVERIFY(first.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("started-*")).size(), kRequests, 60000);
        if (wholeTree) {
            const QList<qint64> tree = treeOf(first.processId());
            QSet<qint64> unreached;
            for (const QString &name : filesIn(plant.out, QStringLiteral("started-*"))) {
                const qint64 program = name.section(QLatin1Char('-'), 2, 2).toLongLong();
                QVERIFY2(tree.contains(program), qPrintable(name));
                if (name.section(QLatin1Char('-'), 1, 1).toInt() % 4 == 2)
                    unreached.insert(program);
            }
            for (const qint64 pid : tree) {
                if (unreached.contains(pid))
                    continue;
                ::kill(pid_t(pid), SIGTERM);
                ::kill(pid_t(pid), SIGCONT);
            }
        } else {
            ::kill(pid_t(first.processId()), SIGTERM);
        }
        // The programs still waiting finish.
        touch(plant.out + QStringLiteral("/go"));
        QVERIFY2(first.waitForFinished(60000), "the stop did not end");
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        const QByteArray stopped = logText(plant.root);
        for (int id = 1; id <= kRequests; ++id) {
            const QByteArray given = "tooling request " + QByteArray::number(id) + " of task 1 given back";
            if (wholeTree && id % 4 == 1)
                QVERIFY2(stopped.contains(given + ": its run was ended by a signal from outside (signal 15)"),
                         qPrintable(
                                 QStringLiteral("request %1: %2").arg(id).arg(QString::fromUtf8(stopped.right(4000)))));
            else
                QVERIFY2(!stopped.contains(given + ':'), qPrintable(QStringLiteral("request %1 went back").arg(id)));
        }

        QProcess again;
        startServer(again, plant.root);
        QVERIFY(again.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).count("load task 1 finish.") == 2, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("done-*")).size(), kRequests, 60000);
        // Time for a request to run twice, if it were to.
        QTest::qWait(2500);
        QVERIFY(stopServer(again));
        const QByteArray log = logText(plant.root);
        for (int id = 1; id <= kRequests; ++id) {
            const bool cut = wholeTree && id % 4 == 1;
            const QString what = QStringLiteral("request %1: started %2, done %3, flag %4")
                                         .arg(id)
                                         .arg(count(plant, QStringLiteral("started"), id))
                                         .arg(count(plant, QStringLiteral("done"), id))
                                         .arg(serviceFlag(plant.db, id));
            QVERIFY2(count(plant, QStringLiteral("done"), id) == 1, qPrintable(what));
            QVERIFY2(count(plant, QStringLiteral("started"), id) == (cut ? 2 : 1), qPrintable(what));
            QVERIFY2(serviceFlag(plant.db, id) == 0, qPrintable(what));
            QCOMPARE(log.count("tooling request " + QByteArray::number(id) + " of task 1 given back"), cut ? 1 : 0);
        }
        closePlant(plant);
    }

    void stopBeforeTheRunWent_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("wholeTree");
        QTest::newRow("the keeper just started, the stop to it alone") << "keeper-started" << false;
        QTest::newRow("the keeper just started, every process at once") << "keeper-started" << true;
        QTest::newRow("the program's process just forked, the stop to it alone") << "program-forked" << false;
    }

    // A stop that reaches a daily task's run in the moment its keeper has
    // started, before its handler is in place, or its program's process
    // before it went: held there by the test-only keeper, the stop is sent
    // into that window and the process let go on. The run does not start,
    // its program never runs, and the time is left to the next start, which
    // runs it, once.
    void stopBeforeTheRunWent()
    {
        QFETCH(QString, held);
        QFETCH(bool, wholeTree);
        Plant plant;
        QString why;
        const QDateTime due = wholeSecondIn(13);
        QVERIFY2(makePlant(plant, QStringLiteral("heldrun%1%2").arg(held.size()).arg(int(wholeTree)), &why),
                 qPrintable(why));
        QVERIFY2(addScript(plant, 1, QStringLiteral("daily.pl"), QStringLiteral("PERL"),
                           QStringLiteral("open(my $o, '>', '%1/daily-' . $$) or die; close $o;\n").arg(plant.out),
                           &why)
                         && addTask(plant, 1, QStringLiteral("daily.pl"), QStringLiteral("crontab"),
                                    QStringLiteral("{\"trigger_type\": \"EACH_DAY\", \"value\": \"%1\"}")
                                            .arg(due.toString(QStringLiteral("HH:mm:ss"))),
                                    QString(), &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        const QString keeper = plant.root + QStringLiteral("/linux/bin/vekpdtkeeper");
        QVERIFY(QFile::remove(keeper));
        QVERIFY(QFile::copy(QStringLiteral(VEK_CRASH_BIN_DIR "/vekpdtkeeper-crashpoints"), keeper));
        const auto dailyRuns = [&plant]() { return filesIn(plant.out, QStringLiteral("daily-*")).size(); };

        QProcess first;
        startServer(first, plant.root, {{QStringLiteral("VEK_PDTSERVER_HOLD_AT"), held}});
        QVERIFY(first.waitForStarted());
        qint64 process = 0;
        QTRY_VERIFY_WITH_TIMEOUT((process = heldBelow(first.processId())) > 0, 40000);
        if (wholeTree) {
            const QList<qint64> tree = treeOf(first.processId());
            QVERIFY(tree.contains(process));
            for (const qint64 pid : tree) {
                ::kill(pid_t(pid), SIGTERM);
                ::kill(pid_t(pid), SIGCONT);
            }
            QVERIFY2(first.waitForFinished(60000), "the stop did not end");
            QCOMPARE(first.exitCode(), 0);
        } else {
            ::kill(pid_t(process), SIGTERM);
            ::kill(pid_t(process), SIGCONT);
            QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).contains("did not start task 1 script [daily.pl]"), 20000);
            QVERIFY(stopServer(first));
        }
        const QByteArray stopped = logText(plant.root);
        QVERIFY2(stopped.contains("task 1 did not run for its calendar time "
                                  + due.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8()),
                 stopped.right(3000).constData());
        QVERIFY2(!stopped.contains("cannot start ["), stopped.right(3000).constData());
        QCOMPARE(dailyRuns(), 0);

        QProcess second;
        startServer(second, plant.root);
        QVERIFY(second.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(dailyRuns(), 1, 40000);
        QTest::qWait(2500);
        QVERIFY(stopServer(second));
        QCOMPARE(dailyRuns(), 1);
        closePlant(plant);
    }
};

QTEST_GUILESS_MAIN(tst_VekPdtServerManagerStop)
#include "tst_vekpdtservermanagerstop.moc"
