#pragma once
// Writing a whole file so that a reader sees the old content or the new one,
// never a part, and a crash leaves one of the two on disk: the new text goes
// to a private temporary file in the same folder, is flushed, and only then
// takes the destination's place by a rename. Settings files, editor requests
// and backups are all written this way.
//
// Kept out of FileIO.cpp so that the hook, which links FileIO, does not carry
// it.

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "core/capture/FileIO.h"

namespace harkwell {

// Creates `path` exclusively and never through a symbolic link, mode 0600
// from its first byte whatever the umask; writes `bytes`, gives the file
// `mode` and flushes it to disk. Returns 0, or the errno of the step that
// failed; the file may then be left behind (with EEXIST the name was never
// ours, so the caller must not remove it).
int writeNewFile(const std::string& path, std::string_view bytes, mode_t mode) noexcept;

// Flushes a folder's entries, so that a crash cannot bring back a name that
// was renamed or leave out a new file. Best effort: by then the change has
// happened and cannot be undone.
void syncFolder(const std::string& folder) noexcept;

// Puts the flushed temporary copy in the destination's place. Returns 0 or
// the errno of the failed step; may throw.
using PlaceFile = std::function<int(const std::string& temporary, const std::string& destination)>;

// Replaces `destination` with `text`, given `mode`: a temporary file named
// ".<name>.harkwell-<uuid>.tmp" in the same folder (writeNewFile), put in
// place by `place` (a plain rename when empty), then the folder flushed. The
// temporary file never stays behind. Throws NotRegularFileError, before
// writing anything, when something other than a regular file is at the
// destination (a device node or a pipe is never replaced); FileSystemError
// "write" when the copy cannot be written and "rename" when it cannot be put
// in place (both naming the destination); whatever `place` throws passes
// through.
void writeFileAtomically(std::string_view text, const std::string& destination, mode_t mode,
                         const PlaceFile& place = {});

}  // namespace harkwell
