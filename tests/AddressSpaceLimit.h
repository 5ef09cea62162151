#pragma once
// A guard that holds the process's address space near what it maps now, for tests of code that
// must not allocate in proportion to what a file claims: past the limit an allocation throws
// std::bad_alloc instead of taking the machine's memory.

#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

// Lowers the soft address-space limit to the pages mapped now plus headroom bytes for the
// lifetime of the guard, and restores it afterwards. Under AddressSanitizer, whose shadow memory
// can't live within such a limit (it ends the process where the program would get bad_alloc),
// the guard does nothing and active() says so.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(rlim_t headroom) {
#if !defined(__SANITIZE_ADDRESS__)
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly) || getrlimit(RLIMIT_AS, &old_) != 0)
            return;
        const long pages = statm.readAll().split(' ').value(0).toLong();
        rlimit tight = old_;
        tight.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + headroom;
        active_ = pages > 0 && setrlimit(RLIMIT_AS, &tight) == 0;
#else
        (void)headroom;
#endif
    }
    ~AddressSpaceLimit() {
        if (active_)
            setrlimit(RLIMIT_AS, &old_);
    }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    bool active() const {
        return active_;
    }

private:
    rlimit old_{};
    bool active_ = false;
};

} // namespace testsupport
