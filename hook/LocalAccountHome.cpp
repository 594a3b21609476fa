// The hook program's build of the account lookup (see AccountHome.h): the
// program is linked statically, where the C library's account database would
// have to load its modules at run time, from whatever C library the machine
// has. The local password file is read directly instead. Because this file
// defines the function, the library's build is never linked in; should
// anything pull it in all the same, the link fails on the duplicate.

#include "core/capture/platform/AccountHome.h"
#include "core/capture/platform/PasswordFile.h"

namespace harkwell {

std::string accountHomeFolder(uint32_t uid) { return passwordFileHome("/etc/passwd", uid); }

}  // namespace harkwell
