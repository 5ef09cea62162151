// The code file: header items, frames and delays byte for byte, the errors of a run, and that
// no half-written file survives a failure.

#include "TestPictures.h"
#include "TestSupport.h"
#include "base/Errors.h"
#include "codegen/CodeFile.h"
#include "codegen/FCODE.h"
#include "codegen/FileSink.h"
#include "codegen/GeneratorSettings.h"
#include "codegen/TextSink.h"
#include "codegen/WorkFolder.h"
#include "matrix/MatrixBitmap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>
#include <grp.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace bitloom;
using testpics::picture;
using testsupport::FileSizeLimit;
using testsupport::readFile;
using testsupport::RecordingPane;

namespace {

// 12 x 2: rows pack to 80 1F / 00 0F (the low four bits of each second byte lie beyond the
// right edge); columns to FD, ten FC, FD (rows 2 to 7 lie beyond the bottom edge).
MatrixBitmap twelveByTwo() {
    return picture({"#..........#", "............"});
}
const QByteArray kRowFrame = QByteArray::fromHex("801F000F");
const QByteArray kColumnFrame = QByteArray::fromHex("FDFCFCFCFCFCFCFCFCFCFCFD");

} // namespace

Q_DECLARE_METATYPE(bitloom::CodeFileSettings)

class TestCodeFile : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<CodeFile> file_; // the code file at path_
    StringSink memo_;

    // A generator set up for binary output as Generate does it, writing into the test's folder.
    void setUp(TCODE& g, const MatrixBitmap& m, const CodeFileSettings& settings = {},
               ProgressPane* progress = nullptr) {
        setUpCodeFile(g, m, memo_, progress, settings, *file_);
    }

    // One run of frames; adjust, when given, changes the generator after the set-up.
    QByteArray run(const MatrixBitmap& m, const CodeFileSettings& settings, ProgressPane* progress = nullptr,
                   const std::function<void(TCODE&)>& adjust = {}, int frames = 1) {
        TCODE g;
        setUp(g, m, settings, progress);
        if (adjust)
            adjust(g);
        g.Clear();
        g.StartFile();
        for (int i = 0; i < frames; ++i)
            g.Process();
        g.StopFile();
        return readFile(path_);
    }

private slots:
    void init();
    void header_data();
    void header();
    void defaultMatrix();
    void frameIsTheTextBytes();
    void binMode_data();
    void binMode();
    void delayValues();
    void badDelayIsConvertError_data();
    void badDelayIsConvertError();
    void missingDelayIsListIndexError_data();
    void missingDelayIsListIndexError();
    void otherScanModeWritesNothing();
    void progressPane();
    void longerOldFileIsGone();
    void missingFolder();
    void failedWriteRemovesFile_data();
    void failedWriteRemovesFile();
    void abandonedRunLeavesNoFile();
    void fileSinkFailedWriteLeavesNothing_data();
    void fileSinkFailedWriteLeavesNothing();
    void workFolderChoice();
    void workFolderReadOnly();
};

void TestCodeFile::init() {
    QVERIFY(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("Code.tmp"));
    QFile::remove(path_);
    file_ = std::make_unique<CodeFile>(QFile::encodeName(path_).toStdString());
}

void TestCodeFile::header_data() {
    QTest::addColumn<CodeFileSettings>("settings");
    QTest::addColumn<QByteArray>("expected");
    // The header items a case turns on, with FrameCount 0x0102 and FPS 25; SizeX 0x1234 and SizeY
    // 0xABCD are set after the set-up. Everything is written as set, low byte first.
    using Item = bool CodeFileSettings::*;
    const auto items = [](ScanMode scanMode, std::initializer_list<Item> on) {
        CodeFileSettings s;
        s.layout.scan = scanMode;
        s.frameCount = 0x0102;
        s.fps = 25;
        for (Item item : on)
            s.*item = true;
        return s;
    };
    const Item scan = &CodeFileSettings::recScanMode, colour = &CodeFileSettings::recColorMode,
               size = &CodeFileSettings::recSize, frames = &CodeFileSettings::recFrameCount,
               fps = &CodeFileSettings::recFPS;
    const ScanMode rows = ScanMode::Rows, columns = ScanMode::Columns;
    QTest::newRow("bare frame, rows") << items(rows, {}) << kRowFrame;
    QTest::newRow("bare frame, columns") << items(columns, {}) << kColumnFrame;
    QTest::newRow("scan mode, rows") << items(rows, {scan}) << QByteArray::fromHex("00") + kRowFrame;
    QTest::newRow("scan mode, columns") << items(columns, {scan}) << QByteArray::fromHex("01") + kColumnFrame;
    QTest::newRow("colour mode") << items(columns, {colour}) << QByteArray::fromHex("00") + kColumnFrame;
    QTest::newRow("size") << items(rows, {size}) << QByteArray::fromHex("3412CDAB") + kRowFrame;
    QTest::newRow("frame count") << items(rows, {frames}) << QByteArray::fromHex("0201") + kRowFrame;
    QTest::newRow("frame rate") << items(rows, {fps}) << QByteArray::fromHex("19") + kRowFrame;
    QTest::newRow("scan mode and size")
        << items(columns, {scan, size}) << QByteArray::fromHex("013412CDAB") + kColumnFrame;
    QTest::newRow("everything, rows") << items(rows, {scan, colour, size, frames, fps})
                                      << QByteArray::fromHex("00003412CDAB020119") + kRowFrame;
    QTest::newRow("everything, columns") << items(columns, {scan, colour, size, frames, fps})
                                         << QByteArray::fromHex("01003412CDAB020119") + kColumnFrame;
}

