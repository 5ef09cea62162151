#include "CliSend.h"

#include "CliOptions.h"
#include "QtPartsLoader.h"
#include "codegen/Generate.h"
#include "matrix/Animation.h"

#include <limits>

namespace bitloom {

namespace {

[[noreturn]] void usage(const QString& message) {
    throw UsageError(message.toStdString());
}

// Decimal, or hexadecimal after "0x".
std::uint8_t parseByte(const QString& option, const QString& value) {
    bool ok = false;
    const QString v = value.trimmed();
    const uint n = v.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) ? v.mid(2).toUInt(&ok, 16)
                                                                           : v.toUInt(&ok, 10);
    if (!ok || n > 255)
        usage(QStringLiteral("%1: %2 is not a byte (0..255 or 0x00..0xFF)").arg(option, quoted(value)));
    return std::uint8_t(n);
}

} // namespace

PortSettings CliSendOptions::portSettings() const {
    PortSettings settings;
    settings.portName = port;
    if (baud)
        settings.baudRate = *baud;
    if (flowControl)
        settings.flowControl = *flowControl;
    return settings;
}

bool parseSendOption(const QString& name, const QString& value, CliSendOptions& options) {
    if (name == QStringLiteral("--send")) {
        if (value.isEmpty())
            usage(QStringLiteral("--send: the port name is empty"));
        options.port = value;
    } else if (name == QStringLiteral("--baud")) {
        bool ok = false;
        const qlonglong baud = value.trimmed().toLongLong(&ok, 10);
        if (!ok || baud < 1 || baud > std::numeric_limits<qint32>::max())
            usage(QStringLiteral("--baud: %1 is not a baud rate").arg(quoted(value)));
        options.baud = qint32(baud);
    } else if (name == QStringLiteral("--flow")) {
        if (value == QStringLiteral("hardware"))
            options.flowControl = QSerialPort::HardwareControl;
        else if (value == QStringLiteral("software"))
            options.flowControl = QSerialPort::SoftwareControl;
        else if (value == QStringLiteral("none"))
            options.flowControl = QSerialPort::NoFlowControl;
        else
            usage(QStringLiteral("--flow: %1 is not one of hardware, software, none").arg(quoted(value)));
    } else if (name == QStringLiteral("--begin")) {
        options.begin = parseByte(name, value);
    } else if (name == QStringLiteral("--end")) {
        options.end = parseByte(name, value);
    } else {
        return false;
    }
    return true;
}

void checkSendOptions(const CliSendOptions& options, bool langGiven, bool binary, bool outputGiven) {
    if (options.port.isEmpty()) {
        if (options.baud || options.flowControl || options.begin || options.end)
            usage(QStringLiteral("--baud, --flow, --begin and --end go with --send"));
        return;
    }
    if (langGiven && !binary)
        usage(QStringLiteral("--send sends the binary output: use --lang binary or no --lang"));
    if (outputGiven)
        usage(QStringLiteral("--send and -o: the output goes to one of them"));
}

void sendToPort(const QByteArray& bytes, const CliSendOptions& options) {
    qtParts().sendToPort(bytes, options.portSettings(), options.begin, options.end);
}

void generateAndSend(Animation& frames, const GenerateSettings& settings, const QDateTime& when,
                     const CliSendOptions& options, MatrixAfterwards afterwards) {
    GenerateSettings binary = settings;
    binary.codeMode = CodeMode::Binary;
    StringSink memo;
    ByteBuffer bytes;
    generateFrames(frames, afterwards == MatrixAfterwards::Keep, binary, memo, when, bytes);
    sendToPort(
        QByteArray(reinterpret_cast<const char*>(bytes.bytes().data()), qsizetype(bytes.bytes().size())),
        options);
}

} // namespace bitloom
