#pragma once
// The application object. Handlers never catch errors: whatever one throws ends that handler and
// arrives here, in notify(), which shows it in the error box and lets the program go on.

#include <QApplication>

namespace bitloom {

// The error box's text: the error's own, with a full stop added when its last character comes
// after the full stop in character order (so "Disk full" ends in ".", "Done." and "(13)" stay).
QString errorBoxText(const QString& message);

class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the error box: caption "Bitloom", an error icon, one OK button.
    static void showError(const QString& message);
};

} // namespace bitloom