void TestCodeFile::header() {
    QFETCH(CodeFileSettings, settings);
    QFETCH(QByteArray, expected);
    TABLE_ROW({
        const QByteArray bytes = run(twelveByTwo(), settings, nullptr, [](TCODE& g) {
            g.SizeX = 0x1234;
            g.SizeY = 0xABCD;
        });
        QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
    });
}

void TestCodeFile::defaultMatrix() {
    const MatrixBitmap m(32, 16);
    for (ScanMode scanMode : {ScanMode::Rows, ScanMode::Columns}) {
        CodeFileSettings settings;
        settings.layout.scan = scanMode;
        QCOMPARE(run(m, settings), QByteArray(64, '\0'));
        settings.recScanMode = true;
        settings.recSize = true;
        const QByteArray withHeader = run(m, settings);
        QCOMPARE(withHeader.size(), 69);
        QCOMPARE(withHeader.left(5).toHex(' '),
                 scanMode == ScanMode::Rows ? QByteArray("00 20 00 10 00") : QByteArray("01 20 00 10 00"));
    }
}

void TestCodeFile::frameIsTheTextBytes() {
    // A frame holds exactly the bytes text output prints, in the same order.
    for (int w : {1, 7, 9, 15, 33}) {
        const MatrixBitmap m = testpics::randomPicture(w, 11, quint32(w * 7));
        for (ScanMode scanMode : {ScanMode::Rows, ScanMode::Columns})
            for (bool invert : {false, true}) {
                CodeFileSettings binary;
                binary.layout.scan = scanMode;
                binary.invert = invert;
                const QByteArray frame = run(m, binary);
                ArrayTextSettings text;
                text.comment = false;
                text.layout.scan = scanMode;
                text.invert = invert;
                const QByteArray all = testsupport::arrayText(m, text);
                QByteArray printed;
                for (qsizetype at = all.indexOf("0x"); at >= 0; at = all.indexOf("0x", at + 2))
                    printed += QByteArray::fromHex(all.mid(at + 2, 2));
                QCOMPARE(frame.toHex(' '), printed.toHex(' '));
            }
    }
}

void TestCodeFile::binMode_data() {
    QTest::addColumn<BinMode>("binMode");
    QTest::addColumn<ScanMode>("scanMode");
    QTest::addColumn<QByteArray>("expected");
    // Two frames, delays 300, 70000 and -1; the scan mode byte shows where the header ends.
    const QByteArray r = kRowFrame, c = kColumnFrame;
    const QByteArray d0 = QByteArray::fromHex("2C01"), d1 = QByteArray::fromHex("7011");
    const QByteArray table = QByteArray::fromHex("2C017011FFFF");
    const QByteArray rows("\x00", 1), columns("\x01", 1);
    const ScanMode byRows = ScanMode::Rows, byColumns = ScanMode::Columns;
    QTest::newRow("0: frames only") << BinMode::NoDelays << byRows << rows + r + r;
    QTest::newRow("1: table, no frames") << BinMode::DelayTableOnly << byRows << rows + table;
    QTest::newRow("2: delay after each frame")
        << BinMode::DelayAfterFrame << byRows << rows + r + d0 + r + d1;
    QTest::newRow("3: delay before each frame")
        << BinMode::DelayBeforeFrame << byRows << rows + d0 + r + d1 + r;
    QTest::newRow("4: table after the frames")
        << BinMode::DelayTableAfterFrames << byRows << rows + r + r + table;
    QTest::newRow("4: columns") << BinMode::DelayTableAfterFrames << byColumns << columns + c + c + table;
    QTest::newRow("5: table before the frames")
        << BinMode::DelayTableBeforeFrames << byRows << rows + table + r + r;
    QTest::newRow("5: columns") << BinMode::DelayTableBeforeFrames << byColumns << columns + table + c + c;
    QTest::newRow("6: nothing") << static_cast<BinMode>(6) << byRows << rows;
    QTest::newRow("255: nothing") << static_cast<BinMode>(255) << byColumns << columns;
}

