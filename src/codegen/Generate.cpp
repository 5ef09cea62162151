#include "Generate.h"

#include "FCODE.h"
#include "base/Errors.h"
#include "matrix/MatrixBitmap.h"

#include <vector>

namespace bitloom {

namespace {

// A time format without its time zone: every run of the pattern letter 't' goes, with the
// brackets right around it ("(t)", "[t]") and the blanks and commas that part it from the rest
// ("HH:mm:ss t", "t HH:mm:ss", "h:mm:ss AP, t"). Quoted literal text stays as it is, a 't' in
// it included ("HH 'h' mm 'min' ss 's' t").
QString withoutTimeZone(const QString& format) {
    struct Piece {
        QString text;
        bool zone = false;
        bool literal = false; // an unquoted character that is no pattern letter
    };
    std::vector<Piece> pieces;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype end = i + 1;
        if (c == QLatin1Char('\'')) {
            // To the closing quote; two quotes in a row stand for one quote character.
            while (end < format.size()) {
                if (format.at(end) != QLatin1Char('\'')) {
                    ++end;
                } else if (end + 1 < format.size() && format.at(end + 1) == QLatin1Char('\'')) {
                    end += 2;
                } else {
                    ++end;
                    break;
                }
            }
        } else if (c.isLetter()) {
            while (end < format.size() && format.at(end) == c)
                ++end;
        }
        pieces.push_back(
            {format.mid(i, end - i), c == QLatin1Char('t'), !c.isLetter() && c != QLatin1Char('\'')});
        i = end;
    }

    const auto isSeparator = [](const Piece& p) {
        return p.literal && (p.text.front().isSpace() || p.text.front() == QLatin1Char(','));
    };
    std::vector<bool> drop(pieces.size(), false);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].zone)
            continue;
        std::size_t first = i, last = i;
        const auto bracketed = [&](char open, char close) {
            return first > 0 && last + 1 < pieces.size() && pieces[first - 1].literal &&
                   pieces[last + 1].literal && pieces[first - 1].text == QLatin1Char(open) &&
                   pieces[last + 1].text == QLatin1Char(close);
        };
        if (bracketed('(', ')') || bracketed('[', ']')) {
            --first;
            ++last;
        }
        std::size_t before = first;
        while (before > 0 && isSeparator(pieces[before - 1]))
            --before;
        if (before > 0) {
            first = before; // the separator in front goes with the zone
        } else {
            while (last + 1 < pieces.size() && isSeparator(pieces[last + 1]))
                ++last; // the zone leads: the separator after it goes
        }
        for (std::size_t k = first; k <= last; ++k)
            drop[k] = true;
    }
    QString kept;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (!drop[i])
            kept += pieces[i].text;
    return kept;
}

} // namespace

// A long time format on Windows has no time zone; Qt's adds one ("22:13:20 UTC"), so it is left
// out and the line ends with the time.
QString headerDate(const QDateTime& when, const QLocale& locale) {
    QString date = locale.toString(when.date(), QLocale::ShortFormat);
    const QTime time = when.time();
    const QString timeFormat = withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
    if ((time.hour() != 0 || time.minute() != 0 || time.second() != 0) && !timeFormat.isEmpty())
        date += QLatin1Char(' ') + locale.toString(when, timeFormat);
    return date;
}

