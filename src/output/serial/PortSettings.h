#pragma once
// The serial port's settings, shared by Send in the window and bitloom-cli --send.

#include <QSerialPort>
#include <QString>

namespace bitloom {

struct PortSettings {
    // A name the system lists (ttyUSB0) or a device path (/dev/ttyACM0, a pseudo-terminal's link).
    QString portName;
    qint32 baudRate = 19200;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    // Output paced by CTS, RTS as the handshake line.
    QSerialPort::FlowControl flowControl = QSerialPort::HardwareControl;
    // The read buffer's size, and at most this many bytes wait in the write buffer.
    qint64 bufferSize = 8192;
    // A send fails when no byte has gone out on the line for this long, however many wait.
    int stallTimeoutMs = 2000;

    // The defaults, on the first port the system lists; no port when it lists none.
    static PortSettings defaults();

    bool operator==(const PortSettings& other) const;
    bool operator!=(const PortSettings& other) const { return !(*this == other); }
};

// The system's serial ports by name, in the order it lists them.
QStringList availablePortNames();

} // namespace bitloom
