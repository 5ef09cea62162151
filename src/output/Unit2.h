#pragma once
// The Config dialog Form2 of the Send button: a Begin and an End byte, each sent around the code
// file when its "Enable" box is ticked, and "Port Config" for the port's own settings. Created
// once by the entry; its controls keep their values between showings during a run.

#include "output/serial/PortSettings.h"

#include <QDialog>

#include <cstdint>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace bitloom {

// A Begin or End byte: none when not enabled; else the character's code when the one-character
// edit holds one (the edit takes Latin-1 characters only, so the code is a byte), else the spin
// edit's value.
std::optional<std::uint8_t> framingByte(bool enabled, int spinValue, const QString& character);

class TForm2 : public QDialog {
    Q_OBJECT

public:
    static constexpr QSize kClientSize{213, 210};

    explicit TForm2(QWidget* parent = nullptr);

    std::optional<std::uint8_t> beginByte() const;
    std::optional<std::uint8_t> endByte() const;
    // The port's settings; "Port Config" changes them.
    const PortSettings& portSettings() const noexcept { return portSettings_; }
    void setPortSettings(const PortSettings& settings) { portSettings_ = settings; }

    // Handlers, each named after its control and event.
    void FormCreate();
    void RzCheckBox1Click(); // "Enable" beside "Begin"
    void RzCheckBox2Click(); // "Enable" beside "End"
    void RzButton2Click();   // "Port Config"

private:
    PortSettings portSettings_;
    QGroupBox* RzGroupBox1 = nullptr;
    QSpinBox* RzSpinEdit1 = nullptr;
    QLineEdit* RzEdit1 = nullptr;
    QCheckBox* RzCheckBox1 = nullptr;
    QGroupBox* RzGroupBox2 = nullptr;
    QSpinBox* RzSpinEdit2 = nullptr;
    QLineEdit* RzEdit2 = nullptr;
    QCheckBox* RzCheckBox2 = nullptr;
    QPushButton* RzButton1 = nullptr;
    QPushButton* RzButton2 = nullptr;
};

} // namespace bitloom
