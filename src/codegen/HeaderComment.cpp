#include "HeaderComment.h"

#include "SourceLexer.h"
#include "base/Ascii.h"
#include "base/NumberNotation.h"

#include <algorithm>
#include <limits>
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

namespace {

// What C's Header and Arduino flavours put between the comment block and the constants: the
// include guard's opening and the headers their declarations need. Arduino's array is in flash on
// AVR; elsewhere PROGMEM and pgm_read_byte (and for the delays of frames pgm_read_word) stand for
// nothing and a plain read, unless the platform defines them, so that the same file builds with
// any compiler.
std::string cFlavourOpening(const Declarations& declarations, bool animated) {
    if (declarations.cStyle == CStyle::Plain)
        return {};
    const std::string guard = outputNames(declarations.name).guard;
    std::string out = "#ifndef " + guard + "\r\n#define " + guard + "\r\n\r\n#include <stdint.h>\r\n";
    if (declarations.cStyle == CStyle::Arduino)
        out += "#if defined(__AVR__)\r\n"
               "#include <avr/pgmspace.h>\r\n"
               "#else\r\n"
               "#ifndef PROGMEM\r\n"
               "#define PROGMEM\r\n"
               "#endif\r\n"
               "#ifndef pgm_read_byte\r\n"
               "#define pgm_read_byte(address) (*(const uint8_t *)(address))\r\n"
               "#endif\r\n" +
               std::string(animated ? "#ifndef pgm_read_word\r\n"
                                      "#define pgm_read_word(address) (*(const uint16_t *)(address))\r\n"
                                      "#endif\r\n"
                                    : "") +
               "#endif\r\n";
    return out + "\r\n";
}

// NAME_frame_count and the delays, one word a frame, in the form of each language. Arduino's
// delays are in flash beside the frames (read with pgm_read_word), so RAM doesn't grow with the
// frame count.
std::string frameConstants(CodeMode codeMode, CStyle cStyle, const OutputNames& names,
                           const FrameHeader& frames) {
    const bool plainC = cStyle == CStyle::Plain;
    const std::string count = std::to_string(frames.count);
    std::string list;
    for (std::size_t i = 0; i < frames.delaysMs.size(); ++i) {
        if (i > 0)
            list += ", ";
        list += std::to_string(frames.delaysMs[i]);
        if (codeMode == CodeMode::Basic)
            list += '%'; // a word, not a byte, to BASCOM's Read
    }
    const std::string entries = std::to_string(frames.delaysMs.size());
    switch (codeMode) {
    case CodeMode::C: {
        const std::string word = plainC ? "const unsigned short int " : "static const uint16_t ";
        return word + names.frameCount + " = " + count + ";\r\n" + word + names.frameDelays + "[" + entries +
               "]" + (cStyle == CStyle::Arduino ? " PROGMEM" : "") + " = {" + list + "};\r\n";
    }
    case CodeMode::Pascal:
        return "const " + names.frameCount + " : word = " + count + ";\r\nconst " + names.frameDelays +
               " : array[0.." + std::to_string(frames.delaysMs.size() - 1) + "] of word = (" + list +
               ");\r\n";
    default:
        return "const " + names.frameCount + " = " + count + "\r\n" + names.frameDelays + ":\t'  " + entries +
               " Word\r\nData " + list + "\r\n";
    }
}

} // namespace

std::string EndText(CodeMode codeMode, const Declarations& declarations) {
    if (codeMode != CodeMode::C || declarations.cStyle == CStyle::Plain)
        return {};
    return "\r\n\r\n#endif\r\n";
}

std::string StartComment(int width, int height, const Layout& layout, CodeMode codeMode,
                         const QString& caption, const QString& text, const QDateTime& when,
                         const QLocale& locale, const Declarations& declarations, const FrameHeader& frames) {
    return StartComment(width, height, layout, codeMode, caption, text.size(), when, locale, declarations,
                        frames); // UTF-16 code units
}

std::string StartComment(int width, int height, const Layout& layout, CodeMode codeMode,
                         const QString& caption, qsizetype textLength, const QDateTime& when,
                         const QLocale& locale, const Declarations& declarations, const FrameHeader& frames) {
    if (!isTextCode(codeMode))
        return {};
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    const std::string n = std::to_string(textLength);
    const std::string rule = "--------------------------------------------------------------"; // 62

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
    out += lead + std::string(header::kCodeFor[static_cast<int>(codeMode)]) + "\r\n";
    out += lead + std::string(header::kSizeWidth) + w + "\t\t\t" + std::string(header::kHeight) + h + "\r\n";
    if (layout.isClassic())
        out += lead +
               std::string(layout.scan == ScanMode::Rows ? header::kScanModeRows : header::kScanModeColumns) +
               "\r\n";
    else
        out += lead + std::string(header::kLayout) + layoutTitle(layout) + "\r\n";
    if (frames.animated())
        out += lead + std::string(header::kFrames) + std::to_string(frames.count) + "\t\t\t" +
               std::string(header::kFps) + std::to_string(frames.fps) + "\r\n";
    out += basic ? "'\r\n" : "\r\n";
    out += lead + headerDate(when, locale).toStdString() + "\r\n";
    if (!basic)
        out += codeMode == CodeMode::C ? "*/\r\n" : "*)\r\n";
    out += "\r\n";

    // Three constants between two rule lines, then an empty line.
    const bool plainC = declarations.cStyle == CStyle::Plain;
    if (codeMode == CodeMode::C)
        out += cFlavourOpening(declarations, frames.animated());
    out += (basic ? "'" : "//") + rule + "\r\n";
    const OutputNames identifiers = outputNames(declarations.name);
    const std::string names[] = {identifiers.width, identifiers.height, identifiers.textLength};
    const std::string values[] = {w, h, n};
    for (int i = 0; i < 3; ++i) {
        switch (codeMode) {
        case CodeMode::C:
            out += (plainC ? "const unsigned short int " : "static const uint16_t ") + names[i] + " = " +
                   values[i] + ";\r\n";
            break;
        case CodeMode::Pascal:
            out += "const " + names[i] + " : word = " + values[i] + ";\r\n";
            break;
        default:
            out += "const " + names[i] + " = " + values[i] + "\r\n";
            break;
        }
    }
    if (frames.animated())
        out += frameConstants(codeMode, declarations.cStyle, identifiers, frames);
    out += (basic ? "'" : "//") + rule + "\r\n\r\n";
    return out;
}

