#pragma once
// Another account's folder, for a test that checks a program never trusts
// one. As root, the test makes the folder and gives it to uid 65534. An
// account without root rights can give nothing away, so one of root's own
// folders stands for it: the test then only reads it, or makes a file in it
// where the folder lets every account do so (a shared sticky folder).

#include <QString>

#include <sys/stat.h>
#include <unistd.h>

namespace wdtest {

inline constexpr uid_t kOtherAccountUid = 65534;

// Whether this test may give a folder to another account.
inline bool MayGiveFoldersAway()
{
    return ::geteuid() == 0;
}

// A folder of root's whose permission bits are exactly mode, or empty when
// none of the usual ones here has them.
inline QString RootsFolderOfMode(mode_t mode)
{
    for (const char *path : {"/root", "/", "/tmp", "/var/tmp", "/dev/shm"}) {
        struct stat st {};
        if (::stat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == 0 && (st.st_mode & 07777) == mode)
            return QString::fromLatin1(path);
    }
    return {};
}

} // namespace wdtest
