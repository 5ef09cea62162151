#pragma once
// Sends the code file to a serial port without holding up the event loop: the bytes go out as
// the port takes them (bytesWritten), and the window stays responsive during a long send. One
// send at a time; each opens the port and closes it at its end, so a failed send leaves nothing
// behind and the next one starts afresh.

#include "PortSettings.h"
#include "base/Errors.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

namespace bitloom {

// A port that can't be opened, went away, or stopped taking bytes; the message names the port.
class SerialError : public Error {
public:
    using Error::Error;
};

class SerialSender : public QObject {
    Q_OBJECT

public:
    explicit SerialSender(QObject* parent = nullptr);
    ~SerialSender() override;

    // Sends Begin (when given), every byte of the file, End (when given). Returns false, doing
    // nothing, when the file does not exist or a send is running. Throws before anything is sent:
    // Error "Read beyond end of file" for an empty file, IoError when the file can't be read,
    // SerialError when the port can't be opened.
    bool start(const QString& codeFilePath, const PortSettings& settings, std::optional<std::uint8_t> begin,
               std::optional<std::uint8_t> end);
    // The same for bytes already in memory (bitloom-cli); empty bytes are refused like an empty file.
    bool startBytes(const QByteArray& bytes, const PortSettings& settings, std::optional<std::uint8_t> begin,
                    std::optional<std::uint8_t> end);
    // Ends a running send: the bytes not yet taken by the port are dropped and the port closed;
    // finished() reports the count with ok false and no error text.
    void stop();

    bool isSending() const noexcept { return port_ != nullptr; }
    // The last send's port, byte count so far, and total (Begin and End included).
    const QString& portName() const noexcept { return portName_; }
    qint64 sentCount() const noexcept { return sent_; }
    qint64 totalCount() const noexcept { return data_.size(); }
    // The last send ended by stop().
    bool wasStopped() const noexcept { return stopped_; }

    // "Send stopped: 12 of 300 bytes sent" and the like, for the status line.
    static QString stoppedText(qint64 sent, qint64 total);

    // How many bytes the system still holds for the port's line, given the port's descriptor.
    // The default asks the terminal driver (TIOCOUTQ); a test puts a line held by flow control
    // in its place.
    using OutputQueue = std::function<qint64(int descriptor)>;
    void setOutputQueue(OutputQueue queue);

signals:
    // Bytes the port has taken so far, of total.
    void progress(qint64 sent, qint64 total);
    // The bytes the port has just taken, in order: every byte of a send passes here once.
    void sent(const QByteArray& bytes);
    // The end of a send: all bytes out (ok), stopped (not ok, no error text) or failed (the error,
    // naming the port). The port is closed by then.
    void finished(bool ok, qint64 bytesSent, const QString& errorText);

private:
    void topUp();
    void onBytesWritten(qint64 n);
    void onPortError(QSerialPort::SerialPortError error);
    void onStalled();
    void poll();
    void noteProgress();
    qint64 pendingInSystem() const;
    qint64 bytesOnTheLine() const;
    void finish(bool ok, const QString& errorText);
    void closePort(bool discardOutput);

    QPointer<QSerialPort> port_;
    PortSettings settings_;
    QString portName_;
    QByteArray data_;
    qint64 queued_ = 0; // handed to the port's write buffer
    qint64 sent_ = 0;   // taken by the system
    qint64 out_ = 0;    // gone out on the line, as far as the system tells
    bool draining_ = false;
    bool stopped_ = false;
    OutputQueue outputQueue_;
    QTimer stall_; // runs out when no byte has gone out for the settings' stall time
    QTimer poll_;  // looks at the system's queue while bytes wait there
};

} // namespace bitloom
