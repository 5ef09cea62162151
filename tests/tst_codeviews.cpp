// The code views and the hex view on the offscreen platform: read-only, the text as Generate
// gives it in and as Copy All and Export take it out, each language's lexer with its colours,
// the font, column selection; the hex view's lines, colours, errors and large files.

#include "AddressSpaceLimit.h"
#include "TestPictures.h"
#include "base/Errors.h"
#include "codegen/Generate.h"
#include "codegen/GeneratorSettings.h"
#include "codegen/TextSink.h"
#include "output/CodeFont.h"
#include "output/CodeView.h"
#include "output/HexView.h"

#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexerpascal.h>

#include <QAccessible>
#include <QFontDatabase>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace bitloom;

// Exercises the code view and the hex view as real widgets, driving them with keys, mouse clicks,
// wheel events and direct Scintilla messages, and checking the results. Most code-view tests are
// data-driven over the three CodeLanguage values: each row builds a fresh CodeView, fills it
// through setCodeText and reads back lines(), allText(), codeText() or style and selection state.
// The hex-view tests write files into the test's temporary directory, load them with loadFile, and
// check the bytes, the layout, painted pixels, the caret and the accessible text.
// Q_DECLARE_METATYPE lets CodeLanguage serve as a QTest data column and pass through QFETCH.
Q_DECLARE_METATYPE(bitloom::CodeLanguage)

namespace {

// Scintilla reports a colour as a long with red in the low byte, green in the next and blue in
// bits 16 to 23. For example, 0x800000 becomes QColor(0, 0, 128).
QColor fromBgr(long bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Runs a 10 by 3 picture through the same path that produces real output: the start comment, then
// the array text, both into one StringSink. The int cast assumes that CodeLanguage and CodeMode
// number the languages the same way. The fixed date, time and C locale make the text the same on
// every run, and the non-ASCII argument puts UTF-8 into it.
std::string generated(CodeLanguage language) {
    const auto codeMode = static_cast<CodeMode>(int(language));
    const MatrixBitmap picture = testpics::picture({
        "#..#.##...",
        ".##.#..#.#",
        "##########",
    });
    StringSink memo;
    memo.append(StartComment(picture.Width(), picture.Height(), Layout{}, codeMode, kMainCaption,
                             QStringLiteral("ÉÅÂ"), QDateTime(QDate(2026, 12, 12), QTime(10, 20, 30)),
                             QLocale::c()));
    ArrayTextSettings settings;
    settings.codeMode = codeMode;
    writeArrayText(picture, memo, nullptr, settings);
    return memo.str();
}

// How many pixels of an area look like text drawn in `ink` over white: for each well-covered
// pixel, the colour it would have had at full coverage is worked out from its red channel
// (every colour here has red 0) and compared with ink, so anti-aliased edges count too.
int inkPixels(const QImage& image, const QRect& area, const QColor& ink) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // Skips pixels too light to divide by their coverage reliably, and pixels where red
            // and green differ: a blend of white with ink whose red and green are both 0 keeps
            // those two channels equal.
            if (p.red() > 160 || p.red() != p.green())
                continue;
            const double coverage = (255.0 - p.red()) / 255.0;
            // Worked example: navy (0,0,128) at half coverage over white reads about
            // (127,127,191). That gives coverage 0.5 and blue = (191 − 127.5) / 0.5 = 127, within
            // 24 of navy's 128 but far from blue's 255 and black's 0.
            const double blue = (p.blue() - (1 - coverage) * 255) / coverage;
            if (qAbs(blue - ink.blue()) < 24)
                ++count;
        }
    return count;
}

} // namespace

// Each slot gets its own views, so only dir_ is shared between tests, and only by the hex tests
// that write files.
class TestCodeViews : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void readOnly_data();
    void readOnly();
    void textRoundTrip_data();
    void textRoundTrip();
    void generatedText_data();
    void generatedText();
    void settings_data();
    void settings();
    void styleColours_data();
    void styleColours();
    void lexerStyles_data();
    void lexerStyles();
    void textTooLargeForMemory();
    void mouseSelectsColumns();
    void shiftKeysSelectColumns();

    void hexLoadsFile();
    void hexPaintsColours();
    void hexMissingFileThrows_data();
    void hexMissingFileThrows();
    void hexLargeFileReadsOnlyWhatItShows();
    void hexKeysAndWheel();
    void hexPastTwoBillionLines();
    void hexClickSetsCaret();
    void hexReadByAScreenReader();

private:
    // Holds every file the hex tests write. It is checked once in initTestCase and deleted with
    // its contents when the test object goes away.
    QTemporaryDir dir_;
};

void TestCodeViews::initTestCase() {
    QVERIFY(dir_.isValid());
}

// The three languages, one row each. generatedText_data and settings_data reuse this table, so a
// new language added here is covered by those tests too.
void TestCodeViews::readOnly_data() {
    QTest::addColumn<CodeLanguage>("language");
    QTest::newRow("C") << CodeLanguage::C;
    QTest::newRow("Pascal") << CodeLanguage::Pascal;
    QTest::newRow("Basic") << CodeLanguage::Basic;
}