void TestCodeFile::binMode() {
    QFETCH(BinMode, binMode);
    QFETCH(ScanMode, scanMode);
    QFETCH(QByteArray, expected);
    TABLE_ROW({
        const std::vector<std::string> delays = {"300", "70000", "-1"};
        CodeFileSettings settings;
        settings.recScanMode = true;
        settings.layout.scan = scanMode;
        settings.binMode = binMode;
        settings.delays = &delays;
        TCODE g;
        const MatrixBitmap m = twelveByTwo();
        setUp(g, m, settings);
        g.StartFile();
        g.Process();
        g.Process();
        QCOMPARE(g.count(), std::int64_t(2));
        g.StopFile();
        QCOMPARE(readFile(path_).toHex(' '), expected.toHex(' '));
    });
}

void TestCodeFile::delayValues() {
    // Low 16 bits, low byte first; negative numbers in two's complement.
    const std::vector<std::string> delays = {"300", "70000", "-1", "-300", "65536", "0", "+7", "0065535"};
    CodeFileSettings settings;
    settings.binMode = BinMode::DelayTableOnly;
    settings.delays = &delays;
    const QByteArray bytes = run(twelveByTwo(), settings);
    QCOMPARE(bytes.toHex(' '), QByteArray("2c 01 70 11 ff ff d4 fe 00 00 00 00 07 00 ff ff"));
}

void TestCodeFile::badDelayIsConvertError_data() {
    QTest::addColumn<BinMode>("binMode");
    QTest::addColumn<QByteArray>("item");
    QTest::newRow("fraction, table first") << BinMode::DelayTableOnly << QByteArray("1.5");
    QTest::newRow("letters, table first") << BinMode::DelayTableBeforeFrames << QByteArray("abc");
    QTest::newRow("empty, table last") << BinMode::DelayTableAfterFrames << QByteArray("");
    QTest::newRow("trailing letter, leading delay") << BinMode::DelayBeforeFrame << QByteArray("12a");
    QTest::newRow("sign only, trailing delay") << BinMode::DelayAfterFrame << QByteArray("-");
}

void TestCodeFile::badDelayIsConvertError() {
    QFETCH(BinMode, binMode);
    QFETCH(QByteArray, item);
    TABLE_ROW({
        const std::vector<std::string> delays = {item.toStdString()};
        const MatrixBitmap m = twelveByTwo();
        CodeFileSettings settings;
        settings.binMode = binMode;
        settings.delays = &delays;
        {
            TCODE g;
            setUp(g, m, settings);
            QVERIFY_THROWS_EXCEPTION(ConvertError, {
                g.StartFile();
                g.Process();
                g.StopFile();
            });
        }
        QVERIFY(!QFile::exists(path_)); // the failed run leaves nothing to show or export
    });
}

void TestCodeFile::missingDelayIsListIndexError_data() {
    QTest::addColumn<BinMode>("binMode");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("failingFrame");
    QTest::newRow("2, empty list") << BinMode::DelayAfterFrame << 0 << 0;
    QTest::newRow("3, empty list") << BinMode::DelayBeforeFrame << 0 << 0;
    QTest::newRow("2, one item, second frame") << BinMode::DelayAfterFrame << 1 << 1;
    QTest::newRow("3, one item, second frame") << BinMode::DelayBeforeFrame << 1 << 1;
}

void TestCodeFile::missingDelayIsListIndexError() {
    QFETCH(BinMode, binMode);
    QFETCH(int, items);
    QFETCH(int, failingFrame);
    TABLE_ROW({
        const std::vector<std::string> delays(std::size_t(items), "5");
        const MatrixBitmap m = twelveByTwo();
        CodeFileSettings settings;
        settings.binMode = binMode;
        settings.delays = &delays;
        {
            TCODE g;
            setUp(g, m, settings);
            g.StartFile();
            for (int f = 0; f < failingFrame; ++f)
                g.Process();
            QVERIFY_THROWS_EXCEPTION(ListIndexError, g.Process());
        }
        QVERIFY(!QFile::exists(path_));

        // No list at all fails the same way.
        settings.delays = nullptr;
        TCODE g;
        setUp(g, m, settings);
        g.StartFile();
        QVERIFY_THROWS_EXCEPTION(ListIndexError, g.Process());
    });
}

