#include "HeaderComment.h"

#include "Generate.h" // kContactEmail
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

std::string StartComment(int width, int height, const Layout& layout, CodeMode codeMode,
                         const QString& caption, const QString& text, const QDateTime& when,
                         const QLocale& locale) {
    if (!isTextCode(codeMode))
        return {};
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    const std::string n = std::to_string(text.size()); // UTF-16 code units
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
    out += basic ? "'\r\n" : "\r\n";
    out += lead + headerDate(when, locale).toStdString() + "\r\n";
    if (!basic)
        out += codeMode == CodeMode::C ? "*/\r\n" : "*)\r\n";
    out += "\r\n";

    // Three constants between two rule lines, then an empty line.
    out += (basic ? "'" : "//") + rule + "\r\n";
    const char* const names[] = {header::kWidthConstant, header::kHeightConstant,
                                 header::kTextLengthConstant};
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
        if (line.empty() || !(line[0] == 'C' || line[0] == 'S' || line[0] == 'L'))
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