void TestCodeViews::readOnly() {
    QFETCH(CodeLanguage, language);
    CodeView view(language);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The trailing CR LF does not come back from allText below, which shows that allText leaves
    // off the final line end.
    view.setCodeText("line one\r\nline two\r\n");
    QVERIFY(view.isReadOnly());
    view.setFocus();
    // Printable keys, Return, Delete and Backspace are all tried against a focused, shown view;
    // none of them may change the document.
    QTest::keyClicks(view.viewport(), QStringLiteral("xyz"));
    QTest::keyClick(view.viewport(), Qt::Key_Return);
    QTest::keyClick(view.viewport(), Qt::Key_Delete);
    QTest::keyClick(view.viewport(), Qt::Key_Backspace);
    QCOMPARE(view.allText(), QStringLiteral("line one\r\nline two"));
    // Replacing the text still works after the user tried to type.
    view.setCodeText("new\r\n");
    QCOMPARE(view.allText(), QStringLiteral("new"));
    QVERIFY(view.isReadOnly());
}

// The rows show how a final CR LF is counted. It ends the last line rather than opening a new one,
// so "a\r\n\r\n" gives the lines "a" and "". An empty input and a lone "\r\n" give the same empty
// allText, and only lines() tells them apart: no line versus one empty line.
void TestCodeViews::textRoundTrip_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("allText");
    QTest::newRow("empty view has no line") << QByteArray() << QStringList() << QString();
    QTest::newRow("one empty line") << QByteArray("\r\n") << QStringList{QString()} << QString();
    QTest::newRow("two lines") << QByteArray("a\r\nbc\r\n")
                               << QStringList{QStringLiteral("a"), QStringLiteral("bc")}
                               << QStringLiteral("a\r\nbc");
    QTest::newRow("empty last line kept")
        << QByteArray("a\r\n\r\n") << QStringList{QStringLiteral("a"), QString()} << QStringLiteral("a\r\n");
    QTest::newRow("last line without its end")
        << QByteArray("a\r\nb") << QStringList{QStringLiteral("a"), QStringLiteral("b")}
        << QStringLiteral("a\r\nb");
    // The bytes are read as UTF-8, and the tab is kept as it is rather than expanded.
    QTest::newRow("tabs and UTF-8") << QByteArray("\t\xC3\x89\xC3\x85\r\n")
                                    << QStringList{QStringLiteral("\tÉÅ")} << QStringLiteral("\tÉÅ");
}

void TestCodeViews::textRoundTrip() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, lines);
    QFETCH(QString, allText);
    CodeView view(CodeLanguage::C);
    // Earlier text is loaded before the spy exists, so the spy counts only the replacement below.
    view.setCodeText("something before\r\n");
    // The text goes in without change notifications; the view tells once that it changed, and
    // notifies edits again afterwards.
    QSignalSpy changed(&view, &QsciScintilla::textChanged);
    view.setCodeText(text.toStdString());
    QCOMPARE(changed.count(), 1);
    // A non-zero modification event mask means the view turned change notifications back on after
    // loading, so later edits would signal again.
    QVERIFY(view.SendScintilla(QsciScintilla::SCI_GETMODEVENTMASK) != 0);
    QCOMPARE(view.lines(), lines);
    QCOMPARE(view.allText(), allText);
    // Export's form: every line followed by CR LF.
    std::string exported;
    // Rebuilds Export's form from the expected lines. For example, {"a","bc"} gives "a\r\nbc\r\n",
    // and no lines gives an empty string.
    for (const QString& line : lines)
        exported += line.toStdString() + "\r\n";
    QCOMPARE(view.codeText(), exported);
}

void TestCodeViews::generatedText_data() {
    readOnly_data();
}

// The core's text for each language goes in and comes out as its lines.
void TestCodeViews::generatedText() {
    QFETCH(CodeLanguage, language);
    const std::string text = generated(language);
    CodeView view(language);
    view.setCodeText(text);
    // C and Pascal end on "};" and ");" with no line end, Basic on a line end: either way the
    // lines are the same, and Export ends every one of them.
    QString all = QString::fromStdString(text);
    if (all.endsWith(QStringLiteral("\r\n")))
        all.chop(2);
    QCOMPARE(view.allText(), all);
    // Splitting on CR LF after dropping one final line end must give the view's lines exactly.
    QCOMPARE(view.lines(), all.split(QStringLiteral("\r\n")));
    QCOMPARE(QString::fromStdString(view.codeText()), all + QStringLiteral("\r\n"));
    // Scintilla counts the text after the last line end as a line of its own. This equality
    // therefore also shows that the document keeps no CR LF after its last line, even for Basic,
    // whose generated text ends with one.
    QCOMPARE(view.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT), long(view.lines().size()));
}

void TestCodeViews::settings_data() {
    readOnly_data();
}

