#include "PortConfigDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QSerialPortInfo>

#include <limits>

namespace bitloom {

namespace {

QComboBox* makeBox(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// Selects the item whose data is value.
void selectData(QComboBox* box, int value) {
    box->setCurrentIndex(std::max(0, box->findData(value)));
}

} // namespace

PortConfigDialog::PortConfigDialog(const PortSettings& settings, QWidget* parent)
    : QDialog(parent)
    , base_(settings) {
    setObjectName(QStringLiteral("PortConfigDialog"));
    setWindowTitle(QStringLiteral("Port Config"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    portBox_ = makeBox(this, "PortBox");
    // Editable, so a device the system does not list (/dev/ttyS9, a link) can be typed in.
    portBox_->setEditable(true);
    portBox_->setInsertPolicy(QComboBox::NoInsert);
    portBox_->addItems(availablePortNames());
    if (!settings.portName.isEmpty() && portBox_->findText(settings.portName) < 0)
        portBox_->addItem(settings.portName);
    portBox_->setCurrentText(settings.portName);

    baudBox_ = makeBox(this, "BaudBox");
    baudBox_->setEditable(true);
    baudBox_->setInsertPolicy(QComboBox::NoInsert);
    baudBox_->lineEdit()->setValidator(new QIntValidator(1, std::numeric_limits<qint32>::max(), baudBox_));
    for (const qint32 rate : QSerialPortInfo::standardBaudRates())
        baudBox_->addItem(QString::number(rate));
    baudBox_->setCurrentText(QString::number(settings.baudRate));

    dataBitsBox_ = makeBox(this, "DataBitsBox");
    for (const int bits : {5, 6, 7, 8})
        dataBitsBox_->addItem(QString::number(bits), bits);
    selectData(dataBitsBox_, settings.dataBits);

    parityBox_ = makeBox(this, "ParityBox");
    parityBox_->addItem(QStringLiteral("None"), QSerialPort::NoParity);
    parityBox_->addItem(QStringLiteral("Even"), QSerialPort::EvenParity);
    parityBox_->addItem(QStringLiteral("Odd"), QSerialPort::OddParity);
    parityBox_->addItem(QStringLiteral("Mark"), QSerialPort::MarkParity);
    parityBox_->addItem(QStringLiteral("Space"), QSerialPort::SpaceParity);
    selectData(parityBox_, settings.parity);

    stopBitsBox_ = makeBox(this, "StopBitsBox");
    stopBitsBox_->addItem(QStringLiteral("1"), QSerialPort::OneStop);
    stopBitsBox_->addItem(QStringLiteral("1.5"), QSerialPort::OneAndHalfStop);
    stopBitsBox_->addItem(QStringLiteral("2"), QSerialPort::TwoStop);
    selectData(stopBitsBox_, settings.stopBits);

    flowControlBox_ = makeBox(this, "FlowControlBox");
    flowControlBox_->addItem(QStringLiteral("Hardware (RTS/CTS)"), QSerialPort::HardwareControl);
    flowControlBox_->addItem(QStringLiteral("Software (XON/XOFF)"), QSerialPort::SoftwareControl);
    flowControlBox_->addItem(QStringLiteral("None"), QSerialPort::NoFlowControl);
    selectData(flowControlBox_, settings.flowControl);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Port:"), portBox_);
    form->addRow(QStringLiteral("Baud rate:"), baudBox_);
    form->addRow(QStringLiteral("Data bits:"), dataBitsBox_);
    form->addRow(QStringLiteral("Parity:"), parityBox_);
    form->addRow(QStringLiteral("Stop bits:"), stopBitsBox_);
    form->addRow(QStringLiteral("Flow control:"), flowControlBox_);
    form->addRow(buttons);
    form->setSizeConstraint(QLayout::SetFixedSize);
}

PortSettings PortConfigDialog::settings() const {
    PortSettings s = base_;
    s.portName = portBox_->currentText().trimmed();
    bool ok = false;
    const qint32 baud = baudBox_->currentText().toInt(&ok);
    if (ok && baud > 0)
        s.baudRate = baud;
    s.dataBits = static_cast<QSerialPort::DataBits>(dataBitsBox_->currentData().toInt());
    s.parity = static_cast<QSerialPort::Parity>(parityBox_->currentData().toInt());
    s.stopBits = static_cast<QSerialPort::StopBits>(stopBitsBox_->currentData().toInt());
    s.flowControl = static_cast<QSerialPort::FlowControl>(flowControlBox_->currentData().toInt());
    return s;
}

} // namespace bitloom
