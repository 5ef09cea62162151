#pragma once
// For tests of the window's error path: closes every message box that opens while it lives and
// keeps the caption, text and icon of the last one.

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>

class ErrorBoxWatch {
public:
    ErrorBoxWatch() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->accept();
        });
        timer_.start();
    }

    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;

private:
    QTimer timer_;
};
