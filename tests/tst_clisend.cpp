// bitloom-cli --send: the binary output through a serial port to the far end of a socat
// pseudo-terminal pair, a missing port, and the options that don't go with sending.

#include "CliRunner.h"
#include "PtyPair.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

using Run = testsupport::CliRun;

Run runCli(const QStringList& args) {
    return testsupport::runCliProcess(args);
}

} // namespace

class TestCliSend : public QObject {
    Q_OBJECT

private slots:
    void init() {
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
            QSKIP("socat is not installed (scripts/install-deps.sh)");
    }

    // The far end receives Begin, what --lang binary writes, and End.
    void sendsBinaryOutput_data() {
        QTest::addColumn<QStringList>("matrix");
        QTest::addColumn<QStringList>("framing");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("tail");
        const QStringList text = {QStringLiteral("--text"), QStringLiteral("Hi"),
                                  QStringLiteral("--bin-size")};
        QTest::newRow("default flow control") << text << QStringList() << QByteArray() << QByteArray();
        QTest::newRow("Begin and End")
            << text
            << QStringList{QStringLiteral("--flow"), QStringLiteral("none"),  QStringLiteral("--begin"),
                           QStringLiteral("2"),      QStringLiteral("--end"), QStringLiteral("0xFF"),
                           QStringLiteral("--baud"), QStringLiteral("115200")}
            << QByteArray("\x02") << QByteArray("\xFF");
        // 70000 bytes: past a 16-bit count.
        QTest::newRow("70000 bytes") << QStringList{QStringLiteral("--width"), QStringLiteral("800"),
                                                    QStringLiteral("--height"), QStringLiteral("700")}
                                     << QStringList{QStringLiteral("--end"), QStringLiteral("3")}
                                     << QByteArray() << QByteArray("\x03");
        // Every frame of a marquee, with its frame count and delays.
        QTest::newRow("a marquee's code file") << QStringList{QStringLiteral("--text"),
                                                              QStringLiteral("Hi"),
                                                              QStringLiteral("--marquee"),
                                                              QStringLiteral("left"),
                                                              QStringLiteral("--bin-frame-count"),
                                                              QStringLiteral("--bin-delays"),
                                                              QStringLiteral("after-each")}
                                               << QStringList() << QByteArray() << QByteArray();
    }
    void sendsBinaryOutput() {
        QFETCH(QStringList, matrix);
        QFETCH(QStringList, framing);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, tail);
        const Run binary = runCli(matrix + QStringList{QStringLiteral("--lang"), QStringLiteral("binary")});
        QCOMPARE(binary.exitCode, 0);
        QVERIFY(!binary.out.isEmpty());
        const QByteArray expected = head + binary.out + tail;

        PtyPair line;
        QVERIFY(line.ready());
        const Run send = runCli(matrix + framing + QStringList{QStringLiteral("--send"), line.portPath()});
        QVERIFY2(send.exitCode == 0, send.err.constData());
        QVERIFY(send.out.isEmpty());
        QVERIFY(line.waitForBytes(expected.size()));
        QCOMPARE(line.received().size(), expected.size());
        QCOMPARE(line.received(), expected);
    }

    void missingPort() {
        const QString port = QStringLiteral("/dev/ttyBitloomMissing");
        const Run r =
            runCli({QStringLiteral("--send"), port, QStringLiteral("--begin"), QStringLiteral("1")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(port.toLocal8Bit()), r.err.constData());
        QVERIFY2(r.err.contains("No such file or directory"), r.err.constData());
    }

    // A far end that takes nothing: the send fails after the stall time, not after minutes,
    // and says how many bytes went.
    void stalledPort() {
        PtyPair line;
        QVERIFY(line.ready());
        line.stopReading();
        const Run r = runCli({QStringLiteral("--width"), QStringLiteral("800"), QStringLiteral("--height"),
                              QStringLiteral("700"), QStringLiteral("--flow"), QStringLiteral("none"),
                              QStringLiteral("--send"), line.portPath()});
        QCOMPARE(r.exitCode, 1);
        const QRegularExpression message(
            QStringLiteral("^bitloom-cli: Serial port %1: the port took no data for 2 s; ([0-9]+) of 70000 "
                           "bytes sent\n$")
                .arg(QRegularExpression::escape(line.portPath())));
        const QRegularExpressionMatch match = message.match(QString::fromLocal8Bit(r.err));
        QVERIFY2(match.hasMatch(), r.err.constData());
        QVERIFY(match.captured(1).toInt() < 70000);
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        const QString port = QStringLiteral("/dev/null");
        QTest::newRow("--baud alone")
            << QStringList{QStringLiteral("--baud"), QStringLiteral("9600")} << QByteArray("go with --send");
        QTest::newRow("--begin alone")
            << QStringList{QStringLiteral("--begin"), QStringLiteral("1")} << QByteArray("go with --send");
        QTest::newRow("text language")
            << QStringList{QStringLiteral("--send"), port, QStringLiteral("--lang"), QStringLiteral("c")}
            << QByteArray("--send sends the binary output");
        QTest::newRow("and a file") << QStringList{QStringLiteral("--send"), port, QStringLiteral("-o"),
                                                   QStringLiteral("x.bin")}
                                    << QByteArray("--send and -o");
        QTest::newRow("empty port") << QStringList{QStringLiteral("--send="), QStringLiteral("--baud=9600")}
                                    << QByteArray("--send: the port name is empty");
        QTest::newRow("no port") << QStringList{QStringLiteral("--send")}
                                 << QByteArray("--send needs a value");
        QTest::newRow("byte too big")
            << QStringList{QStringLiteral("--send"), port, QStringLiteral("--end"), QStringLiteral("256")}
            << QByteArray("--end: '256' is not a byte");
        QTest::newRow("not a byte") << QStringList{QStringLiteral("--send"), port, QStringLiteral("--begin"),
                                                   QStringLiteral("A")}
                                    << QByteArray("--begin: 'A' is not a byte");
        QTest::newRow("baud 0") << QStringList{QStringLiteral("--send"), port, QStringLiteral("--baud"),
                                               QStringLiteral("0")}
                                << QByteArray("--baud: '0' is not a baud rate");
        QTest::newRow("flow") << QStringList{QStringLiteral("--send"), port, QStringLiteral("--flow"),
                                             QStringLiteral("rts")}
                              << QByteArray("--flow: 'rts' is not one of");
    }
    void usageErrors() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        const Run r = runCli(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), r.err.constData());
        QVERIFY2(r.err.contains("(see bitloom-cli --help)"), r.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestCliSend)
#include "tst_clisend.moc"