void TestCodeViews::settings() {
    QFETCH(CodeLanguage, language);
    CodeView view(language);
    // The checks read the view's state from construction alone: Windows line ends, tab stops of 2,
    // no long-line edge, zero width for margins 0 to 2, an I-beam cursor and no undo history.
    QCOMPARE(view.eolMode(), QsciScintilla::EolWindows);
    QCOMPARE(view.tabWidth(), 2);
    QCOMPARE(view.edgeMode(), QsciScintilla::EdgeNone);
    QCOMPARE(view.marginWidth(0) + view.marginWidth(1) + view.marginWidth(2), 0);
    QCOMPARE(view.viewport()->cursor().shape(), Qt::IBeamCursor);
    QCOMPARE(view.SendScintilla(QsciScintillaBase::SCI_GETUNDOCOLLECTION), 0L);

    switch (language) {
    case CodeLanguage::C:
        QVERIFY(qobject_cast<QsciLexerCPP*>(view.lexer()));
        break;
    case CodeLanguage::Pascal:
        QVERIFY(qobject_cast<QsciLexerPascal*>(view.lexer()));
        break;
    case CodeLanguage::Basic:
        // Basic is checked through Scintilla's lexer id, because no QScintilla lexer class for it
        // is checked here.
        QCOMPARE(view.SendScintilla(QsciScintillaBase::SCI_GETLEXER), long(QsciScintillaBase::SCLEX_VB));
        break;
    }

    // Every style draws in one fixed-pitch face, 13 pixels high.
    for (const StyleClass& s : styleClasses(language)) {
        // SCI_STYLEGETFONT writes the family name into this zeroed buffer, which
        // QString::fromLatin1 then reads up to the first zero.
        char family[128] = {};
        view.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, static_cast<unsigned long>(s.style),
                           static_cast<void*>(family));
        QVERIFY2(QFontDatabase::isFixedPitch(QString::fromLatin1(family)), family);
        // Scintilla gives fractional sizes in hundredths of a point, hence the division by 100.
        const double points = view.SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZEFRACTIONAL,
                                                 static_cast<unsigned long>(s.style)) /
                              100.0;
        // Points convert to pixels as points × dpi / 72. For example, 9.75 pt at 96 dpi gives
        // exactly 13 pixels; the 0.05 tolerance allows for rounding in the stored hundredths.
        QVERIFY2(qAbs(points * view.logicalDpiY() / 72.0 - 13.0) < 0.05, qPrintable(QString::number(points)));
        QFont font(QString::fromLatin1(family));
        font.setPointSizeF(points);
        // Checks the font Qt actually resolves as well as the numbers Scintilla stores.
        QCOMPARE(QFontInfo(font).pixelSize(), 13);
    }
}

void TestCodeViews::styleColours_data() {
    QTest::addColumn<CodeLanguage>("language");
    QTest::addColumn<int>("style");
    QTest::addColumn<QColor>("colour"); // invalid: the palette's text colour
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    // These are the only inks the table uses. An invalid QColor in a row stands for the palette's
    // text colour, which styleColours fills in.
    const QColor green(0, 128, 0), red(255, 0, 0), blue(0, 0, 255), navy(0, 0, 128), black(0, 0, 0);
    struct Row {
        const char* name;
        CodeLanguage language;
        int style;
        QColor colour;
        bool bold, italic;
    };
    // Every language has one row per style its lexer gives generated code. Comments are italic,
    // reserved words and symbols are bold, and plain text follows the palette.
    const Row rows[] = {
        {"C plain", CodeLanguage::C, QsciLexerCPP::Default, QColor(), false, false},
        {"C block comment", CodeLanguage::C, QsciLexerCPP::Comment, green, false, true},
        {"C line comment", CodeLanguage::C, QsciLexerCPP::CommentLine, green, false, true},
        {"C number", CodeLanguage::C, QsciLexerCPP::Number, red, false, false},
        {"C reserved word", CodeLanguage::C, QsciLexerCPP::Keyword, blue, true, false},
        {"C string", CodeLanguage::C, QsciLexerCPP::DoubleQuotedString, blue, false, false},
        {"C character", CodeLanguage::C, QsciLexerCPP::SingleQuotedString, blue, false, false},
        {"C preprocessor", CodeLanguage::C, QsciLexerCPP::PreProcessor, green, false, false},
        {"C symbol", CodeLanguage::C, QsciLexerCPP::Operator, navy, true, false},
        {"C identifier", CodeLanguage::C, QsciLexerCPP::Identifier, black, false, false},
        {"C inactive comment", CodeLanguage::C, QsciLexerCPP::InactiveComment, green, false, true},
        {"Pascal plain", CodeLanguage::Pascal, QsciLexerPascal::Default, QColor(), false, false},
        {"Pascal { comment }", CodeLanguage::Pascal, QsciLexerPascal::Comment, green, false, true},
        {"Pascal (* comment *)", CodeLanguage::Pascal, QsciLexerPascal::CommentParenthesis, green, false,
         true},
        {"Pascal // comment", CodeLanguage::Pascal, QsciLexerPascal::CommentLine, green, false, true},
        {"Pascal number", CodeLanguage::Pascal, QsciLexerPascal::Number, red, false, false},
        {"Pascal hex number", CodeLanguage::Pascal, QsciLexerPascal::HexNumber, red, false, false},
        {"Pascal reserved word", CodeLanguage::Pascal, QsciLexerPascal::Keyword, blue, true, false},
        {"Pascal string", CodeLanguage::Pascal, QsciLexerPascal::SingleQuotedString, blue, false, false},
        {"Pascal directive", CodeLanguage::Pascal, QsciLexerPascal::PreProcessor, green, false, false},
        {"Pascal symbol", CodeLanguage::Pascal, QsciLexerPascal::Operator, navy, true, false},
        {"Pascal identifier", CodeLanguage::Pascal, QsciLexerPascal::Identifier, black, false, false},
        // Scintilla's Visual Basic lexer: 0 default, 1 comment, 2 number, 3 keyword, 4 string,
        // 5 preprocessor, 6 operator, 7 identifier.
        {"Basic plain", CodeLanguage::Basic, 0, QColor(), false, false},
        {"Basic comment", CodeLanguage::Basic, 1, green, false, true},
        {"Basic number", CodeLanguage::Basic, 2, red, false, false},
        {"Basic reserved word", CodeLanguage::Basic, 3, blue, true, false},
        {"Basic string", CodeLanguage::Basic, 4, blue, false, false},
        {"Basic preprocessor", CodeLanguage::Basic, 5, green, false, false},
        {"Basic symbol", CodeLanguage::Basic, 6, navy, true, false},
        {"Basic identifier", CodeLanguage::Basic, 7, black, false, false},
    };
    for (const Row& r : rows)
        QTest::newRow(r.name) << r.language << r.style << r.colour << r.bold << r.italic;
}

