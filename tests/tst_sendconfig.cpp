// The Config dialog of Send: its layout, the enable rules, the Begin and End bytes, and the port
// settings dialog behind "Port Config".

#include "output/PortConfigDialog.h"
#include "output/SentBytesModel.h"
#include "output/Unit2.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace bitloom;

Q_DECLARE_METATYPE(std::optional<std::uint8_t>)

namespace {

template <class W> W* child(QWidget& parent, const char* name) {
    W* w = parent.findChild<W*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Runs `act` on the port settings dialog once it is shown modally.
void whenPortDialogOpens(std::function<void(PortConfigDialog&)> act) {
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<PortConfigDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            qFatal("the port settings dialog is not open");
        act(*dialog);
    });
}

// A character typed on a keyboard that has it.
void typeCharacter(QWidget* widget, const QString& character) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
    QApplication::sendEvent(widget, &press);
}

void pickData(QComboBox* box, int value) {
    box->setCurrentIndex(box->findData(value));
}

} // namespace

class TestSendConfig : public QObject {
    Q_OBJECT

private slots:
    // Every control the keyboard reaches has a name a screen reader reads, each its own.
    void accessibleNames() {
        TForm2 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QStringList names;
        for (QWidget* w : form.findChildren<QWidget*>()) {
            if (!w->isVisible() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
                continue;
            const QString name = QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(w->objectName()));
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.append(name);
        }
        QVERIFY(names.contains(QStringLiteral("Enable Begin")));
        QVERIFY(names.contains(QStringLiteral("End Byte")));
    }