std::string StartComment(int width, int height, const Layout& layout, CodeMode codeMode,
                         const QString& caption, const QString& text, const QDateTime& when,
                         const QLocale& locale) {
    if (!isTextCode(codeMode))
        return {};
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    const std::string n = std::to_string(text.size()); // UTF-16 code units
    const std::string rule = "--------------------------------------------------------------"; // 62
    static const char* const languages[] = {"C & C++", "Pascal & Delphi", "Basic"};

    // The comment block: C and Pascal put its lines between an opening and a closing line, each
    // indented by a tab; Basic starts every line with an apostrophe instead.
    const bool basic = codeMode == CodeMode::Basic;
    const std::string lead = basic ? "'\t" : "\t";
    std::string out;
    if (!basic)
        out += codeMode == CodeMode::C ? "/*\r\n" : "(*\r\n";
    out += lead + caption.toStdString() + "\r\n";
    out += lead + "Halvorsk\r\n";
    out += lead + "Quenrow\r\n";
    out += lead + "2012\r\n";
    out += lead + "Email:" + kContactEmail.toStdString() + "\r\n";
    out += lead + "\r\n";
    out += lead + "Code For " + languages[static_cast<int>(codeMode)] + "\r\n";
    out += lead + "Size: Width: " + w + "\t\t\tHeight: " + h + "\r\n";
    if (layout.isClassic())
        out += lead + "Scan Mode: " + (layout.scan == ScanMode::Rows ? "Rows" : "Columns") + "\r\n";
    else
        out += lead + "Layout: " + layoutTitle(layout) + "\r\n";
    out += basic ? "'\r\n" : "\r\n";
    out += lead + headerDate(when, locale).toStdString() + "\r\n";
    if (!basic)
        out += codeMode == CodeMode::C ? "*/\r\n" : "*)\r\n";
    out += "\r\n";

    // Three constants between two rule lines, then an empty line.
    out += (basic ? "'" : "//") + rule + "\r\n";
    const char* const names[] = {"image_width", "image_height", "text_length"};
    const std::string values[] = {w, h, n};
    for (int i = 0; i < 3; ++i) {
        switch (codeMode) {
        case CodeMode::C:
            out += std::string("const unsigned short int ") + names[i] + " = " + values[i] + ";\r\n";
            break;
        case CodeMode::Pascal:
            out += std::string("const ") + names[i] + " : word = " + values[i] + ";\r\n";
            break;
        default:
            out += std::string("const ") + names[i] + " = " + values[i] + "\r\n";
            break;
        }
    }
    out += (basic ? "'" : "//") + rule + "\r\n\r\n";
    return out;
}

void writeArrayText(const MatrixBitmap& picture, TextSink& memo, ProgressPane* progress,
                    const ArrayTextSettings& settings) {
    TCODE code;
    setUpArrayText(code, picture, memo, progress, settings);
    code.Start();
    code.Process();
    code.Stop();
}

void checkTextLength(const QString& text) {
    if (text.size() > kMaxTextLength)
        throw Error("The text is " + std::to_string(text.size()) +
                    " characters long; text_length holds at most " + std::to_string(kMaxTextLength));
}

GenerateResult makeCode(MatrixBitmap& matrix, MatrixBitmap& generatorCopy, const GenerateSettings& settings,
                        TextSink& memo, ProgressPane* progress, const QDateTime& when, ByteSink& codeFile,
                        const QLocale& locale) {
    if (isTextCode(settings.codeMode))
        checkTextLength(settings.text);
    matrix.ConvertToBWThreshold(-1);
    matrix.ConvertTo(16, DitherMethod::ieOrdered);

    // The generator reads a copy in the 16 standard colours, where the light grey that
    // ConvertTo left for white is white again.
    generatorCopy = matrix;
    generatorCopy.setPixelFormat(PixelFormat::pf4bit);

    GenerateResult result;
    result.width = generatorCopy.Width();
    result.height = generatorCopy.Height();
    result.codeMode = settings.codeMode;
    result.layout = settings.layout;

    if (settings.codeMode == CodeMode::Binary) {
        CodeFileSettings binary;
        binary.layout = result.layout;
        binary.recScanMode = settings.recScanMode;
        binary.recSize = settings.recSize;
        TCODE code;
        setUpCodeFile(code, generatorCopy, memo, progress, binary, codeFile);
        code.Clear();
        code.StartFile();
        code.Process();
        code.StopFile();
        result.codeFileWritten = true;
        return result;
    }

    memo.clear();
    memo.append(StartComment(result.width, result.height, result.layout, settings.codeMode, settings.caption,
                             settings.text, when, locale));
    ArrayTextSettings text;
    text.codeMode = settings.codeMode;
    text.layout = result.layout;
    text.comment = settings.comment;
    text.hex = settings.hex;
    writeArrayText(generatorCopy, memo, progress, text);
    return result;
}

} // namespace bitloom
