#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.hpp"

// Text files as ordered lists of lines. A line is a byte string: every byte other than
// CR (13) and LF (10) passes through unchanged and nothing is read as a character.

namespace platform {

using TTextLines = std::vector<std::string>;

// How the save treats a write request that stores only part of what it was given.
enum class TWritePolicy {
  fail_on_partial,      // one request for the whole text; less stored is a failure
  retry_until_nothing,  // request the rest again until all is stored or one stores nothing
};

// Splits content into lines. A line ends at the first CR or LF; after it one CR is
// skipped if it comes next, then one LF if it comes next. So CR LF, LF and CR each end
// one line, LF CR ends a line and then an empty one, CR CR LF a line and then an empty
// one. Bytes after the last line end form a last line; a line end at the very end adds
// no empty line; empty content gives no lines.
TTextLines split_lines(std::string_view content);

// The longest content that a load reads, in bytes (1 MiB).
inline constexpr std::size_t max_load_size = 1024 * 1024;

// Loads file as lines (see split_lines) and holds a shared advisory lock (flock) on it
// while it is open. The content is read in pieces until a read delivers less than asked;
// a failed read ends the content, so a directory loads as no lines. A FIFO is read
// without waiting for a writer: it loads as what its writers have put in so far, so as
// no lines when it has none. The size is not looked at beforehand.
//
// The name is followed as TLinks::follow_on_safe_way walks it. Where the way to the file
// is not safe (TFoundFile::way_safe: a directory that is not trusted, or a link's way
// through a directory that another user may change), the file is published only when
// others could read it themselves: only a regular file or a directory whose permission
// bits let everybody read it (S_IROTH) is opened; a symbolic link, a FIFO, a device, a
// socket or any other file fails unopened, so nothing of it is read.
//
// Fails with EFOpenError "Unable to open file "<path>"" when the file cannot be found or
// opened (or is not opened, as above), when another process holds an exclusive lock on
// it (the lock is not waited for), or as soon as its content passes max_load_size bytes.
TTextLines load_lines(const TFileName& file);

// The longest that the save's writing of a FIFO or a device in place lasts, counted
// from its first write.
inline constexpr int max_write_in_place_seconds = 10;

// Saves lines as file: every line followed by LF, the last one too.
//
// The file is replaced as a whole or not at all: at every instant its name leads to the
// earlier file (or to nothing, when there was none) or to the complete new one, never an
// empty or a partial one. The save works relative to the open directory, so that only
// the file's own name must fit NAME_MAX and any path that can be opened can be replaced.
//
// What the name leads to decides how it is written; it is found (TLinks::
// follow_on_safe_way) and its kind checked before anything is opened for writing:
// - A regular file is replaced as below. A link at the name is replaced, its target
//   left as it was.
// - A FIFO or a character device reached by a safe way is written in place under the
//   same lock, since it has no earlier content to keep. A FIFO without a reader fails at
//   once instead of waiting for one; once open, writes follow a slow reader, but when
//   the whole text has not been taken max_write_in_place_seconds after the first write,
//   the save fails.
// - Anything else fails and stays as it was, never opened for writing: a block device,
//   a socket, a directory, a link that leads nowhere, and beyond an unsafe step also a
//   FIFO, a character device or a link that is not followed.
//
// The earlier file is locked with an exclusive advisory lock, taken without waiting,
// through an open of it that neither creates nor truncates it: for writing, or, where
// it cannot be opened for writing without the risk of meeting another file (without
// /proc: see TFoundFile::open), for reading, and then only where the process may write
// it. The save then removes the temporary files that killed saves of the same
// name left and nobody holds a lock on, writes the text to a new file in the same
// directory, syncs it to disk, renames it over the name and syncs the directory (where
// the process may read it), so that a finished save survives a power cut. The new file
// has no name until it is complete where the kernel and the file system allow it
// (O_TMPFILE, linked through /proc); elsewhere it is made under a short temporary name
// from the start (platform::temporary_name: ".<name>.<0..15>.tmp"). It is made readable
// and writable by the process alone and only then given its final mode: when it
// replaces a file, that file's permission bits and, when the process may, its owner and
// group; else 0666 limited by the umask. So nobody whom the final mode excludes can
// ever open it. It is locked before it has any name, so that the lock stays on whatever
// the name leads to until the save ends.
//
// Two saves at once: where the file exists, a save that meets the other's lock fails
// and the other completes; where it does not, both complete and the later rename
// stands. Either way the name holds the complete text of one of them, and a reader never
// sees a partial text.
//
// Failures (each leaves the earlier file byte for byte as it was, or no file under the
// name when there was none, and no temporary file behind):
//   EFCreateError "Unable to create file "<path>"": the directory cannot be opened, the
//     name is empty, what it leads to cannot be opened or is of a kind that is not
//     written (above), another process holds a lock on it, the new file cannot be made
//     in the directory, or the rename fails;
//   EWriteError "Stream write error": the text is not stored whole under the policy (a
//     FIFO whose reader goes away, or one that has not taken it all
//     max_write_in_place_seconds after the first write, included), or the sync of the
//     new file fails. A failed sync of the directory fails the same way, after the
//     rename: the new text is then in place but may not survive a power cut.
// A write past the process's file-size limit fails like any short write: the save
// ignores SIGXFSZ unless the program has installed a handler for it. SIGPIPE is ignored
// in the same way while the save lasts.
void save_lines(const TTextLines& lines, const TFileName& file, TWritePolicy policy);

// Whether file names an existing entry of any kind, its name followed as
// TLinks::follow_on_safe_way walks it: a link counts when its target exists, and a link
// that is not followed (beyond an unsafe step) counts as itself. Read permission is not
// tested.
bool file_exists(const TFileName& file);

}  // namespace platform
