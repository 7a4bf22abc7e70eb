// Root writes into any folder and lists any: a test that wants the game held to a folder's modes,
// as a player's account is, first gives up that override in the process that runs the game.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace test_support {

// Drops every effective capability of this process (the override of file modes among them); true
// when the process is held to file modes from now on.
inline bool give_up_override() {
    if (::geteuid() != 0) return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    for (__user_cap_data_struct& d : data) d.effective = 0;
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace test_support
