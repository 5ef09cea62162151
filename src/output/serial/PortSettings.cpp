#include "PortSettings.h"

#include <QSerialPortInfo>

namespace bitloom {

QStringList availablePortNames() {
    QStringList names;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : ports)
        names << port.portName();
    return names;
}

PortSettings PortSettings::defaults() {
    PortSettings settings;
    const QStringList names = availablePortNames();
    if (!names.isEmpty())
        settings.portName = names.front();
    return settings;
}

bool PortSettings::operator==(const PortSettings& other) const {
    return portName == other.portName && baudRate == other.baudRate && dataBits == other.dataBits &&
           parity == other.parity && stopBits == other.stopBits && flowControl == other.flowControl &&
           bufferSize == other.bufferSize && stallTimeoutMs == other.stallTimeoutMs;
}

} // namespace bitloom