void TestCodeViews::styleColours() {
    QFETCH(CodeLanguage, language);
    QFETCH(int, style);
    QFETCH(QColor, colour);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    CodeView view(language);
    const QPalette pal = view.palette();
    // The Default style must track the palette instead of carrying a fixed colour, so its expected
    // colour comes from the view's own palette.
    if (!colour.isValid())
        colour = pal.color(QPalette::Active, QPalette::Text);
    const auto s = static_cast<unsigned long>(style);
    QCOMPARE(fromBgr(view.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, s)), colour);
    // Every style, including the coloured ones, must paint on the palette's Base colour.
    QCOMPARE(fromBgr(view.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, s)),
             pal.color(QPalette::Active, QPalette::Base));
    // QScintilla hands a lexer font's weight to Scintilla negated (the Qt weight); either sign counts.
    QCOMPARE(qAbs(view.SendScintilla(QsciScintillaBase::SCI_STYLEGETWEIGHT, s)) >= QFont::DemiBold, bold);
    QCOMPARE(view.SendScintilla(QsciScintillaBase::SCI_STYLEGETITALIC, s) != 0, italic);
}

void TestCodeViews::lexerStyles_data() {
    QTest::addColumn<CodeLanguage>("language");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<int>("style");
    // Each text has the shape of generated output, so every row checks a token as it really
    // appears. A row's token is found by its first occurrence in the text.
    const QByteArray c = "const unsigned char image_code[2] = {\r\n\t0xFE,0x00\t//\t0002\t\t# . \r\n};\r\n";
    QTest::newRow("C reserved word") << CodeLanguage::C << c << QByteArray("unsigned")
                                     << int(QsciLexerCPP::Keyword);
    QTest::newRow("C number") << CodeLanguage::C << c << QByteArray("0xFE") << int(QsciLexerCPP::Number);
    QTest::newRow("C symbol") << CodeLanguage::C << c << QByteArray("{") << int(QsciLexerCPP::Operator);
    QTest::newRow("C identifier") << CodeLanguage::C << c << QByteArray("image_code")
                                  << int(QsciLexerCPP::Identifier);
    QTest::newRow("C comment") << CodeLanguage::C << c << QByteArray("//") << int(QsciLexerCPP::CommentLine);
    const QByteArray pascal = "const image_code: array[1..2] of byte=\r\n(\r\n\t$FE,$00\t//\t0002\r\n);\r\n";
    QTest::newRow("Pascal reserved word")
        << CodeLanguage::Pascal << pascal << QByteArray("array") << int(QsciLexerPascal::Keyword);
    QTest::newRow("Pascal hex number")
        << CodeLanguage::Pascal << pascal << QByteArray("$FE") << int(QsciLexerPascal::HexNumber);
    // The token "1.." starts the search at the 1 inside "[1..2]"; only the first character's style
    // is checked.
    QTest::newRow("Pascal number") << CodeLanguage::Pascal << pascal << QByteArray("1..")
                                   << int(QsciLexerPascal::Number);
    QTest::newRow("Pascal comment") << CodeLanguage::Pascal << pascal << QByteArray("//")
                                    << int(QsciLexerPascal::CommentLine);
    QTest::newRow("Pascal symbol") << CodeLanguage::Pascal << pascal << QByteArray("(")
                                   << int(QsciLexerPascal::Operator);
    const QByteArray basic =
        "const image_width = 16\r\nimage_code:\t'  8 Byte\r\nData &hFE,&h00,\t'\t0002\r\n"
        "Dim s As String = \"x\"\r\n";
    QTest::newRow("Basic reserved word") << CodeLanguage::Basic << basic << QByteArray("Data") << 3;
    QTest::newRow("Basic const") << CodeLanguage::Basic << basic << QByteArray("const") << 3;
    QTest::newRow("Basic hex number") << CodeLanguage::Basic << basic << QByteArray("&hFE") << 2;
    QTest::newRow("Basic decimal") << CodeLanguage::Basic << basic << QByteArray("16") << 2;
    // The token "'  8" selects the first comment marker; a lone "'" would match the same place,
    // and the longer token makes the intended match explicit.
    QTest::newRow("Basic comment") << CodeLanguage::Basic << basic << QByteArray("'  8") << 1;
    // The comma before &h00 is the character checked, so this row tests the operator style.
    QTest::newRow("Basic symbol") << CodeLanguage::Basic << basic << QByteArray(",&h00") << 6;
    QTest::newRow("Basic identifier") << CodeLanguage::Basic << basic << QByteArray("image_width") << 7;
    QTest::newRow("Basic string") << CodeLanguage::Basic << basic << QByteArray("\"x\"") << 4;
}