namespace {

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

} // namespace

std::optional<int> smallInt(std::string_view digits) {
    unsigned long long v = 0;
    if (!std::all_of(digits.begin(), digits.end(), isAsciiDigit) || !parseDigits(digits, 10, v) ||
        v > unsigned(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(v);
}

void readHeaderComment(std::string_view comment, HeaderInfo& header) {
    // Every line of the array text has a comment of its own, starting with a count: one look
    // at the first character passes over it.
    if (comment.find('\n') == std::string_view::npos) {
        const std::string_view line = trimmed(comment);
        if (line.empty() || !(line[0] == 'C' || line[0] == 'S' || line[0] == 'L' || line[0] == 'F'))
            return;
    }
    std::size_t from = 0;
    while (from <= comment.size()) {
        std::size_t e = comment.find('\n', from);
        if (e == std::string_view::npos)
            e = comment.size();
        std::string_view line = trimmed(comment.substr(from, e - from));
        from = e + 1;
        if (!line.empty() && line[0] == '\'') // Basic's lines inside one block, as a test may pass them
            line = trimmed(line.substr(1));
        if (line == header::kCodeFor[0] || line == header::kCodeFor[1] || line == header::kCodeFor[2]) {
            header = HeaderInfo{};
            header.seen = true;
        } else if (!header.seen) {
            continue;
        } else if (startsWith(line, header::kSizeWidth)) {
            const std::size_t h = line.find(header::kHeight);
            if (h != std::string_view::npos) {
                const std::size_t w = header::kSizeWidth.size();
                header.sizeWidth = smallInt(trimmed(line.substr(w, h - w)));
                header.sizeHeight = smallInt(trimmed(line.substr(h + header::kHeight.size())));
            }
        } else if (startsWith(line, header::kFrames)) {
            const std::size_t f = line.find(header::kFps);
            const std::size_t n = header::kFrames.size();
            header.frames = smallInt(trimmed(line.substr(n, f == std::string_view::npos ? f : f - n)));
            if (f != std::string_view::npos)
                header.fps = smallInt(trimmed(line.substr(f + header::kFps.size())));
        } else if (line == header::kScanModeRows) {
            header.layout = Layout::classic(ScanMode::Rows);
        } else if (line == header::kScanModeColumns) {
            header.layout = Layout::classic(ScanMode::Columns);
        } else if (startsWith(line, header::kLayout)) {
            Layout layout;
            if (layoutFromTitle(trimmed(line.substr(header::kLayout.size())), layout))
                header.layout = layout;
        }
    }
}

HeaderInfo::SizeConstants sizeConstantsFor(const HeaderInfo& header, std::string_view arrayName) {
    std::string stem(arrayName);
    std::transform(stem.begin(), stem.end(), stem.begin(), lowerAscii);
    constexpr std::string_view code = "_code";
    if (stem.size() > code.size() && stem.compare(stem.size() - code.size(), code.size(), code) == 0)
        stem.resize(stem.size() - code.size());
    if (const auto own = header.constants.find(stem); own != header.constants.end())
        return own->second;
    if (const auto image = header.constants.find(kDefaultOutputName); image != header.constants.end())
        return image->second;
    return {};
}

std::optional<std::string> constantStem(std::string_view name, std::string_view word) {
    if (equalIgnoringCase(name, word))
        return kDefaultOutputName;
    const std::size_t stemSize = name.size() > word.size() + 1 ? name.size() - word.size() - 1 : 0;
    if (stemSize == 0 || name[stemSize] != '_' || !equalIgnoringCase(name.substr(stemSize + 1), word))
        return std::nullopt;
    std::string stem(name.substr(0, stemSize));
    std::transform(stem.begin(), stem.end(), stem.begin(), lowerAscii);
    return stem;
}

std::optional<CodeMode> headerLanguage(std::string_view text) {
    const std::string_view head = text.substr(0, 4096);
    const auto line = [&](std::string_view words) {
        for (std::size_t at = head.find(words); at != std::string_view::npos; at = head.find(words, at + 1)) {
            const std::size_t end = at + words.size();
            if (end < head.size() && head[end] != '\r' && head[end] != '\n')
                continue;
            std::size_t b = at;
            while (b > 0 && (head[b - 1] == '\t' || head[b - 1] == ' ' || head[b - 1] == '\''))
                --b;
            if (b == 0 || head[b - 1] == '\n')
                return true;
        }
        return false;
    };
    for (const CodeMode mode : {CodeMode::C, CodeMode::Pascal, CodeMode::Basic})
        if (line(header::kCodeFor[static_cast<int>(mode)]))
            return mode;
    return std::nullopt;
}

} // namespace bitloom
