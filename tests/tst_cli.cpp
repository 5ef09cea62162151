// bitloom-cli: its options, its output against the core's for the same settings, its failures,
// and that what it writes compiles.

#include "TestSupport.h"
#include "cli/CliOptions.h"
#include "codegen/Generate.h"
#include "codegen/Version.h"
#include "matrix/Canvas.h"
#include "matrix/Fonts.h"
#include "matrix/MatrixBitmap.h"
#include "matrix/TextRender.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace bitloom;
using testsupport::cliArgs;
using testsupport::readFile;

namespace {

const QByteArray kEpoch = "1741528800"; // 2025-03-09 14:00:00 UTC

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runCli(const QStringList& args, const QByteArray& epoch = kEpoch) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (epoch.isEmpty())
        env.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
    else
        env.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QString::fromLatin1(epoch));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BITLOOM_CLI), args);
    if (!p.waitForFinished(120000))
        qFatal("bitloom-cli did not finish");
    Run r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// What the window's Generate gives for these settings.
QByteArray coreOutput(const TextRenderSettings& render, const GenerateSettings& generate,
                      const QString& codeFile) {
    MatrixBitmap matrix(render.matrixWidth, render.matrixHeight);
    Canvas canvas(matrix);
    renderText(canvas, render);
    MatrixBitmap copy;
    StringSink memo;
    const QDateTime when = QDateTime::fromSecsSinceEpoch(kEpoch.toLongLong(), QTimeZone::utc());
    makeCode(matrix, copy, generate, memo, nullptr, when, QFile::encodeName(codeFile).toStdString());
    if (generate.codeMode != CodeMode::Binary)
        return QByteArray::fromStdString(memo.str());
    QFile file(codeFile);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

Q_DECLARE_METATYPE(TextRenderSettings)
Q_DECLARE_METATYPE(GenerateSettings)

class TestCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ensureDefaultTypeface(); }

    void parsesOptions() {
        const CliOptions o =
            parseCliOptions(cliArgs("--text=A=B --offset-x -500 --offset-y=500 --size 100 "
                                    "--width 32767 --lang basic -oout.bas --bold --columns"));
        QCOMPARE(o.render.text, QStringLiteral("A=B"));
        QCOMPARE(o.generate.text, QStringLiteral("A=B"));
        QCOMPARE(o.render.offsetX, -500);
        QCOMPARE(o.render.offsetY, 500);
        QCOMPARE(o.render.fontSize, 100);
        QCOMPARE(o.render.matrixWidth, 32767);
        QCOMPARE(o.render.matrixHeight, 16);
        QCOMPARE(o.generate.codeMode, CodeMode::Basic);
        QCOMPARE(o.output, QStringLiteral("out.bas"));
        QVERIFY(o.render.bold && !o.generate.rowsChecked && !o.render.italic && o.generate.hex);
    }

    void refusesBadOptions_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown") << cliArgs("--frobnicate") << QStringLiteral("--frobnicate");
        QTest::newRow("size 0") << cliArgs("--size 0") << QStringLiteral("--size");
        QTest::newRow("size 101") << cliArgs("--size=101") << QStringLiteral("--size");
        QTest::newRow("width 32768") << cliArgs("--width 32768") << QStringLiteral("--width");
        QTest::newRow("height not a number") << cliArgs("--height 1x") << QStringLiteral("--height");
        QTest::newRow("offset 501") << cliArgs("--offset-y 501") << QStringLiteral("--offset-y");
        QTest::newRow("language") << cliArgs("--lang cobol") << QStringLiteral("--lang");
        QTest::newRow("missing value") << cliArgs("--text") << QStringLiteral("--text");
        QTest::newRow("flag with value") << cliArgs("--bold=1") << QStringLiteral("--bold");
        QTest::newRow("stray argument") << cliArgs("picture.bmp") << QStringLiteral("picture.bmp");
    }

    // A bad option: one line naming it, status 2, nothing written.
    void refusesBadOptions() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, named);
        QVERIFY_THROWS_EXCEPTION(UsageError, parseCliOptions(arguments));

        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out.h"));
        const Run r = runCli(QStringList{QStringLiteral("-o"), out} + arguments);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.split('\n').first().contains(named.toUtf8()), r.err.constData());
        QVERIFY(r.out.isEmpty());
        QVERIFY(!QFile::exists(out));
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    void matchesCore_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<TextRenderSettings>("render");
        QTest::addColumn<GenerateSettings>("generate");

        const TextRenderSettings defaults;
        const GenerateSettings generateDefaults;
        QTest::newRow("defaults: C") << QStringList() << defaults << generateDefaults;

        GenerateSettings pascal = generateDefaults;
        pascal.codeMode = CodeMode::Pascal;
        pascal.rowsChecked = false;
        QTest::newRow("Pascal, columns") << cliArgs("--lang pascal --columns") << defaults << pascal;

        TextRenderSettings styled = defaults;
        styled.text = QStringLiteral("Hi!");
        styled.bold = styled.italic = styled.underline = true;
        styled.autoSize = true;
        styled.flipHorizontal = true;
        styled.fontSize = 14;
        GenerateSettings basic = generateDefaults;
        basic.codeMode = CodeMode::Basic;
        basic.hex = false;
        basic.comment = false;
        basic.text = styled.text;
        QTest::newRow("Basic, decimal, styled")
            << cliArgs(
                   "--lang=basic --decimal --no-comment --text Hi! --bold --italic --underline --auto-size "
                   "--flip-h --size 14")
            << styled << basic;

        TextRenderSettings shifted = defaults;
        shifted.matrixWidth = 20;
        shifted.matrixHeight = 9;
        shifted.offsetX = -3;
        shifted.offsetY = 2;
        shifted.flipVertical = true;
        GenerateSettings binary = generateDefaults;
        binary.codeMode = CodeMode::Binary;
        binary.recScanMode = true;
        binary.recSize = true;
        QTest::newRow("binary with header") << cliArgs("--lang binary --bin-scan-mode --bin-size --width 20 "
                                                       "--height 9 --offset-x -3 --offset-y 2 "
                                                       "--flip-v")
                                            << shifted << binary;
    }

    // The same bytes on standard output and in a file, and the same as the core's.
    void matchesCore() {
        QFETCH(QStringList, args);
        QFETCH(TextRenderSettings, render);
        QFETCH(GenerateSettings, generate);
        QTemporaryDir dir;
        const QByteArray expected = coreOutput(render, generate, dir.filePath(QStringLiteral("Code.tmp")));
        QVERIFY(!expected.isEmpty());

        const Run toStdout = runCli(args);
        QCOMPARE(toStdout.exitCode, 0);
        QCOMPARE(toStdout.out, expected);

        const QString out = dir.filePath(QStringLiteral("result.out"));
        const Run toFile = runCli(args + QStringList{QStringLiteral("-o"), out});
        QCOMPARE(toFile.exitCode, 0);
        QVERIFY(toFile.out.isEmpty());
        QCOMPARE(readFile(out), expected);
    }

    // --bold shows at the sizes where Tahoma Bold's own bitmaps equal the regular ones: other
    // bytes, and more ink bits (a set bit is ink in the raw output).
    void boldChangesTheBytes_data() {
        QTest::addColumn<QString>("points");
        QTest::newRow("10 pt") << QStringLiteral("10");
        QTest::newRow("12 pt") << QStringLiteral("12");
    }
    void boldChangesTheBytes() {
        QFETCH(QString, points);
        const QStringList args{QStringLiteral("--lang"), QStringLiteral("binary"), QStringLiteral("--size"),
                               points};
        const Run regular = runCli(args);
        const Run bold = runCli(args + QStringList{QStringLiteral("--bold")});
        QCOMPARE(regular.exitCode, 0);
        QCOMPARE(bold.exitCode, 0);
        QCOMPARE(bold.out.size(), regular.out.size());
        QVERIFY(bold.out != regular.out);
        const auto inkBits = [](const QByteArray& bytes) {
            int bits = 0;
            for (char byte : bytes)
                bits += qPopulationCount(quint8(byte));
            return bits;
        };
        QVERIFY2(inkBits(bold.out) > inkBits(regular.out),
                 qPrintable(
                     QStringLiteral("bold %1, regular %2").arg(inkBits(bold.out)).arg(inkBits(regular.out))));
    }

    void defaultOutputStartsWithTheHeader() {
        const Run r = runCli({});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.startsWith("/*\r\n\tBitloom 1.5 - Beta\r\n"));
        QVERIFY(r.out.contains("\tScan Mode: Rows\r\n"));
        QVERIFY(r.out.contains("const unsigned short int text_length = 4;\r\n"));
        QVERIFY(r.out.contains("const unsigned char image_code[64]=\r\n{\r\n"));
        QVERIFY(
            r.out.endsWith(" \t//\t0040\t\t. . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . "
                           "\r\n};"));
    }

    void imageInput() {
        QTemporaryDir dir;
        QImage picture(12, 3, QImage::Format_Mono);
        picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)}); // index 1 is black
        picture.fill(0);
        picture.setPixel(0, 0, 1);
        picture.setPixel(11, 2, 1);
        const QString bmp = dir.filePath(QStringLiteral("in.bmp"));
        QVERIFY(picture.save(bmp, "BMP"));

        const Run r = runCli({QStringLiteral("--image"), bmp, QStringLiteral("--no-comment"),
                              QStringLiteral("--text"), QStringLiteral("abc")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains("image_width = 12;\r\nconst unsigned short int image_height = 3;\r\n"
                                "const unsigned short int text_length = 3;"),
                 r.out.constData());
        QVERIFY2(r.out.endsWith("[6]=\r\n{\r\n\t0x80,0x0F,\r\n\t0x00,0x0F,\r\n\t0x00,0x1F \r\n};"),
                 r.out.constData());
    }

    void fileFailures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing picture")
            << QStringList{QStringLiteral("--image"), QStringLiteral("@/missing.bmp")}
            << QStringLiteral("@/missing.bmp") << QStringLiteral("does not exist");
        QTest::newRow("not a picture") << QStringList{QStringLiteral("--image"), QStringLiteral("@/junk.bmp")}
                                       << QStringLiteral("@/junk.bmp") << QString();
        QTest::newRow("output folder missing")
            << QStringList{QStringLiteral("-o"), QStringLiteral("@/no/such/out.h")}
            << QStringLiteral("@/no/such/out.h") << QStringLiteral("No such file or directory");
        QTest::newRow("binary output folder missing")
            << QStringList{QStringLiteral("--lang=binary"), QStringLiteral("-o"),
                           QStringLiteral("@/no/out.bin")}
            << QStringLiteral("@/no/out.bin") << QStringLiteral("No such file or directory");
    }

    // A file that can't be read or written: the path and the reason, status 1, no output left.
    void fileFailures() {
        QFETCH(QStringList, args);
        QFETCH(QString, path);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QFile junk(dir.filePath(QStringLiteral("junk.bmp")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("this is no picture");
        junk.close();
        for (QString& a : args)
            a.replace(QLatin1Char('@'), dir.path());
        path.replace(QLatin1Char('@'), dir.path());

        const Run r = runCli(args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(path.toUtf8()), r.err.constData());
        QVERIFY2(r.err.contains(reason.toUtf8()), r.err.constData());
        QVERIFY(r.out.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("junk.bmp")});
    }

    // A failed run leaves a file already at the output path as it was.
    void failedRunKeepsExistingOutput() {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("keep.h"));
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("precious");
        f.close();
        const Run r = runCli(
            {QStringLiteral("--image"), dir.filePath(QStringLiteral("none.bmp")), QStringLiteral("-o"), out});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(readFile(out), QByteArray("precious"));
    }

    void outputOptionForms_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("-o FILE") << cliArgs("-o @");
        QTest::newRow("-oFILE") << cliArgs("-o@");
        QTest::newRow("-o=FILE") << cliArgs("-o=@");
        QTest::newRow("--output FILE") << cliArgs("--output @");
        QTest::newRow("--output=FILE") << cliArgs("--output=@");
    }

    // Every spelling of the output option writes the named file and nothing to standard output.
    void outputOptionForms() {
        QFETCH(QStringList, arguments);
        static const QByteArray expected = runCli({}).out;
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("image.h"));
        arguments.replaceInStrings(QStringLiteral("@"), out);
        const Run r = runCli(arguments);
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(readFile(out), expected);
    }

    // "-" and paths that are no regular file are written straight through; a link to a file
    // keeps being a link, and the file it names gets the result.
    void outputTargets() {
        const QByteArray expected = runCli({}).out;
        QCOMPARE(runCli({QStringLiteral("-o"), QStringLiteral("-")}).out, expected);
        QCOMPARE(runCli({QStringLiteral("-o"), QStringLiteral("/dev/null")}).exitCode, 0);

        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real.h"));
        const QString link = dir.filePath(QStringLiteral("link.h"));
        QVERIFY(QFile::link(real, link));
        QCOMPARE(runCli({QStringLiteral("-o"), link}).exitCode, 0);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readFile(real), expected);

        const Run intoFolder = runCli({QStringLiteral("-o"), dir.path()});
        QCOMPARE(intoFolder.exitCode, 1);
        QVERIFY2(intoFolder.err.contains(dir.path().toUtf8()), intoFolder.err.constData());
    }

    void unknownTypeface() {
        const Run r = runCli({QStringLiteral("--font"), QStringLiteral("No Such Face 12345")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains("--font"));
        QVERIFY(r.out.isEmpty());
        // Family names are matched without regard to case.
        QCOMPARE(runCli({QStringLiteral("--font"), QStringLiteral("tahoma")}).out, runCli({}).out);
    }

    void helpAndVersion() {
        const Run help = runCli({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains("--bin-scan-mode"));
        const Run version = runCli({QStringLiteral("--version")});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QByteArray("bitloom-cli ") + kVersion + "\n");
    }

    void badSourceDateEpoch() {
        const Run r = runCli({}, "yesterday");
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains("SOURCE_DATE_EPOCH"));
    }

    void compilesWithGcc() {
        const QString cc = QStandardPaths::findExecutable(QStringLiteral("gcc"));
        QVERIFY2(!cc.isEmpty(), "gcc is missing: scripts/install-deps.sh installs it");
        QTemporaryDir dir;
        for (const QString& mode : {QStringLiteral("--decimal"), QStringLiteral("--columns")}) {
            const QString source = dir.filePath(QStringLiteral("image.c"));
            QCOMPARE(runCli({QStringLiteral("-o"), source, mode}).exitCode, 0);
            QFile main(dir.filePath(QStringLiteral("main.c")));
            QVERIFY(main.open(QIODevice::WriteOnly));
            main.write(
                "#include \"image.c\"\n"
                "_Static_assert(sizeof image_code == 64, \"64 bytes\");\n"
                "int main(void) { return image_code[0] + image_width + image_height + text_length; }\n");
            main.close();
            QProcess gcc;
            gcc.setWorkingDirectory(dir.path());
            gcc.start(cc, {QStringLiteral("-std=c11"), QStringLiteral("-Wall"), QStringLiteral("-Werror"),
                           QStringLiteral("-o"), QStringLiteral("image"), QStringLiteral("main.c")});
            QVERIFY(gcc.waitForFinished(120000));
            QVERIFY2(gcc.exitCode() == 0, gcc.readAllStandardError().constData());
        }
    }

    void compilesWithFreePascal() {
        const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
        QVERIFY2(!fpc.isEmpty(), "fpc is missing: scripts/install-deps.sh installs it (fp-compiler)");
        QTemporaryDir dir;
        QCOMPARE(runCli({QStringLiteral("--lang"), QStringLiteral("pascal"), QStringLiteral("-o"),
                         dir.filePath(QStringLiteral("image.inc"))})
                     .exitCode,
                 0);
        QFile program(dir.filePath(QStringLiteral("check.pas")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("program check;\n{$I image.inc}\n"
                      "begin\n  if (High(image_code) <> 64) or (image_width <> 32) then Halt(1);\nend.\n");
        program.close();
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(fpc, {QStringLiteral("-v0"), QStringLiteral("check.pas")});
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, (p.readAllStandardOutput() + p.readAllStandardError()).constData());
        QProcess check;
        check.start(dir.filePath(QStringLiteral("check")), {});
        QVERIFY(check.waitForFinished(30000));
        QCOMPARE(check.exitCode(), 0);
    }
};

QTEST_MAIN(TestCli)
#include "tst_cli.moc"
