#include "SerialSender.h"

#include "base/PosixFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bitloom {

namespace {

// How often the system's output queue is looked at once every byte has been handed over.
constexpr int kDrainPollMs = 10;

} // namespace

SerialSender::SerialSender(QObject* parent)
    : QObject(parent) {
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, &SerialSender::onTimeout);
    drainPoll_.setInterval(kDrainPollMs);
    connect(&drainPoll_, &QTimer::timeout, this, &SerialSender::checkDrained);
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
    draining_ = false;
    stopped_ = false;
    connect(port, &QSerialPort::bytesWritten, this, &SerialSender::onBytesWritten);
    connect(port, &QSerialPort::errorOccurred, this, &SerialSender::onPortError);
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
    restartTimeout(queued_ - sent_);
}

void SerialSender::onBytesWritten(qint64 n) {
    QSerialPort* const port = port_;
    const qint64 from = sent_;
    sent_ += n;
    emit sent(data_.mid(from, n));
    emit progress(sent_, data_.size());
    if (port_ != port)
        return; // a receiver stopped the send
    if (sent_ < data_.size()) {
        topUp();
        return;
    }
    // Every byte is with the system; the port closes once they are on the line, so that closing
    // neither drops them nor blocks the event loop until they are.
    draining_ = true;
    lastPending_ = -1;
    checkDrained();
    if (port_ == port)
        drainPoll_.start();
}

qint64 SerialSender::pendingInSystem() const {
    int pending = 0;
    if (::ioctl(int(port_->handle()), TIOCOUTQ, &pending) != 0)
        return 0; // not a device that tells: closing waits for the rest
    return pending;
}

void SerialSender::checkDrained() {
    if (!draining_ || !port_)
        return;
    const qint64 pending = pendingInSystem();
    if (pending == 0) {
        finish(true, QString());
        return;
    }
    // The time-out runs from the last time the queue moved.
    if (pending != lastPending_) {
        lastPending_ = pending;
        restartTimeout(pending);
    }
}

void SerialSender::restartTimeout(qint64 outstanding) {
    const qint64 ms = std::max<qint64>(outstanding, 1) * std::max(settings_.writeTimeoutPerByteMs, 1);
    timeout_.start(int(std::min<qint64>(ms, std::numeric_limits<int>::max())));
}

void SerialSender::onPortError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::NoError || !port_)
        return;
    if (error == QSerialPort::ResourceError) {
        finish(false, QStringLiteral("Serial port %1 went away during the send: %2")
                          .arg(portName_, port_->errorString()));
        return;
    }
    finish(false, QStringLiteral("Serial port %1: %2").arg(portName_, port_->errorString()));
}

void SerialSender::onTimeout() {
    if (!port_)
        return;
    finish(false, QStringLiteral("Serial port %1: write timed out after %2 of %3 bytes")
                      .arg(portName_)
                      .arg(sent_)
                      .arg(data_.size()));
}

void SerialSender::finish(bool ok, const QString& errorText) {
    closePort(!ok);
    emit finished(ok, sent_, errorText);
}

void SerialSender::closePort(bool discardOutput) {
    timeout_.stop();
    drainPoll_.stop();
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
