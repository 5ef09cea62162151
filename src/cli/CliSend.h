#pragma once
// bitloom-cli --send: the binary output goes to a serial port instead of a file, as the window's
// Send would send the code file, so a build script can flash a board in one step.

#include "CliOutput.h"
#include "output/serial/PortSettings.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace bitloom {

class Animation;
struct GenerateSettings;

struct CliSendOptions {
    QString port; // --send PORT: a name the system lists or a device path; empty: no sending
    std::optional<qint32> baud;
    std::optional<QSerialPort::FlowControl> flowControl;
    std::optional<std::uint8_t> begin; // sent before the bytes
    std::optional<std::uint8_t> end;   // and after them

    // The port's settings: the window's defaults on the named port, with what was given here.
    PortSettings portSettings() const;
};

// Takes the value of a sending option. Returns false when name is none of them; throws
// UsageError for a bad value.
bool parseSendOption(const QString& name, const QString& value, CliSendOptions& options);
// The options that don't go together with sending, or that mean nothing without it; throws
// UsageError. langGiven: --lang was on the command line (sending always sends binary output).
void checkSendOptions(const CliSendOptions& options, bool langGiven, bool binary, bool outputGiven);

// Sends Begin, the bytes and End, and returns when they are out. Throws SerialError, naming the
// port and the system's reason, when the port can't be opened, goes away or stops taking bytes.
void sendToPort(const QByteArray& bytes, const CliSendOptions& options);

// The binary output of the frames, as Generate writes it into the code file, sent to the port.
// afterwards: whether the caller uses the frames after it (CliOutput.h).
void generateAndSend(Animation& frames, const GenerateSettings& settings, const QDateTime& when,
                     const CliSendOptions& options, MatrixAfterwards afterwards);

} // namespace bitloom
