#pragma once
// Where the system's account records put a user's home folder. Used only when
// $HOME is not an absolute path.
//
// There are two builds of this one function. The library's own asks the C
// library's account database, which follows every source the machine is set
// up for (the local files, LDAP, ...); the app and harkwellctl use it. The
// hook program is linked statically, and a static program cannot load the C
// library's account modules, so it links its own build instead, which reads
// the local password file alone (hook/LocalAccountHome.cpp); the library's
// build is then never linked into it.

#include <cstdint>
#include <string>

namespace harkwell {

// The home folder recorded for the user `uid`, as recorded; "" when there is
// no entry for `uid` or it cannot be read.
std::string accountHomeFolder(uint32_t uid);

}  // namespace harkwell
