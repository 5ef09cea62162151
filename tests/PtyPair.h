#pragma once
// A serial line for tests: two pseudo-terminals linked by socat. The code under test opens one
// end as its port; the other end is read here, as the board at the far end of a cable would.

#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

class PtyPair {
public:
    PtyPair() {
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        if (socat.isEmpty())
            return;
        socat_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        socat_.start(socat, {QStringLiteral("pty,raw,echo=0,link=") + portPath(),
                             QStringLiteral("pty,raw,echo=0,link=") + peerPath()});
        if (!socat_.waitForStarted(10000))
            return;
        if (!QTest::qWaitFor([&] { return QFileInfo::exists(portPath()) && QFileInfo::exists(peerPath()); },
                             10000))
            return;
        const QByteArray peer = QFile::encodeName(peerPath());
        peerFd_ = ::open(peer.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (peerFd_ < 0)
            return;
        notifier_ = std::make_unique<QSocketNotifier>(peerFd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readPeer(); });
    }

    ~PtyPair() {
        notifier_.reset();
        if (peerFd_ >= 0)
            ::close(peerFd_);
        killLine();
    }

    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ready() const { return peerFd_ >= 0; }
    // The end the code under test opens.
    QString portPath() const { return dir_.filePath(QStringLiteral("port")); }
    QString peerPath() const { return dir_.filePath(QStringLiteral("peer")); }

    // What arrived at the far end so far.
    const QByteArray& received() const { return received_; }
    // Waits until at least n bytes arrived (generous: a slow machine shares its cores).
    bool waitForBytes(qsizetype n, int timeoutMs = 60000) {
        return QTest::qWaitFor([&] { return received_.size() >= n; }, timeoutMs);
    }
    // Stops reading, so the line fills up and the sender can't go on.
    void stopReading() { notifier_->setEnabled(false); }
    // The cable pulled out: socat ends and both pseudo-terminals go away.
    void killLine() {
        if (socat_.state() != QProcess::NotRunning) {
            socat_.kill();
            socat_.waitForFinished(10000);
        }
    }

private:
    void readPeer() {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(peerFd_, buffer, sizeof buffer);
            if (n > 0) {
                received_.append(buffer, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                return;
            // The line went away.
            notifier_->setEnabled(false);
            return;
        }
    }

    QTemporaryDir dir_;
    QProcess socat_;
    int peerFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QByteArray received_;
};