// The lexer in use gives each token of generated code the style the colour table expects.
void TestCodeViews::lexerStyles() {
    QFETCH(CodeLanguage, language);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, token);
    QFETCH(int, style);
    CodeView view(language);
    view.setCodeText(text.toStdString());
    // Styles the whole document at once. Without this call, positions that have never been drawn
    // might not have been styled yet when SCI_GETSTYLEAT reads them.
    view.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    const qsizetype at = text.indexOf(token);
    QVERIFY(at >= 0);
    // The token's offset in `text` is used as a document position, which requires the view to keep
    // the bytes before the token exactly as they came in.
    QCOMPARE(int(view.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(at))),
             style);
}

// A text that Scintilla can't allocate leaves an empty, read-only view and an error, never part
// of the text shown as if it were all of it.
void TestCodeViews::textTooLargeForMemory() {
#if defined(__SANITIZE_ADDRESS__)
    // Skipped under AddressSanitizer, because its allocator ends the process on a refused
    // allocation instead of throwing.
    QSKIP("AddressSanitizer ends the process at an allocation the address-space limit refuses, where the "
          "program itself gets std::bad_alloc");
#endif
    CodeView view(CodeLanguage::C);
    view.setCodeText("before\r\n");
    // 128 MiB, twice the address-space cap set below, so storing it cannot succeed while the cap
    // holds.
    const std::string big(std::size_t(128) << 20, 'x');
    bool thrown = false;
    {
        // The cap lasts only for this block. It is lifted before the checks that follow, so their
        // own allocations are not refused.
        const testsupport::AddressSpaceLimit limit(rlim_t(64) << 20);
        QVERIFY(limit.active());
        try {
            view.setCodeText(big);
        } catch (const OutOfMemoryError&) {
            thrown = true;
        }
    }
    QVERIFY(thrown);
    QVERIFY(view.isReadOnly());
    // The earlier "before" text is gone as well: after the failure the view is empty, and shows
    // neither the earlier text nor part of the new one.
    QCOMPARE(view.lines(), QStringList());
    QCOMPARE(view.allText(), QString());
    // The view starts over whole: line ends, tab stops, no undo history, the lexer.
    QCOMPARE(view.eolMode(), QsciScintilla::EolWindows);
    QCOMPARE(view.tabWidth(), 2);
    QCOMPARE(view.SendScintilla(QsciScintillaBase::SCI_GETUNDOCOLLECTION), 0L);
    view.setCodeText("const int after;\r\n");
    QCOMPARE(view.allText(), QStringLiteral("const int after;"));
    view.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    // A keyword style at position 0 shows that the C lexer is attached again after the reset.
    QCOMPARE(view.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 0UL), long(QsciLexerCPP::Keyword));
}

void TestCodeViews::mouseSelectsColumns() {
    CodeView view(CodeLanguage::C);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Each line "abcdefgh\r\n" is 10 bytes, which is what pointAt's line × 10 + column relies on.
    view.setCodeText("abcdefgh\r\nabcdefgh\r\nabcdefgh\r\n");
    const int lineHeight = int(view.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
    // Turns a line and column into a viewport point: one pixel right of the character's left edge
    // and half a line down. For example, pointAt(2, 5) targets document position 25.
    auto pointAt = [&](int line, int column) {
        const auto pos = static_cast<long>(line * 10 + column);
        return QPoint(int(view.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos)) + 1,
                      int(view.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos)) +
                          lineHeight / 2);
    };
    // A plain left-button drag, with no modifier, is enough to get a column selection.
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(0, 2));
    QTest::mouseMove(view.viewport(), pointAt(2, 5));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(2, 5));
    // The drag must give a rectangular selection: one range per line, each from column 2 to column
    // 5.
    QCOMPARE(view.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONMODE),
             long(QsciScintillaBase::SC_SEL_RECTANGLE));
    QCOMPARE(view.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONS), 3L);
    for (unsigned long i = 0; i < 3; ++i) {
        const long start = view.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONNSTART, i);
        const long end = view.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONNEND, i);
        QCOMPARE(view.SendScintilla(QsciScintillaBase::SCI_GETCOLUMN, static_cast<unsigned long>(start)), 2L);
        QCOMPARE(view.SendScintilla(QsciScintillaBase::SCI_GETCOLUMN, static_cast<unsigned long>(end)), 5L);
    }
    // Selecting must not change the text.
    QCOMPARE(view.allText(), QStringLiteral("abcdefgh\r\nabcdefgh\r\nabcdefgh"));
}

