#include "Unit2.h"

#include "PortConfigDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

#include <algorithm>
#include <tuple>

namespace bitloom {

namespace {

// A spin edit 0..255 whose value moves only by its arrows and keys (Up, Down: 1; Page Up,
// Page Down: 10), never by typed digits.
class ByteSpinEdit final : public QSpinBox {
public:
    ByteSpinEdit(QWidget* parent, const char* name)
        : QSpinBox(parent) {
        setObjectName(QLatin1String(name));
        setRange(0, 255);
        setValue(0);
        lineEdit()->setReadOnly(true);
        setGeometry(16, 24, 47, 21);
    }
};

// At most one character, and only one whose code fits in a byte.
QLineEdit* makeCharEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(1);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\x{0}-\\x{FF}]?")), edit));
    edit->setGeometry(69, 24, 54, 21);
    return edit;
}

// A check box as wide as its caption needs, kept inside the dialog: the designed 51 pixels cut
// "Enable" at a font larger than the designed one.
void fitCaption(QCheckBox* box) {
    const QWidget* dialog = box->parentWidget();
    const int width = std::max(box->width(), box->sizeHint().width());
    const int height = std::max(box->height(), box->sizeHint().height());
    int left = box->x();
    if (dialog && left + width > dialog->width())
        left = std::max(0, dialog->width() - width);
    box->setGeometry(left, box->y() - (height - box->height()) / 2, width, height);
}

} // namespace

std::optional<std::uint8_t> framingByte(bool enabled, int spinValue, const QString& character) {
    if (!enabled)
        return std::nullopt;
    if (!character.isEmpty() && character.front().unicode() <= 0xFF)
        return std::uint8_t(character.front().unicode());
    return std::uint8_t(std::clamp(spinValue, 0, 255));
}

TForm2::TForm2(QWidget* parent)
    : QDialog(parent)
    , portSettings_(PortSettings::defaults()) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Config"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kClientSize);

    // In tab order.
    RzGroupBox1 = new QGroupBox(QStringLiteral("Begin"), this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    RzGroupBox1->setGeometry(8, 39, 137, 57);
    RzSpinEdit1 = new ByteSpinEdit(RzGroupBox1, "RzSpinEdit1");
    RzEdit1 = makeCharEdit(RzGroupBox1, "RzEdit1");
    RzCheckBox1 = new QCheckBox(QStringLiteral("Enable"), this);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    RzCheckBox1->setGeometry(151, 60, 51, 15);
    fitCaption(RzCheckBox1);

    RzGroupBox2 = new QGroupBox(QStringLiteral("End"), this);
    RzGroupBox2->setObjectName(QStringLiteral("RzGroupBox2"));
    RzGroupBox2->setGeometry(8, 102, 137, 57);
    RzSpinEdit2 = new ByteSpinEdit(RzGroupBox2, "RzSpinEdit2");
    RzEdit2 = makeCharEdit(RzGroupBox2, "RzEdit2");
    RzCheckBox2 = new QCheckBox(QStringLiteral("Enable"), this);
    RzCheckBox2->setObjectName(QStringLiteral("RzCheckBox2"));
    RzCheckBox2->setGeometry(151, 123, 51, 15);
    fitCaption(RzCheckBox2);

    // The names a screen reader reads: the two "Enable" boxes and the fields say which byte.
    for (const auto& [prefix, spin, edit, box] :
         {std::tuple{QStringLiteral("Begin"), RzSpinEdit1, RzEdit1, RzCheckBox1},
          std::tuple{QStringLiteral("End"), RzSpinEdit2, RzEdit2, RzCheckBox2}}) {
        spin->setAccessibleName(prefix + QStringLiteral(" Byte"));
        edit->setAccessibleName(prefix + QStringLiteral(" Character"));
        box->setAccessibleName(QStringLiteral("Enable ") + prefix);
    }

    RzButton1 = new QPushButton(QStringLiteral("OK"), this);
    RzButton1->setObjectName(QStringLiteral("RzButton1"));
    RzButton1->setGeometry(70, 174, 75, 25);
    RzButton2 = new QPushButton(QStringLiteral("Port Config"), this);
    RzButton2->setObjectName(QStringLiteral("RzButton2"));
    RzButton2->setGeometry(8, 8, 75, 25);
    RzButton2->setAutoDefault(false);

    setTabOrder(RzSpinEdit1, RzEdit1);
    setTabOrder(RzEdit1, RzCheckBox1);
    setTabOrder(RzCheckBox1, RzSpinEdit2);
    setTabOrder(RzSpinEdit2, RzEdit2);
    setTabOrder(RzEdit2, RzCheckBox2);
    setTabOrder(RzCheckBox2, RzButton1);
    setTabOrder(RzButton1, RzButton2);

    // The handlers run nothing that can fail, so they need no error guard.
    connect(RzCheckBox1, &QCheckBox::clicked, this, &TForm2::RzCheckBox1Click);
    connect(RzCheckBox2, &QCheckBox::clicked, this, &TForm2::RzCheckBox2Click);
    connect(RzButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(RzButton2, &QPushButton::clicked, this, &TForm2::RzButton2Click);
    FormCreate();
}

void TForm2::FormCreate() {
    RzCheckBox1Click();
    RzCheckBox2Click();
}

void TForm2::RzCheckBox1Click() {
    RzGroupBox1->setEnabled(RzCheckBox1->isChecked());
}

void TForm2::RzCheckBox2Click() {
    RzGroupBox2->setEnabled(RzCheckBox2->isChecked());
}

void TForm2::RzButton2Click() {
    PortConfigDialog dialog(portSettings_, this);
    if (dialog.exec() == QDialog::Accepted)
        portSettings_ = dialog.settings();
}

std::optional<std::uint8_t> TForm2::beginByte() const {
    return framingByte(RzCheckBox1->isChecked(), RzSpinEdit1->value(), RzEdit1->text());
}

std::optional<std::uint8_t> TForm2::endByte() const {
    return framingByte(RzCheckBox2->isChecked(), RzSpinEdit2->value(), RzEdit2->text());
}

} // namespace bitloom
