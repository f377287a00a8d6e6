#pragma once
// Runs a test body where file modes apply, also when the tests run as root
// (as in CI): in a child process that has given up the capabilities that
// let root read and write past them.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace dg::testing {

// True when `body` ran without a failure. Without root it runs right here.
inline bool RunWithoutFileOverrides(const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return !::testing::Test::HasFailure();
    }
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) != 0) ::_exit(2);
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            const unsigned bit = 1u << cap;  // all three are below 32
            data[0].effective &= ~bit;
            data[0].permitted &= ~bit;
            data[0].inheritable &= ~bit;
        }
        if (::syscall(SYS_capset, &header, data) != 0) ::_exit(2);
        body();
        std::fflush(stdout);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace dg::testing
