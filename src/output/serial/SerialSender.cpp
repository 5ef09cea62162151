#include "SerialSender.h"

#include "base/PosixFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bitloom {

namespace {

// How often the system's output queue is looked at during a send.
constexpr int kPollMs = 10;

qint64 terminalOutputQueue(int descriptor) {
    int pending = 0;
    if (::ioctl(descriptor, TIOCOUTQ, &pending) != 0)
        return 0; // not a device that tells: closing waits for the rest
    return pending;
}

// 2 s, 0.5 s.
QString seconds(int ms) {
    return QString::number(ms / 1000.0, 'g', 6);
}

} // namespace

SerialSender::SerialSender(QObject* parent)
    : QObject(parent)
    , outputQueue_(terminalOutputQueue) {
    stall_.setSingleShot(true);
    connect(&stall_, &QTimer::timeout, this, &SerialSender::onStalled);
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &SerialSender::poll);
}

void SerialSender::setOutputQueue(OutputQueue queue) {
    outputQueue_ = queue ? std::move(queue) : OutputQueue(terminalOutputQueue);
}

SerialSender::~SerialSender() {
    if (port_)
        closePort(true);
}

QString SerialSender::stoppedText(qint64 sent, qint64 total) {
    return QStringLiteral("Send stopped: %1 of %2 bytes sent").arg(sent).arg(total);
}

bool SerialSender::start(const QString& codeFilePath, const PortSettings& settings,
                         std::optional<std::uint8_t> begin, std::optional<std::uint8_t> end) {
    if (isSending() || !QFileInfo::exists(codeFilePath))
        return false;
    return startBytes(QByteArray::fromStdString(readWholeFile(QFile::encodeName(codeFilePath).toStdString())),
                      settings, begin, end);
}

bool SerialSender::startBytes(const QByteArray& bytes, const PortSettings& settings,
                              std::optional<std::uint8_t> begin, std::optional<std::uint8_t> end) {
    if (isSending())
        return false;
    // The first read of an empty file fails, so not even Begin goes out.
    if (bytes.isEmpty())
        throw Error("Read beyond end of file");
    if (settings.portName.isEmpty())
        throw SerialError("No serial port: choose one with Port Config");

    auto* port = new QSerialPort(this);
    port->setPortName(settings.portName);
    port->setBaudRate(settings.baudRate);
    port->setDataBits(settings.dataBits);
    port->setParity(settings.parity);
    port->setStopBits(settings.stopBits);
    port->setFlowControl(settings.flowControl);
    port->setReadBufferSize(settings.bufferSize);
    if (!port->open(QIODevice::ReadWrite)) {
        const QString reason = port->errorString();
        delete port;
        throw SerialError(
            QStringLiteral("Cannot open serial port %1: %2").arg(settings.portName, reason).toStdString());
    }

    port_ = port;
    settings_ = settings;
    portName_ = settings.portName;
    data_.clear();
    data_.reserve(bytes.size() + 2);
    if (begin)
        data_.append(char(*begin));
    data_.append(bytes);
    if (end)
        data_.append(char(*end));
    queued_ = 0;
    sent_ = 0;
    out_ = 0;
    draining_ = false;
    stopped_ = false;
    connect(port, &QSerialPort::bytesWritten, this, &SerialSender::onBytesWritten);
    connect(port, &QSerialPort::errorOccurred, this, &SerialSender::onPortError);
    stall_.start(std::max(settings_.stallTimeoutMs, 1));
    poll_.start();
    emit progress(0, data_.size());
    if (port_ == port) // a receiver may have stopped the send already
        topUp();
    return true;
}

void SerialSender::stop() {
    if (!isSending())
        return;
    stopped_ = true;
    closePort(true);
    emit finished(false, sent_, QString());
}

// Keeps the port's write buffer filled up to the buffer size.
void SerialSender::topUp() {
    QSerialPort* const port = port_;
    const qint64 room = std::max<qint64>(settings_.bufferSize, 1) - port->bytesToWrite();
    const qint64 n = std::min(room, qint64(data_.size()) - queued_);
    if (n > 0) {
        const qint64 taken = port->write(data_.constData() + queued_, n);
        if (port_ != port)
            return; // the port reported its failure while taking the bytes
        if (taken < 0) {
            finish(false, QStringLiteral("Serial port %1: %2").arg(portName_, port->errorString()));
            return;
        }
        queued_ += taken;
    }
}

void SerialSender::onBytesWritten(qint64 n) {
    QSerialPort* const port = port_;
    const qint64 from = sent_;
    sent_ += n;
    emit sent(data_.mid(from, n));
    emit progress(sent_, data_.size());
    if (port_ != port)
        return; // a receiver stopped the send
    noteProgress();
    if (sent_ < data_.size()) {
        topUp();
        return;
    }
    // Every byte is with the system; the port closes once they are on the line, so that closing
    // neither drops them nor blocks the event loop until they are.
    draining_ = true;
    poll();
}

qint64 SerialSender::pendingInSystem() const {
    return std::clamp<qint64>(outputQueue_(int(port_->handle())), 0, sent_);
}

qint64 SerialSender::bytesOnTheLine() const {
    return sent_ - pendingInSystem();
}

// Any byte that went out on the line starts the stall time afresh.
void SerialSender::noteProgress() {
    const qint64 out = bytesOnTheLine();
    if (out > out_) {
        out_ = out;
        stall_.start(std::max(settings_.stallTimeoutMs, 1));
    }
}

void SerialSender::poll() {
    if (!port_)
        return;
    noteProgress();
    if (draining_ && out_ == data_.size())
        finish(true, QString());
}

void SerialSender::onPortError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::NoError || !port_)
        return;
    // A line that fails to read or write in the middle of a send has gone away: pulled out,
    // hung up, its far end closed. The system's reason is often a stale one by then.
    const bool gone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                      error == QSerialPort::WriteError;
    finish(false, QStringLiteral("Serial port %1: %2; %3 of %4 bytes sent")
                      .arg(portName_,
                           gone ? QStringLiteral("the port went away during the send") : port_->errorString(),
                           QString::number(out_), QString::number(data_.size())));
}

// However many bytes wait, a line that takes none for the stall time has stopped.
void SerialSender::onStalled() {
    if (!port_)
        return;
    noteProgress();
    if (stall_.isActive())
        return; // a byte went out just now
    finish(false, QStringLiteral("Serial port %1: the port took no data for %2 s; %3 of %4 bytes sent")
                      .arg(portName_, seconds(settings_.stallTimeoutMs), QString::number(out_),
                           QString::number(data_.size())));
}

void SerialSender::finish(bool ok, const QString& errorText) {
    closePort(!ok);
    emit finished(ok, sent_, errorText);
}

void SerialSender::closePort(bool discardOutput) {
    stall_.stop();
    poll_.stop();
    draining_ = false;
    QSerialPort* const port = port_;
    port_ = nullptr;
    port->disconnect(this);
    // Bytes still queued in the system would hold up close() until they crawl out (or forever,
    // on a line held by flow control).
    if (discardOutput && port->isOpen())
        port->clear(QSerialPort::Output);
    port->close();
    port->deleteLater();
}

} // namespace bitloom