void TestCodeViews::shiftKeysSelectColumns() {
    CodeView view(CodeLanguage::Pascal);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCodeText("abcdefgh\r\nabcdefgh\r\nabcdefgh\r\n");
    view.setFocus();
    // The first plain Right moves the caret to column 1; then Shift+Right and Shift+Down extend
    // from there across two lines, as columns.
    QTest::keyClick(view.viewport(), Qt::Key_Right);
    QTest::keyClick(view.viewport(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view.viewport(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(view.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONMODE),
             long(QsciScintillaBase::SC_SEL_RECTANGLE));
    QCOMPARE(view.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONS), 2L);
}

void TestCodeViews::hexLoadsFile() {
    const QString path = dir_.filePath(QStringLiteral("Code.tmp"));
    QByteArray content;
    // The values i × 7 wrap as chars, so the file holds 40 distinct byte values.
    for (int i = 0; i < 40; ++i)
        content.append(char(i * 7));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    HexView view;
    view.loadFile(path);
    QCOMPARE(view.size(), qint64(40));
    // The view shows 16 bytes per line, so 40 bytes give 16, 16 and 8: three lines.
    QCOMPARE(view.layout().lineCount(), qint64(3));
    QCOMPARE(view.bytes(0, 40), content);
    // A range running past the end is cut to what exists: 10 bytes from offset 30. A start at the
    // end gives nothing.
    QCOMPARE(view.bytes(30, 100), content.mid(30));
    QCOMPARE(view.bytes(40, 1), QByteArray());

    // Cut short while shown (a Generate rewrites the code file in place), it paints what is left.
    view.resize(700, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(QFile::resize(path, 10));
    // Grabbing the viewport forces a paint, which reads the file again after it was truncated to
    // 10 bytes.
    view.viewport()->grab();
    QCOMPARE(view.bytes(0, 40), content.left(10));
    // The file stays readable through the view's own handle when it is removed.
    QVERIFY(QFile::remove(path));
    QCOMPARE(view.bytes(0, 40), content.left(10));

    // One fixed-pitch face 13 pixels high, whatever the window's font.
    QWidget window;
    // The parent's 20-point font would otherwise propagate to the view; the check is that the view
    // keeps its own 13-pixel face.
    window.setFont(QFont(QStringLiteral("DejaVu Sans"), 20));
    view.setParent(&window);
    QCOMPARE(QFontInfo(view.font()).pixelSize(), 13);
    QVERIFY(QFontInfo(view.font()).fixedPitch());
    // Detaches the view because `window` is destroyed first and would otherwise delete the
    // stack-allocated view as its child.
    view.setParent(nullptr);

    // setBytes replaces file content with memory; clear then leaves no bytes and no lines.
    view.setBytes(QByteArray("abc"));
    QCOMPARE(view.size(), qint64(3));
    QCOMPARE(view.bytes(1, 5), QByteArray("bc"));
    view.clear();
    QCOMPARE(view.size(), qint64(0));
    QCOMPARE(view.layout().lineCount(), qint64(0));
}

void TestCodeViews::hexPaintsColours() {
    HexView view;
    view.resize(700, 200);
    QPalette pal = view.palette();
    // A white base and black text match what inkPixels assumes about the background and the text
    // colour.
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    view.setPalette(pal);
    // 18 bytes: a full first line of 16 and two bytes on the second, so the checks can see where
    // painting stops.
    view.setBytes(QByteArray("\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88", 18));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage image = view.viewport()->grab().toImage();

    const QFontMetricsF metrics(codeFont());
    const double cell = metrics.horizontalAdvance(QLatin1Char('0'));
    const int lineHeight = int(std::ceil(metrics.lineSpacing()));
    // Cell rectangles assume a 2-pixel left inset and whole line heights. For example, cells(1, 0,
    // 10) is the second line's 10-cell address.
    auto cells = [&](qint64 line, int column, int width) {
        return QRect(int(2 + column * cell), int(line * lineHeight), int(width * cell), lineHeight);
    };
    const HexLayout& layout = view.layout();
    // The colour alternates per byte within a line: even-numbered bytes navy, odd ones blue. It
    // starts again at navy for byte 16 on the next line.
    const QColor navy = HexView::evenGroupColour(), blue = HexView::oddGroupColour(), black(Qt::black);
    QCOMPARE(navy, QColor(0, 0, 128));
    QCOMPARE(blue, QColor(0, 0, 255));
    struct Expect {
        const char* what;
        QRect area;
        QColor ink;
    };
    const Expect expects[] = {
        {"address", cells(0, 0, 10), black},
        {"byte 0", cells(0, layout.hexColumn(0), 2), navy},
        {"byte 1", cells(0, layout.hexColumn(1), 2), blue},
        {"byte 14", cells(0, layout.hexColumn(14), 2), navy},
        {"byte 15", cells(0, layout.hexColumn(15), 2), blue},
        {"byte 16", cells(1, layout.hexColumn(0), 2), navy},
        {"byte 17", cells(1, layout.hexColumn(1), 2), blue},
        {"second address", cells(1, 0, 10), black},
    };
    for (const Expect& e : expects) {
        const int want = inkPixels(image, e.area, e.ink);
        // Each area needs at least 4 pixels of its own ink, and fewer than a quarter as many of
        // either other ink, so a wrong colour cannot pass on edge pixels alone.
        QVERIFY2(want >= 4, e.what);
        for (const QColor& other : {navy, blue, black})
            if (other != e.ink)
                QVERIFY2(inkPixels(image, e.area, other) < want / 4, e.what);
    }
    // The text column ('.' for 0x88) in the text colour; nothing drawn past the last byte.
    QVERIFY(inkPixels(image, cells(0, layout.textColumn(0), 16), black) > 0);
    // From byte 2 of the second line across 40 cells nothing is inked, and the third line, below
    // the data, stays blank across 70 cells.
    QCOMPARE(inkPixels(image, cells(1, layout.hexColumn(2), 40), black) +
                 inkPixels(image, cells(1, layout.hexColumn(2), 40), blue) +
                 inkPixels(image, cells(1, layout.hexColumn(2), 40), navy),
             0);
    QCOMPARE(inkPixels(image, cells(2, 0, 70), black), 0);
}

void TestCodeViews::hexMissingFileThrows_data() {
    QTest::addColumn<QString>("path");
    // One path sits under a folder that does not exist; the other is a folder, which cannot be
    // loaded as a file.
    QTest::newRow("missing") << dir_.filePath(QStringLiteral("Temp/Code.tmp"));
    QTest::newRow("a folder") << dir_.path();
}

void TestCodeViews::hexMissingFileThrows() {
    QFETCH(QString, path);
    HexView view;
    view.setBytes(QByteArray("kept"));
    // The IoError must carry the path both in its message and in path(), with a non-zero code; a
    // load that does not throw fails the test.
    try {
        view.loadFile(path);
        QFAIL("no error");
    } catch (const IoError& e) {
        QVERIFY2(QString::fromStdString(e.what()).contains(path), e.what());
        QCOMPARE(QString::fromStdString(e.path()), path);
        QVERIFY(e.code() != 0);
    }
    // A failed load keeps the bytes the view already had.
    QCOMPARE(view.bytes(0, 4), QByteArray("kept"));
}

// A 100 MB code file opens at once: the view reads the lines it shows and no more.
void TestCodeViews::hexLargeFileReadsOnlyWhatItShows() {
    const QString path = dir_.filePath(QStringLiteral("large.bin"));
    // 100 MiB is a multiple of 16, so the line count below is exact: 6,553,600 lines.
    const qint64 size = qint64(100) * 1024 * 1024;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size)); // sparse: nothing written but the end
        QVERIFY(file.seek(size - 3));
        file.write("END");
    }
    HexView view;
    view.resize(700, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.loadFile(path);
    QCOMPARE(view.layout().lineCount(), size / 16);
    view.viewport()->grab();
    // One screen of reading allows the visible lines plus one partly visible line, 16 bytes each.
    const qint64 shown = qint64(view.pageLines() + 1) * 16;
    QVERIFY2(view.bytesReadFromFile() <= shown, qPrintable(QString::number(view.bytesReadFromFile())));

    view.setFocus();
    QTest::keyClick(view.viewport(), Qt::Key_End);
    // End puts the last full page on screen and moves the scroll bar to its maximum.
    QCOMPARE(view.topLine(), size / 16 - view.pageLines());
    QCOMPARE(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    view.viewport()->grab();
    // The total read stays within two screens, one per painted position, however far End jumped.
    QVERIFY(view.bytesReadFromFile() <= 2 * shown);
    // The tail is read on demand, and the sparse file's only written bytes come back intact.
    QCOMPARE(view.bytes(size - 3, 3), QByteArray("END"));
}

void TestCodeViews::hexKeysAndWheel() {
    HexView view;
    view.resize(700, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // 1600 bytes make 100 lines of 16. The page size checked next leaves room to scroll.
    view.setBytes(QByteArray(100 * 16, 'x'));
    const int page = view.pageLines();
    QVERIFY(page > 2 && page < 100);
    view.setFocus();
    QTest::keyClick(view.viewport(), Qt::Key_Down);
    QCOMPARE(view.topLine(), qint64(1));
    QTest::keyClick(view.viewport(), Qt::Key_PageDown);
    QCOMPARE(view.topLine(), qint64(1 + page));
    QTest::keyClick(view.viewport(), Qt::Key_PageUp);
    QTest::keyClick(view.viewport(), Qt::Key_Up);
    QCOMPARE(view.topLine(), qint64(0));
    // Up at the first line does nothing: the top line never goes below 0.
    QTest::keyClick(view.viewport(), Qt::Key_Up);
    QCOMPARE(view.topLine(), qint64(0));
    QTest::keyClick(view.viewport(), Qt::Key_End);
    // End stops at 100 − page, so the last page is full rather than scrolled past the end.
    QCOMPARE(view.topLine(), qint64(100 - page));
    QTest::keyClick(view.viewport(), Qt::Key_Home);
    QCOMPARE(view.topLine(), qint64(0));

    const QPoint centre = view.viewport()->rect().center();
    // An angle delta of −120 is one wheel notch toward the end; it must move the view by
    // QApplication's wheel scroll line count.
    QWheelEvent down(centre, view.viewport()->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &down);
    QCOMPARE(view.topLine(), qint64(QApplication::wheelScrollLines()));

    // With few lines, scroll bar values are line numbers one to one.
    view.verticalScrollBar()->setValue(7);
    QCOMPARE(view.topLine(), qint64(7));
}

// A file of more lines than an int counts: the scroll bar runs on a scale, while keys and the
// bar's arrows still move by single lines.
void TestCodeViews::hexPastTwoBillionLines() {
    const QString path = dir_.filePath(QStringLiteral("huge.bin"));
    // 2^31 + 1000 lines is more than an int holds, so line numbers cannot be used as scroll bar
    // values directly.
    const qint64 lines = (qint64(1) << 31) + 1000;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is sized without being written. File systems that refuse a file of this size
        // skip the test instead of failing it.
        if (!file.resize(lines * 16))
            QSKIP("this file system holds no sparse file of 32 GiB");
    }
    HexView view;
    view.resize(700, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.loadFile(path);
    // The file is removed right after loading; the view keeps reading through its own open handle.
    QFile::remove(path);
    QCOMPARE(view.layout().lineCount(), lines);
    // The last byte's offset, 2^35 + 15999, takes nine hexadecimal digits, one more than the
    // largest offset of a 32-bit file needs.
    QCOMPARE(view.layout().addressDigits(), 9);
    QScrollBar* bar = view.verticalScrollBar();
    // The bar runs from 0 to a fixed step count instead of the line count.
    QCOMPARE(bar->maximum(), ScrollScale::kScaledSteps);

    view.setFocus();
    QTest::keyClick(view.viewport(), Qt::Key_End);
    const qint64 last = lines - view.pageLines();
    QCOMPARE(view.topLine(), last);
    QCOMPARE(bar->value(), bar->maximum());
    // Up, the bar's single-step arrow and its page step each move by true lines (1, 1, then
    // pageLines), not by scaled steps.
    QTest::keyClick(view.viewport(), Qt::Key_Up);
    QCOMPARE(view.topLine(), last - 1);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(view.topLine(), last - 2);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(view.topLine(), last - 2 - view.pageLines());
    bar->setValue(bar->maximum() / 2);
    // The middle of the bar lands near the middle line, within one scaled step's worth of lines
    // plus one.
    QVERIFY(qAbs(view.topLine() - last / 2) <= last / ScrollScale::kScaledSteps + 1);
    view.viewport()->grab();
    // Jumping across a 32 GiB file and painting reads under 64 KiB, so no pass over the skipped
    // lines happens.
    QVERIFY(view.bytesReadFromFile() < 64 * 1024);
}

void TestCodeViews::hexClickSetsCaret() {
    HexView view;
    view.resize(700, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setBytes(QByteArray(40, 'a'));
    const QFontMetricsF metrics(codeFont());
    const double cell = metrics.horizontalAdvance(QLatin1Char('0'));
    const int lineHeight = int(std::ceil(metrics.lineSpacing()));
    const HexLayout& layout = view.layout();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(2 + (layout.hexColumn(3) + 1.5) * cell), lineHeight + lineHeight / 2));
    QCOMPARE(view.caretOffset(), qint64(19));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(2 + (layout.textColumn(5) + 0.5) * cell), 2 * lineHeight + lineHeight / 2));
    QCOMPARE(view.caretOffset(), qint64(37));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(2 + (layout.textColumn(9) + 0.5) * cell), 2 * lineHeight + lineHeight / 2));
    QCOMPARE(view.caretOffset(), qint64(-1));
}