void TestCodeFile::otherScanModeWritesNothing() {
    CodeFileSettings settings;
    settings.layout.scan = static_cast<ScanMode>(2);
    settings.recScanMode = true;
    TCODE g;
    const MatrixBitmap m = twelveByTwo();
    setUp(g, m, settings);
    g.StartFile();
    g.Process();
    QCOMPARE(g.count(), std::int64_t(0));
    g.StopFile();
    QCOMPARE(readFile(path_).toHex(), QByteArray("02"));
}

void TestCodeFile::progressPane() {
    const MatrixBitmap m(9, 3);
    for (ScanMode scanMode : {ScanMode::Rows, ScanMode::Columns}) {
        RecordingPane pane;
        CodeFileSettings settings;
        settings.layout.scan = scanMode;
        run(m, settings, &pane);
        QVERIFY(pane.calls == RecordingPane::lineByLine(scanMode == ScanMode::Rows ? 3 : 9));
    }
    RecordingPane idle; // no frame data, no progress
    const std::vector<std::string> none;
    CodeFileSettings tableOnly;
    tableOnly.binMode = BinMode::DelayTableOnly;
    tableOnly.delays = &none;
    run(m, tableOnly, &idle);
    QVERIFY(idle.calls.empty());
}

void TestCodeFile::longerOldFileIsGone() {
    {
        QFile old(path_);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(1000, '\xEE'));
    }
    QCOMPARE(run(twelveByTwo(), {}).toHex(' '), kRowFrame.toHex(' '));
}

void TestCodeFile::missingFolder() {
    const std::string path = dir_.filePath(QStringLiteral("missing/Code.tmp")).toStdString();
    TCODE g;
    const MatrixBitmap m = twelveByTwo();
    setUp(g, m);
    CodeFile elsewhere(path);
    g.File = &elsewhere;
    try {
        g.StartFile();
        QFAIL("StartFile into a missing folder succeeded");
    } catch (const IoError& e) {
        QCOMPARE(e.code(), ENOENT);
        QCOMPARE(e.path(), path);
        QVERIFY2(std::string(e.what()).find(path) != std::string::npos, e.what());
    }
    QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("missing"))));
}

void TestCodeFile::failedWriteRemovesFile_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("failsInProcess");
    QTest::newRow("fails when closing") << 8 << 1000 << false;     // 1000 bytes, all buffered
    QTest::newRow("fails while scanning") << 32767 << 100 << true; // 400 KiB, flushed on the way
}

void TestCodeFile::failedWriteRemovesFile() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, failsInProcess);
    TABLE_ROW({
        const MatrixBitmap m(width, height);
        int code = 0;
        bool processFailed = false;
        bool fileLeftAfterError = true;
        {
            TCODE g;
            setUp(g, m);
            const FileSizeLimit limit(100);
            try {
                g.StartFile();
                try {
                    g.Process();
                } catch (const IoError&) {
                    processFailed = true;
                    throw;
                }
                g.StopFile();
            } catch (const IoError& e) {
                code = e.code();
                fileLeftAfterError = QFileInfo::exists(path_);
            }
        }
        QCOMPARE(code, EFBIG);
        QCOMPARE(processFailed, failsInProcess);
        QVERIFY(!fileLeftAfterError); // removed as soon as the write failed
        QVERIFY(!QFileInfo::exists(path_));
    });
}

void TestCodeFile::abandonedRunLeavesNoFile() {
    const MatrixBitmap m = twelveByTwo();
    {
        TCODE g;
        setUp(g, m);
        g.StartFile();
        g.Process();
        QVERIFY(QFileInfo::exists(path_));
    }
    QVERIFY(!QFileInfo::exists(path_));
}

void TestCodeFile::fileSinkFailedWriteLeavesNothing_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("failsInAppend");
    QTest::newRow("fails at commit") << 1000 << false;           // all buffered until commit
    QTest::newRow("fails while appending") << (3 << 20) << true; // past the buffer, written at once
}