    void layout() {
        TForm2 form;
        QCOMPARE(form.objectName(), QStringLiteral("Form2"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Config"));
        QCOMPARE(form.size(), QSize(213, 210));
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QCOMPARE(child<QGroupBox>(form, "RzGroupBox1")->title(), QStringLiteral("Begin"));
        QCOMPARE(child<QGroupBox>(form, "RzGroupBox2")->title(), QStringLiteral("End"));
        QCOMPARE(child<QGroupBox>(form, "RzGroupBox1")->geometry(), QRect(8, 39, 137, 57));
        QCOMPARE(child<QCheckBox>(form, "RzCheckBox1")->text(), QStringLiteral("Enable"));
        // Each "Enable" box beside its group, its caption whole and inside the dialog.
        for (const char* name : {"RzCheckBox1", "RzCheckBox2"}) {
            const QCheckBox* box = child<QCheckBox>(form, name);
            QVERIFY2(box->width() >= box->sizeHint().width(), name);
            QVERIFY2(box->height() >= box->sizeHint().height(), name);
            QVERIFY2(form.rect().contains(box->geometry()), name);
        }
        const QRect end = child<QCheckBox>(form, "RzCheckBox2")->geometry();
        QVERIFY(end.contains(QPoint(151 + 8, 123 + 7)));
        QVERIFY(end.left() >= child<QGroupBox>(form, "RzGroupBox2")->geometry().right());
        QCOMPARE(child<QPushButton>(form, "RzButton1")->text(), QStringLiteral("OK"));
        QCOMPARE(child<QPushButton>(form, "RzButton2")->text(), QStringLiteral("Port Config"));
        for (const char* name : {"RzSpinEdit1", "RzSpinEdit2"}) {
            const QSpinBox* spin = child<QSpinBox>(form, name);
            QCOMPARE(spin->minimum(), 0);
            QCOMPARE(spin->maximum(), 255);
            QCOMPARE(spin->value(), 0);
        }
        QCOMPARE(child<QLineEdit>(form, "RzEdit1")->maxLength(), 1);
        QVERIFY(child<QSpinBox>(form, "RzSpinEdit1")->parentWidget() ==
                child<QGroupBox>(form, "RzGroupBox1"));
        QVERIFY(child<QLineEdit>(form, "RzEdit2")->parentWidget() == child<QGroupBox>(form, "RzGroupBox2"));
        // Off at start: no Begin, no End, both groups disabled.
        QVERIFY(!child<QCheckBox>(form, "RzCheckBox1")->isChecked());
        QVERIFY(!child<QGroupBox>(form, "RzGroupBox1")->isEnabled());
        QVERIFY(!child<QGroupBox>(form, "RzGroupBox2")->isEnabled());
        QCOMPARE(form.beginByte(), std::nullopt);
        QCOMPARE(form.endByte(), std::nullopt);
        QCOMPARE(form.portSettings(), PortSettings::defaults());
    }

    // Each "Enable" box enables its own group and the two edits in it, and nothing else; the
    // values stay when it is unticked.
    void enableRules_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("spin");
        QTest::addColumn<QString>("edit");
        QTest::newRow("Begin") << "RzCheckBox1"
                               << "RzGroupBox1"
                               << "RzGroupBox2"
                               << "RzSpinEdit1"
                               << "RzEdit1";
        QTest::newRow("End") << "RzCheckBox2"
                             << "RzGroupBox2"
                             << "RzGroupBox1"
                             << "RzSpinEdit2"
                             << "RzEdit2";
    }
    void enableRules() {
        QFETCH(QString, box);
        QFETCH(QString, group);
        QFETCH(QString, other);
        QFETCH(QString, spin);
        QFETCH(QString, edit);
        TForm2 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* check = form.findChild<QCheckBox*>(box);
        auto* spinEdit = form.findChild<QSpinBox*>(spin);
        auto* charEdit = form.findChild<QLineEdit*>(edit);
        QVERIFY(!spinEdit->isEnabled());
        QVERIFY(!charEdit->isEnabled());

        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(check->isChecked());
        QVERIFY(form.findChild<QGroupBox*>(group)->isEnabled());
        QVERIFY(spinEdit->isEnabled());
        QVERIFY(charEdit->isEnabled());
        QVERIFY(!form.findChild<QGroupBox*>(other)->isEnabled());
        spinEdit->setValue(42);
        charEdit->setText(QStringLiteral("A"));

        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(!form.findChild<QGroupBox*>(group)->isEnabled());
        QVERIFY(!spinEdit->isEnabled());
        QCOMPARE(spinEdit->value(), 42);
        QCOMPARE(charEdit->text(), QStringLiteral("A"));
    }

    // The spin edits move by their keys only: typed digits don't reach them.
    void spinKeys() {
        TForm2 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(child<QCheckBox>(form, "RzCheckBox1"), Qt::LeftButton);
        QSpinBox* spin = child<QSpinBox>(form, "RzSpinEdit1");
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_Up);
        QCOMPARE(spin->value(), 1);
        QTest::keyClick(spin, Qt::Key_PageUp);
        QCOMPARE(spin->value(), 11);
        QTest::keyClick(spin, Qt::Key_Down);
        QCOMPARE(spin->value(), 10);
        QTest::keyClick(spin, Qt::Key_PageDown);
        QCOMPARE(spin->value(), 0);
        QTest::keyClick(spin, Qt::Key_Down);
        QCOMPARE(spin->value(), 0);
        QTest::keyClicks(spin, QStringLiteral("77"));
        QCOMPARE(spin->value(), 0);
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(spin, Qt::Key_PageUp);
        QCOMPARE(spin->value(), 255);
    }