// A screen reader reads the hex view as text: the lines on screen, the clicked byte's line and
// place among them.
void TestCodeViews::hexReadByAScreenReader() {
    HexView view;
    view.resize(700, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QByteArray data;
    // Letters A to Z repeat, so the 100 lines hold varied text.
    for (int i = 0; i < 100 * 16; ++i)
        data.append(char('A' + i % 26));
    view.setBytes(data);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(face);
    QAccessibleTextInterface* reading = face->textInterface();
    QVERIFY(reading);
    const HexLayout& layout = view.layout();
    const auto lineText = [&](qint64 line) {
        // Expected line text comes from the layout itself, 16 bytes per line starting at line ×
        // 16.
        return layout.lineText(line, data.constData() + line * 16, 16);
    };
    QStringList shown;
    for (int i = 0; i < view.pageLines(); ++i)
        shown << lineText(i);
    // Before any click, the accessible text is exactly the visible lines joined by newlines, and
    // the cursor sits at 0.
    QCOMPARE(reading->text(0, reading->characterCount()), shown.join(QLatin1Char('\n')));
    QCOMPARE(reading->cursorPosition(), 0);
    int start = -1, end = -1;
    // A line read at a boundary includes its trailing newline.
    QCOMPARE(reading->textAtOffset(0, QAccessible::LineBoundary, &start, &end),
             lineText(0) + QLatin1Char('\n'));
    // A click on byte 19: the caret in the second line, on that byte's digits.
    const QFontMetricsF metrics(codeFont());
    const double cell = metrics.horizontalAdvance(QLatin1Char('0'));
    const int lineHeight = int(std::ceil(metrics.lineSpacing()));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(2 + (layout.hexColumn(3) + 1.5) * cell), lineHeight + lineHeight / 2));
    QCOMPARE(view.caretOffset(), qint64(19));
    QCOMPARE(reading->cursorPosition(), int(lineText(0).size()) + 1 + layout.hexColumn(3));
    // Scrolled away, the caret's line still reads, after the lines on screen.
    view.scrollToLine(50);
    const QString now = reading->text(0, reading->characterCount());
    QVERIFY(now.startsWith(lineText(50)));
    QVERIFY(now.endsWith(lineText(1)));
    QCOMPARE(reading->textAtOffset(reading->cursorPosition(), QAccessible::LineBoundary, &start, &end),
             lineText(1));
}

// The views are widgets, so the test needs the widget application this macro creates.
QTEST_MAIN(TestCodeViews)
#include "tst_codeviews.moc"
