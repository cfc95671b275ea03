/*
 * Checks the SQL guide's complete example in two ways. First, the guide must embed the example's
 * source exactly, inside a cpp code fence. Second, the built example program, run on a fresh
 * SQLite file, must print each expected line. The source file, the guide's folder and the program
 * come from the build-time macros VEK_SQL_EXAMPLE_SOURCE, VEK_SOURCE_DIR and VEK_SQL_EXAMPLE.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The SQL guide's complete example is the program built here, and it runs.
class tst_SqlDocExample : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void guideHoldsTheExample()
    {
        QFile example(QStringLiteral(VEK_SQL_EXAMPLE_SOURCE));
        QFile guide(QStringLiteral(VEK_SOURCE_DIR "/docs/sql.md"));
        QVERIFY(example.open(QIODevice::ReadOnly));
        QVERIFY(guide.open(QIODevice::ReadOnly));
        const QByteArray code = example.readAll();
        // The closing fence must follow the file's last byte directly, so the source has to end in
        // a newline and match character for character; editing either file alone fails this check.
        QVERIFY(guide.readAll().contains("```cpp\n" + code + "```"));
    }

    void exampleRunsOnSqlite()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        // A fresh file in a temporary folder gives "new id 1" on every run, since the table starts
        // empty and its first SERIAL key is 1.
        program.start(QStringLiteral(VEK_SQL_EXAMPLE), QStringList {dir.filePath(QStringLiteral("plant.db"))});
        QVERIFY(program.waitForFinished(60000));
        const QString out = QString::fromUtf8(program.readAll());
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0, qPrintable(out));
        // The batch adds L-2 to L-5 to L-1. L-1 becomes 6 after the update, so the open rows are
        // L-1 6, L-2 7 and L-4 1: the page of two by qty descending is L-2 then L-1, the open
        // total is 14 and the done total is 2+10=12.
        const QStringList expected {
                "new id 1",
                "updated 1",
                "page [{\"lot\":\"L-2\",\"qty\":7},{\"lot\":\"L-1\",\"qty\":6}]",
                "report [{\"orders\":3,\"status\":\"open\",\"total\":14},{\"orders\":2,\"status\":\"done\",\"total\":12}]",
                "at least 6: 3",
                "refused SQL_NAME_REFUSED",
                "deleted 2",
        };
        for (const QString &line : expected) {
            // Each line is matched together with its newline, so for example "deleted 2" cannot
            // pass on an output of "deleted 20".
            QVERIFY2(out.contains(line + QLatin1Char('\n')), qPrintable(line + QStringLiteral(" not in:\n") + out));
        }
    }
};

QTEST_GUILESS_MAIN(tst_SqlDocExample)
#include "tst_sqldocexample.moc"