// A failed write removes the temporary file at once and leaves the file at the target as it was.
void TestCodeFile::fileSinkFailedWriteLeavesNothing() {
    QFETCH(int, bytes);
    QFETCH(bool, failsInAppend);
    TABLE_ROW({
        const QString target = dir_.filePath(QStringLiteral("out.h"));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("precious");
        }
        const auto names = [this] {
            return QDir(dir_.path()).entryList(QDir::NoDotAndDotDot | QDir::Files | QDir::Hidden);
        };
        const QStringList before = names();
        int code = 0;
        bool appendFailed = false;
        QStringList duringError;
        {
            FileSink sink(QFile::encodeName(target).toStdString());
            const FileSizeLimit limit(100);
            try {
                try {
                    sink.append(std::string(std::size_t(bytes), 'x'));
                } catch (const IoError&) {
                    appendFailed = true;
                    throw;
                }
                sink.commit();
            } catch (const IoError& e) {
                code = e.code();
                duringError = names();
            }
        }
        QCOMPARE(code, EFBIG);
        QCOMPARE(appendFailed, failsInAppend);
        QCOMPARE(duringError, before);
        QCOMPARE(names(), before);
        QCOMPARE(readFile(target), QByteArray("precious"));
    });
}

void TestCodeFile::workFolderChoice() {
    const QString exe = dir_.filePath(QStringLiteral("bin"));
    const QString user = dir_.filePath(QStringLiteral("user"));
    QVERIFY(QDir().mkpath(exe));
    QCOMPARE(chooseWorkFolder(exe, user), exe + QStringLiteral("/Temp"));
    QVERIFY(QDir().mkpath(exe + QStringLiteral("/Temp")));
    QCOMPARE(chooseWorkFolder(exe, user), exe + QStringLiteral("/Temp"));

    const QString missing = dir_.filePath(QStringLiteral("no/such/dir"));
    QCOMPARE(chooseWorkFolder(missing, user), user + QStringLiteral("/Temp"));

    // A file named Temp where the folder should be: the folder can't be made there.
    const QString blocked = dir_.filePath(QStringLiteral("blocked"));
    QVERIFY(QDir().mkpath(blocked));
    QFile file(blocked + QStringLiteral("/Temp"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(chooseWorkFolder(blocked, user), user + QStringLiteral("/Temp"));

    // The program's own folder: beside the test executable, writable in a build tree.
    QCOMPARE(QFileInfo(codeFilePath()).fileName(), QStringLiteral("Code.tmp"));
    QCOMPARE(QFileInfo(workFolderPath()).fileName(), QStringLiteral("Temp"));
    ensureWorkFolder();
    QVERIFY(QFileInfo(workFolderPath()).isDir());
}

void TestCodeFile::workFolderReadOnly() {
    // File modes do not stop root, so the checks run in a child that has given up root.
    const QString base = dir_.filePath(QStringLiteral("ro"));
    const QString readOnly = base + QStringLiteral("/bin");
    const QString openTemp = base + QStringLiteral("/open");
    const QString user = base + QStringLiteral("/user");
    QVERIFY(QDir().mkpath(readOnly));
    QVERIFY(QDir().mkpath(openTemp + QStringLiteral("/Temp")));
    QVERIFY(QDir().mkpath(base + QStringLiteral("/closed/Temp")));
    const QString closedTemp = base + QStringLiteral("/closed");
    ::chmod(QFile::encodeName(dir_.path()).constData(), 0755);
    ::chmod(QFile::encodeName(base).constData(), 0755);
    ::chmod(QFile::encodeName(readOnly).constData(), 0555);
    ::chmod(QFile::encodeName(openTemp + QStringLiteral("/Temp")).constData(), 0777);
    ::chmod(QFile::encodeName(openTemp).constData(), 0555);
    ::chmod(QFile::encodeName(closedTemp + QStringLiteral("/Temp")).constData(), 0555);

    const auto checks = [&]() {
        int failed = 0;
        if (chooseWorkFolder(readOnly, user) != user + QStringLiteral("/Temp"))
            failed |= 1; // read-only executable folder: the user's folder
        if (chooseWorkFolder(openTemp, user) != openTemp + QStringLiteral("/Temp"))
            failed |= 2; // read-only folder with a writable Temp: that Temp
        if (chooseWorkFolder(closedTemp, user) != user + QStringLiteral("/Temp"))
            failed |= 4; // read-only Temp: the user's folder
        return failed;
    };

    int failed = 0;
    if (::geteuid() != 0) {
        failed = checks();
    } else {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(100);
            ::_exit(checks());
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QVERIFY2(WEXITSTATUS(status) != 100, "could not give up root");
        failed = WEXITSTATUS(status);
    }
    QCOMPARE(failed, 0);
}

QTEST_GUILESS_MAIN(TestCodeFile)
#include "tst_codefile.moc"
