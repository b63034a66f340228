// SPDX-License-Identifier: MIT
// Preloaded into the editor (LD_PRELOAD): the user has no entry in the account database, as a uid
// that a container runs under often has none, so nothing names the home folder but HOME.
#include <cerrno>

#include <pwd.h>

extern "C" {

struct passwd* getpwuid(uid_t)
{
    errno = 0;
    return nullptr;
}

int getpwuid_r(uid_t, struct passwd*, char*, size_t, struct passwd** result)
{
    *result = nullptr;
    return 0;
}

}  // extern "C"
