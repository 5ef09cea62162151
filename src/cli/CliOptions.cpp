#include "CliOptions.h"

#include <functional>
#include <map>

namespace bitloom {

namespace {

[[noreturn]] void usage(const QString& message) {
    throw UsageError(message.toStdString());
}

int parseInt(const QString& option, const QString& value, int low, int high) {
    bool ok = false;
    const qlonglong v = value.trimmed().isEmpty() ? 0 : value.toLongLong(&ok, 10);
    if (!ok)
        usage(QStringLiteral("%1: '%2' is not a whole number").arg(option, value));
    if (v < low || v > high)
        usage(QStringLiteral("%1: %2 is outside %3..%4").arg(option, value).arg(low).arg(high));
    return int(v);
}

} // namespace

CliOptions parseCliOptions(const QStringList& args) {
    CliOptions o;
    using Flag = bool CliOptions::*;
    const std::map<QString, Flag> flags = {
        {QStringLiteral("--bold"), &CliOptions::bold},
        {QStringLiteral("--italic"), &CliOptions::italic},
        {QStringLiteral("--underline"), &CliOptions::underline},
        {QStringLiteral("--auto-size"), &CliOptions::autoSize},
        {QStringLiteral("--flip-h"), &CliOptions::flipH},
        {QStringLiteral("--flip-v"), &CliOptions::flipV},
        {QStringLiteral("--columns"), &CliOptions::columns},
        {QStringLiteral("--decimal"), &CliOptions::decimal},
        {QStringLiteral("--no-comment"), &CliOptions::noComment},
        {QStringLiteral("--bin-scan-mode"), &CliOptions::binScanMode},
        {QStringLiteral("--bin-size"), &CliOptions::binSize},
        {QStringLiteral("--help"), &CliOptions::help},
        {QStringLiteral("-h"), &CliOptions::help},
        {QStringLiteral("--version"), &CliOptions::version},
    };
    using Setter = std::function<void(const QString& option, const QString& value)>;
    const std::map<QString, Setter> valued = {
        {QStringLiteral("--text"), [&](const QString&, const QString& v) { o.text = v; }},
        {QStringLiteral("--font"),
         [&](const QString& n, const QString& v) {
             if (v.trimmed().isEmpty())
                 usage(QStringLiteral("%1: the typeface name is empty").arg(n));
             o.font = v;
         }},
        {QStringLiteral("--size"),
         [&](const QString& n, const QString& v) { o.size = parseInt(n, v, 1, 100); }},
        {QStringLiteral("--width"),
         [&](const QString& n, const QString& v) { o.width = parseInt(n, v, 1, 32767); }},
        {QStringLiteral("--height"),
         [&](const QString& n, const QString& v) { o.height = parseInt(n, v, 1, 32767); }},
        {QStringLiteral("--offset-x"),
         [&](const QString& n, const QString& v) { o.offsetX = parseInt(n, v, -500, 500); }},
        {QStringLiteral("--offset-y"),
         [&](const QString& n, const QString& v) { o.offsetY = parseInt(n, v, -500, 500); }},
        {QStringLiteral("--image"),
         [&](const QString& n, const QString& v) {
             if (v.isEmpty())
                 usage(QStringLiteral("%1: the file name is empty").arg(n));
             o.image = v;
         }},
        {QStringLiteral("--lang"),
         [&](const QString& n, const QString& v) {
             static const QStringList names = {QStringLiteral("c"), QStringLiteral("pascal"),
                                               QStringLiteral("basic"), QStringLiteral("binary")};
             const int mode = int(names.indexOf(v));
             if (mode < 0)
                 usage(QStringLiteral("%1: '%2' is not one of c, pascal, basic, binary").arg(n, v));
             o.codeMode = mode;
         }},
        {QStringLiteral("-o"),
         [&](const QString& n, const QString& v) {
             if (v.isEmpty())
                 usage(QStringLiteral("%1: the file name is empty").arg(n));
             o.output = v;
         }},
    };

    for (int i = 0; i < args.size(); ++i) {
        QString arg = args[i];
        if (arg == QStringLiteral("--output"))
            arg = QStringLiteral("-o");
        else if (arg.startsWith(QStringLiteral("--output=")))
            arg = QStringLiteral("-o=") + arg.mid(9);

        if (const auto f = flags.find(arg); f != flags.end()) {
            o.*(f->second) = true;
            continue;
        }
        QString name = arg, value;
        bool inlineValue = false;
        if (const int eq = int(arg.indexOf(QLatin1Char('=')));
            arg.startsWith(QStringLiteral("-")) && eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
            inlineValue = true;
        } else if (arg.startsWith(QStringLiteral("-o")) && arg.size() > 2 &&
                   !arg.startsWith(QStringLiteral("--"))) {
            name = QStringLiteral("-o");
            value = arg.mid(2);
            inlineValue = true;
        }
        const auto setter = valued.find(name);
        if (setter == valued.end()) {
            if (flags.count(name))
                usage(QStringLiteral("%1 takes no value").arg(name));
            if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1)
                usage(QStringLiteral("unknown option '%1'").arg(arg));
            usage(QStringLiteral("unexpected argument '%1'").arg(arg));
        }
        if (!inlineValue) {
            if (i + 1 >= args.size())
                usage(QStringLiteral("%1 needs a value").arg(name));
            value = args[++i];
        }
        setter->second(name, value);
    }
    return o;
}

QString cliHelpText() {
    return QStringLiteral(
        "Usage: bitloom-cli [options]\n"
        "Turns a line of text, or a picture file, into a byte array for dot-matrix displays:\n"
        "C/C++, Pascal or Basic source, or raw binary.\n"
        "\n"
        "The matrix:\n"
        "  --text TEXT        the text to render (default \"Test\"); its length is text_length\n"
        "  --font FAMILY      typeface (default \"Tahoma\")\n"
        "  --size POINTS      1..100 (default 10)\n"
        "  --bold, --italic, --underline\n"
        "  --width N          matrix width 1..32767 (default 32)\n"
        "  --height N         matrix height 1..32767 (default 16)\n"
        "  --auto-size        size the matrix to the text\n"
        "  --offset-x N       -500..500 (default 0)\n"
        "  --offset-y N       -500..500 (default 0)\n"
        "  --flip-h, --flip-v mirror left-right, top-bottom\n"
        "  --image FILE       use a picture file (BMP) as the matrix instead of the text\n"
        "\n"
        "The output:\n"
        "  --lang c|pascal|basic|binary   (default c)\n"
        "  --columns          scan by columns (default rows)\n"
        "  --decimal          decimal numbers (default hexadecimal)\n"
        "  --no-comment       no comment after each line (default comments on)\n"
        "  --bin-scan-mode    binary: start with the scan mode byte\n"
        "  --bin-size         binary: then width and height, 16 bits each, low byte first\n"
        "  -o FILE            write to FILE (default standard output)\n"
        "  --help, --version\n"
        "\n"
        "When SOURCE_DATE_EPOCH is set, the header's date line shows that time (UTC).\n"
        "Exit status: 0 done, 1 a file could not be read or written, 2 a bad option.\n");
}

} // namespace bitloom
