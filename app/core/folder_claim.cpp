#include "app/core/folder_claim.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>

bool Claim_Working_Folder()
{
    // Kept open until the process ends, which releases the lock.
    const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return true;
    return flock(folder, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}
