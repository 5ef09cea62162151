// The file layer: a new file put in place only when complete, with the permissions and owner of
// the file it replaces; links followed to the end of their chain; descriptors named by path;
// and no temporary file left behind by a failure, a drop or a signal.

#include "TableRow.h"
#include "base/Errors.h"
#include "base/OutputTarget.h"
#include "base/PosixFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace bitloom;

namespace {

std::string bytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QByteArray readAll(const std::string& path) {
    QFile f(QFile::decodeName(path.c_str()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const std::string& path, const QByteArray& content) {
    QFile f(QFile::decodeName(path.c_str()));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Every name in the folder, hidden ones too.
QStringList entries(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System);
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Sets the process's umask for the lifetime of the guard.
class Umask {
public:
    explicit Umask(mode_t mask)
        : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t old_;
};

} // namespace

class TestPosixFile : public QObject {
    Q_OBJECT

private slots:
    void commitReplacesTarget();
    void dropLeavesTargetAlone();
    void replacedFileKeepsMode_data();
    void replacedFileKeepsMode();
    void newFileTakesUmask();
    void replacedFileKeepsOwner();
    void longestNameWorks();
    void nameBytesPassThrough();
    void failedCommitLeavesNothing();
    void linkChains();
    void linkLoopIsAnError();
    void linkInSharedFolder_data();
    void linkInSharedFolder();
    void descriptorPaths_data();
    void descriptorPaths();
    void createNewNeverFollowsALink();
    void holdsClosedStandardStreams();
    void signalRemovesPendingFile_data();
    void signalRemovesPendingFile();
};

void TestPosixFile::commitReplacesTarget() {
    QTemporaryDir dir;
    const std::string target = bytes(dir.filePath(QStringLiteral("out.h")));
    writeFile(target, "old content, longer than the new");
    TemporaryFile temp(target);
    temp.file().write("new", 3);
    QCOMPARE(readAll(target), QByteArray("old content, longer than the new")); // not yet
    QCOMPARE(entries(dir).size(), 2);
    temp.commit();
    QCOMPARE(readAll(target), QByteArray("new"));
    QCOMPARE(entries(dir), QStringList{QStringLiteral("out.h")});
}

void TestPosixFile::dropLeavesTargetAlone() {
    QTemporaryDir dir;
    const std::string target = bytes(dir.filePath(QStringLiteral("out.h")));
    writeFile(target, "precious");
    {
        TemporaryFile temp(target);
        temp.file().write("half", 4);
    }
    QCOMPARE(readAll(target), QByteArray("precious"));
    QCOMPARE(entries(dir), QStringList{QStringLiteral("out.h")});
}

void TestPosixFile::replacedFileKeepsMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("mask");
    QTest::newRow("private 600") << 0600 << 022;
    QTest::newRow("group 640") << 0640 << 022;
    QTest::newRow("executable 755") << 0755 << 022;
    QTest::newRow("read-only 444") << 0444 << 022;
    // A umask that would give the new file other bits than the old one had.
    QTest::newRow("private 600, umask 277") << 0600 << 0277;
    QTest::newRow("group 640, umask 077") << 0640 << 077;
    QTest::newRow("read-only 444, umask 077") << 0444 << 077;
    QTest::newRow("shared 666, umask 002") << 0666 << 002;
    QTest::newRow("executable 750, umask 027") << 0750 << 027;
}

void TestPosixFile::replacedFileKeepsMode() {
    QFETCH(int, mode);
    QFETCH(int, mask);
    TABLE_ROW({
        QTemporaryDir dir;
        const std::string target = bytes(dir.filePath(QStringLiteral("out.h")));
        writeFile(target, "old");
        QCOMPARE(::chmod(target.c_str(), mode_t(mode)), 0);
        {
            const Umask rowMask{mode_t(mask)};
            TemporaryFile temp(target);
            temp.file().write("new", 3);
            temp.commit();
        }
        QCOMPARE(readAll(target), QByteArray("new"));
        QCOMPARE(int(modeOf(target)), mode);
    });
}

void TestPosixFile::newFileTakesUmask() {
    QTemporaryDir dir;
    const Umask mask(027);
    const std::string target = bytes(dir.filePath(QStringLiteral("new.h")));
    TemporaryFile temp(target);
    temp.commit();
    QCOMPARE(int(modeOf(target)), 0640);
}

void TestPosixFile::replacedFileKeepsOwner() {
    if (::geteuid() != 0)
        QSKIP("only root may give a file to another user");
    QTemporaryDir dir;
    const std::string target = bytes(dir.filePath(QStringLiteral("out.h")));
    writeFile(target, "old");
    QCOMPARE(::chown(target.c_str(), 65534, 65534), 0);
    QCOMPARE(::chmod(target.c_str(), 0604), 0);
    TemporaryFile temp(target);
    temp.commit();
    struct stat st {};
    QCOMPARE(::stat(target.c_str(), &st), 0);
    QCOMPARE(st.st_uid, uid_t(65534));
    QCOMPARE(st.st_gid, gid_t(65534));
    QCOMPARE(int(st.st_mode & 07777), 0604);
}

void TestPosixFile::longestNameWorks() {
    QTemporaryDir dir;
    const std::string target = bytes(dir.path()) + "/" + std::string(255, 'n');
    TemporaryFile temp(target);
    temp.file().write("x", 1);
    temp.commit();
    QCOMPARE(readAll(target), QByteArray("x"));
    QCOMPARE(entries(dir).size(), 1);
}

void TestPosixFile::nameBytesPassThrough() {
    QTemporaryDir dir;
    const std::string target = bytes(dir.path()) + "/out\xff\xfe.h"; // no valid UTF-8
    TemporaryFile temp(target);
    temp.commit();
    QVERIFY(fileStatus(target).has_value());
    QCOMPARE(::unlink(target.c_str()), 0); // Qt can't name it to clean up
    QCOMPARE(entries(dir), QStringList());
}

void TestPosixFile::failedCommitLeavesNothing() {
    QTemporaryDir dir;
    // The target is a folder holding a file: the rename onto it fails.
    const std::string target = bytes(dir.filePath(QStringLiteral("folder")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder/inside")));
    TemporaryFile temp(target);
    temp.file().write("x", 1);
    QVERIFY_THROWS_EXCEPTION(IoError, temp.commit());
    QCOMPARE(entries(dir), QStringList{QStringLiteral("folder")});
}

void TestPosixFile::linkChains() {
    QTemporaryDir dir;
    const QString base = dir.path();
    QVERIFY(QDir(base).mkpath(QStringLiteral("sub")));
    const std::string real = bytes(base + QStringLiteral("/sub/real.h"));
    writeFile(real, "real");
    // l2 -> l1 (absolute), l1 -> sub/real.h (relative to l1's folder), l3 -> l2 relative
    QCOMPARE(::symlink("sub/real.h", bytes(base + QStringLiteral("/l1")).c_str()), 0);
    QCOMPARE(
        ::symlink(bytes(base + QStringLiteral("/l1")).c_str(), bytes(base + QStringLiteral("/l2")).c_str()),
        0);
    QCOMPARE(::symlink("../l2", bytes(base + QStringLiteral("/sub/l3")).c_str()), 0);
    const std::string end = resolveLinks(bytes(base + QStringLiteral("/sub/l3")));
    QVERIFY(fileStatus(end)->sameFileAs(*fileStatus(real)));
    QCOMPARE(readAll(end), QByteArray("real"));
    // A link to nothing yet ends at the name it points to.
    QCOMPARE(::symlink("missing.h", bytes(base + QStringLiteral("/dangling")).c_str()), 0);
    QCOMPARE(resolveLinks(bytes(base + QStringLiteral("/dangling"))),
             bytes(base + QStringLiteral("/missing.h")));
    QCOMPARE(resolveLinks(real), real);
}

void TestPosixFile::linkLoopIsAnError() {
    QTemporaryDir dir;
    const std::string a = bytes(dir.filePath(QStringLiteral("a"))),
                      b = bytes(dir.filePath(QStringLiteral("b")));
    QCOMPARE(::symlink(b.c_str(), a.c_str()), 0);
    QCOMPARE(::symlink(a.c_str(), b.c_str()), 0);
    try {
        resolveLinks(a);
        QFAIL("a link loop was resolved");
    } catch (const IoError& e) {
        QCOMPARE(e.code(), ELOOP);
        QCOMPARE(e.path(), a);
    }
}

// In a folder anyone may write to with the sticky bit (/tmp), a link is followed only when the
// caller or the folder's owner owns it, as the kernel does (fs.protected_symlinks): a link that
// another user planted there must not redirect a write onto a file of the caller's.
// The rule holds for every link on the way, a folder link in the middle of the path as well.
void TestPosixFile::linkInSharedFolder_data() {
    QTest::addColumn<mode_t>("folderMode");
    QTest::addColumn<bool>("linkOfAnotherUser");
    QTest::addColumn<bool>("folderOfLinkOwner");
    QTest::addColumn<bool>("folderLinkOnTheWay"); // the link leads to the victim's folder
    QTest::addColumn<bool>("followed");
    QTest::newRow("shared sticky folder, another user's link")
        << mode_t(01777) << true << false << false << false;
    QTest::newRow("shared sticky folder, own link") << mode_t(01777) << false << false << false << true;
    QTest::newRow("shared sticky folder of the link's owner")
        << mode_t(01777) << true << true << false << true;
    QTest::newRow("sticky folder, not world-writable") << mode_t(01775) << true << false << false << true;
    QTest::newRow("world-writable folder without sticky bit")
        << mode_t(0777) << true << false << false << true;
    QTest::newRow("shared sticky folder, another user's folder link on the way")
        << mode_t(01777) << true << false << true << false;
    QTest::newRow("shared sticky folder, own folder link on the way")
        << mode_t(01777) << false << false << true << true;
    QTest::newRow("shared sticky folder of the link's owner, folder link on the way")
        << mode_t(01777) << true << true << true << true;
    QTest::newRow("world-writable folder without sticky bit, folder link on the way")
        << mode_t(0777) << true << false << true << true;
}

void TestPosixFile::linkInSharedFolder() {
    QFETCH(mode_t, folderMode);
    QFETCH(bool, linkOfAnotherUser);
    QFETCH(bool, folderOfLinkOwner);
    QFETCH(bool, folderLinkOnTheWay);
    QFETCH(bool, followed);
    if (linkOfAnotherUser && ::geteuid() != 0)
        QSKIP("giving a link to another user needs root");
    constexpr uid_t kOtherUser = 65534; // nobody
    QTemporaryDir dir;
    const std::string victim = bytes(dir.filePath(QStringLiteral("victim.h")));
    writeFile(victim, "precious");
    const std::string shared = bytes(dir.filePath(QStringLiteral("shared")));
    QCOMPARE(::mkdir(shared.c_str(), 0700), 0);
    QCOMPARE(::chmod(shared.c_str(), folderMode), 0);
    const std::string planted = shared + (folderLinkOnTheWay ? "/dir" : "/out.h");
    QCOMPARE(::symlink(folderLinkOnTheWay ? bytes(dir.path()).c_str() : victim.c_str(), planted.c_str()), 0);
    const std::string output = folderLinkOnTheWay ? planted + "/victim.h" : planted;
    if (linkOfAnotherUser)
        QCOMPARE(::lchown(planted.c_str(), kOtherUser, kOtherUser), 0);
    if (folderOfLinkOwner)
        QCOMPARE(::chown(shared.c_str(), kOtherUser, kOtherUser), 0);

    try {
        const OutputTarget target(output);
        target.write([](PosixFile& out) { out.write("new", 3); });
        QVERIFY2(followed, "a planted link was followed");
        QCOMPARE(readAll(victim), QByteArray("new"));
    } catch (const IoError& e) {
        QVERIFY2(!followed, e.what());
        QCOMPARE(e.code(), EACCES);
        QCOMPARE(e.path(), planted);
        QVERIFY2(QByteArray(e.what()).contains("another user"), e.what());
        QCOMPARE(readAll(victim), QByteArray("precious"));
    }
    QVERIFY(QFileInfo(QFile::decodeName(planted.c_str())).isSymLink());
}

void TestPosixFile::descriptorPaths_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("fd");
    QTest::newRow("/dev/stdout") << QStringLiteral("/dev/stdout") << 1;
    QTest::newRow("/dev/stderr") << QStringLiteral("/dev/stderr") << 2;
    QTest::newRow("/dev/fd/1") << QStringLiteral("/dev/fd/1") << 1;
    QTest::newRow("/proc/self/fd/7") << QStringLiteral("/proc/self/fd/7") << 7;
    QTest::newRow("a link to /dev/stdout") << QStringLiteral("@link") << 1;
    QTest::newRow("a file") << QStringLiteral("@file") << -1;
    QTest::newRow("/dev/null") << QStringLiteral("/dev/null") << -1;
    QTest::newRow("/dev/fd/x") << QStringLiteral("/dev/fd/x") << -1;
}

void TestPosixFile::descriptorPaths() {
    QFETCH(QString, path);
    QFETCH(int, fd);
    TABLE_ROW({
        QTemporaryDir dir;
        const std::string link = bytes(dir.filePath(QStringLiteral("link")));
        QCOMPARE(::symlink("/dev/stdout", link.c_str()), 0);
        path.replace(QLatin1Char('@'), dir.path() + QLatin1Char('/'));
        const std::optional<int> found = descriptorPath(bytes(path));
        QCOMPARE(found.value_or(-1), fd);
    });
}

void TestPosixFile::createNewNeverFollowsALink() {
    QTemporaryDir dir;
    const std::string victim = bytes(dir.filePath(QStringLiteral("victim")));
    const std::string code = bytes(dir.filePath(QStringLiteral("Code.tmp")));
    writeFile(victim, "keep");
    QCOMPARE(::symlink(victim.c_str(), code.c_str()), 0);
    PosixFile file = PosixFile::createNew(code);
    file.write("bytes", 5);
    file.close();
    QCOMPARE(readAll(victim), QByteArray("keep"));
    QCOMPARE(readAll(code), QByteArray("bytes"));
    QVERIFY(fileStatus(code)->isRegular());
}

// A standard descriptor the process was started without is held on /dev/null, so that no file
// opened later takes its number; the answer tells which it was.
void TestPosixFile::holdsClosedStandardStreams() {
    const int saved = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    ::close(STDIN_FILENO);
    const unsigned closed = holdClosedStandardStreams();
    struct stat held {
    }, null{};
    const bool onNull = ::fstat(STDIN_FILENO, &held) == 0 && ::stat("/dev/null", &null) == 0 &&
                        S_ISCHR(held.st_mode) && held.st_rdev == null.st_rdev;
    const unsigned again = holdClosedStandardStreams();
    if (saved >= 0) {
        ::dup2(saved, STDIN_FILENO);
        ::close(saved);
    }
    QCOMPARE(closed, 1u);
    QVERIFY(onNull);
    QCOMPARE(again, 0u);
}

void TestPosixFile::signalRemovesPendingFile_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// A child with a pending temporary file gets the signal: the file is gone, and the child ended
// by the signal, as it would have without the clean-up.
void TestPosixFile::signalRemovesPendingFile() {
    QFETCH(int, signal);
    TABLE_ROW({
        QTemporaryDir dir;
        const std::string target = bytes(dir.filePath(QStringLiteral("out.h")));
        writeFile(target, "old");
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(ready[0]);
            installTemporaryFileCleanup();
            TemporaryFile temp(target);
            temp.file().write("half", 4);
            (void)!::write(ready[1], "r", 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char c = 0;
        QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
        ::close(ready[0]);
        QCOMPARE(entries(dir).size(), 2);
        QCOMPARE(::kill(child, signal), 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), signal);
        QCOMPARE(entries(dir), QStringList{QStringLiteral("out.h")});
        QCOMPARE(readAll(target), QByteArray("old"));
    });
}

QTEST_GUILESS_MAIN(TestPosixFile)
#include "tst_posixfile.moc"
