#pragma once
// The port's own settings: which port, baud rate, data bits, parity, stop bits, flow control.
// Filled with the settings it is given; settings() reads back what the user chose.

#include "output/serial/PortSettings.h"

#include <QDialog>

class QComboBox;

namespace bitloom {

class PortConfigDialog : public QDialog {
    Q_OBJECT

public:
    // The port list is the system's at this moment, plus the given port when it is not among them
    // (a device path, or a port unplugged since it was chosen), so that OK keeps it.
    explicit PortConfigDialog(const PortSettings& settings, QWidget* parent = nullptr);

    // The chosen settings; those the dialog does not show (buffers, time-out) are kept as given.
    PortSettings settings() const;

private:
    PortSettings base_;
    QComboBox* portBox_ = nullptr;
    QComboBox* baudBox_ = nullptr;
    QComboBox* dataBitsBox_ = nullptr;
    QComboBox* parityBox_ = nullptr;
    QComboBox* stopBitsBox_ = nullptr;
    QComboBox* flowControlBox_ = nullptr;
};

} // namespace bitloom