    void framingBytes_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("spin");
        QTest::addColumn<QString>("character");
        QTest::addColumn<std::optional<std::uint8_t>>("expected");
        QTest::newRow("off") << false << 7 << "A" << std::optional<std::uint8_t>();
        QTest::newRow("spin value") << true << 7 << "" << std::optional<std::uint8_t>(7);
        QTest::newRow("spin 255") << true << 255 << "" << std::optional<std::uint8_t>(255);
        QTest::newRow("character wins") << true << 7 << "A" << std::optional<std::uint8_t>(65);
        QTest::newRow("digit character") << true << 0 << "0" << std::optional<std::uint8_t>(48);
        QTest::newRow("Latin-1 character")
            << true << 0 << QStringLiteral("\u00FF") << std::optional<std::uint8_t>(255);
        // The edit refuses these; were one there, the spin value would be used.
        QTest::newRow("beyond Latin-1")
            << true << 5 << QStringLiteral("\u20AC") << std::optional<std::uint8_t>(5);
    }
    void framingBytes() {
        QFETCH(bool, enabled);
        QFETCH(int, spin);
        QFETCH(QString, character);
        QFETCH(std::optional<std::uint8_t>, expected);
        QCOMPARE(framingByte(enabled, spin, character), expected);
    }

    // The dialog's own Begin and End: the spin value, or the character typed in.
    void beginAndEndFromControls() {
        TForm2 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(child<QCheckBox>(form, "RzCheckBox1"), Qt::LeftButton);
        QTest::mouseClick(child<QCheckBox>(form, "RzCheckBox2"), Qt::LeftButton);
        child<QSpinBox>(form, "RzSpinEdit1")->setValue(2);
        child<QSpinBox>(form, "RzSpinEdit2")->setValue(3);
        QCOMPARE(form.beginByte(), std::optional<std::uint8_t>(2));
        QCOMPARE(form.endByte(), std::optional<std::uint8_t>(3));

        QLineEdit* edit = child<QLineEdit>(form, "RzEdit2");
        typeCharacter(edit, QStringLiteral("\u20AC")); // refused: not a byte
        QCOMPARE(edit->text(), QString());
        typeCharacter(edit, QStringLiteral("\u00E9"));
        QCOMPARE(form.endByte(), std::optional<std::uint8_t>(0xE9));
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("Zq")); // one character at most
        QCOMPARE(edit->text(), QStringLiteral("Z"));
        QCOMPARE(form.endByte(), std::optional<std::uint8_t>('Z'));
        QCOMPARE(form.beginByte(), std::optional<std::uint8_t>(2));
    }

    // "OK" closes the dialog; what was set stays for the next showing.
    void okClosesAndValuesStay() {
        TForm2 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(child<QCheckBox>(form, "RzCheckBox1"), Qt::LeftButton);
        child<QSpinBox>(form, "RzSpinEdit1")->setValue(9);
        QTest::mouseClick(child<QPushButton>(form, "RzButton1"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(child<QCheckBox>(form, "RzCheckBox1")->isChecked());
        QVERIFY(child<QGroupBox>(form, "RzGroupBox1")->isEnabled());
        QCOMPARE(form.beginByte(), std::optional<std::uint8_t>(9));
    }

    // "Port Config" shows the current settings; confirmed ones become the port's, cancelled
    // ones change nothing.
    void portConfig_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void portConfig() {
        QFETCH(bool, confirm);
        TForm2 form;
        PortSettings start;
        start.portName = QStringLiteral("/dev/ttyBitloomTest"); // listed by no system
        start.baudRate = 9600;
        start.parity = QSerialPort::EvenParity;
        form.setPortSettings(start);

        PortSettings shown;
        whenPortDialogOpens([&](PortConfigDialog& dialog) {
            shown = dialog.settings();
            child<QComboBox>(dialog, "BaudBox")->setCurrentText(QStringLiteral("115200"));
            pickData(child<QComboBox>(dialog, "DataBitsBox"), QSerialPort::Data7);
            pickData(child<QComboBox>(dialog, "ParityBox"), QSerialPort::OddParity);
            pickData(child<QComboBox>(dialog, "StopBitsBox"), QSerialPort::TwoStop);
            pickData(child<QComboBox>(dialog, "FlowControlBox"), QSerialPort::NoFlowControl);
            child<QComboBox>(dialog, "PortBox")->setCurrentText(QStringLiteral("/tmp/other"));
            auto* buttons = dialog.findChild<QDialogButtonBox*>();
            QTest::mouseClick(buttons->button(confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(form, "RzButton2"), Qt::LeftButton);
        QCOMPARE(shown, start);

        PortSettings expected = start;
        if (confirm) {
            expected.portName = QStringLiteral("/tmp/other");
            expected.baudRate = 115200;
            expected.dataBits = QSerialPort::Data7;
            expected.parity = QSerialPort::OddParity;
            expected.stopBits = QSerialPort::TwoStop;
            expected.flowControl = QSerialPort::NoFlowControl;
        }
        QCOMPARE(form.portSettings(), expected);
    }

    // The list of bytes sent: a row per byte with its decimal text, batches appended in order.
    void sentBytesList() {
        SentBytesModel model;
        model.append(QByteArray("\x00\x07", 2));
        model.append(QByteArray("\xFF"));
        model.append(QByteArray());
        QCOMPARE(model.rowCount(), 3);
        QStringList rows;
        for (int i = 0; i < model.rowCount(); ++i)
            rows << model.data(model.index(i)).toString();
        QCOMPARE(rows, (QStringList{QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("255")}));
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_MAIN(TestSendConfig)
#include "tst_sendconfig.moc"
