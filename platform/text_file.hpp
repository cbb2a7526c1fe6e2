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

// Loads the file at path as lines (see split_lines), reached as its entry in directory,
// the directory that holds path (see entry_name), and holds a shared advisory lock
// (flock) on it while it is open. The content is read in pieces until a read delivers
// less than asked; a failed read ends the content, so a directory loads as no lines. A
// FIFO is read without waiting for a writer: it loads as what its writers have put in so
// far, so as no lines when it has none. The size is not looked at beforehand.
//
// In a directory that is not trusted (TDirectory::trusted) only a regular file or a
// directory is opened, and only the entry itself: a symbolic link, a FIFO, a device or a
// socket fails without being opened, so nothing of what it leads to is read.
//
// Fails with EFOpenError "Unable to open file "<path>"" when the file cannot be opened
// (or is not opened, as above), when another process holds an exclusive lock on it (the
// lock is not waited for), or as soon as its content passes max_load_size bytes.
TTextLines load_lines(const TDirectory& directory, const std::string& path);

// The same, through the directory that holds path, opened for this load alone.
TTextLines load_lines(const std::string& path);

// Saves lines as a text file: every line followed by LF, the last one too.
//
// The file at path is replaced as a whole or not at all: at every instant path names
// the earlier file (or nothing, when there was none) or the complete new one, never an
// empty or a partial one. The save works relative to directory, the directory that
// holds path (all of path before its last '/'; the working directory when there is
// none), so that only the file's own name must fit NAME_MAX and any path that can be
// opened can be replaced.
//
// The save opens the earlier file for writing, without creating or truncating it, and
// takes an exclusive advisory lock on it without waiting. It then removes the temporary
// files that killed saves of the same path left and nobody holds a lock on, writes the
// text to a new file in the same directory, syncs it to disk, renames it over the name
// and syncs the directory (where the process may read it), so that a finished save
// survives a power cut. The new file has no name until it is complete where the kernel
// and the file system allow it (O_TMPFILE); elsewhere it is made under a short
// temporary name from the start (platform::temporary_name: ".<name>.<0..15>.tmp"). It
// is made readable and writable by the process alone and only then given its final
// mode: when it replaces a file, that file's permission bits and, when the process may,
// its owner and group; else 0666 limited by the umask. So nobody whom the final mode
// excludes can ever open it. It is locked before it has any name, so that the lock
// stays on whatever path names until the save ends.
//
// Two saves at once: where the file exists, a save that meets the other's lock fails
// and the other completes; where it does not, both complete and the later rename
// stands. Either way path holds the complete text of one of them, and a reader never
// sees a partial text.
//
// Failures (each leaves the earlier file byte for byte as it was, or no file under the
// name when there was none, and no temporary file behind):
//   EFCreateError "Unable to create file "<path>"": the directory cannot be opened, path
//     exists but cannot be opened for writing (a symbolic link that leads nowhere
//     included) or is of a kind that is not written (below), another process holds a
//     lock on it, the new file cannot be made in the directory, or the rename fails;
//   EWriteError "Stream write error": the text is not stored whole under the policy
//     (a FIFO whose reader goes away included), or the sync of the new file fails. A
//     failed sync of the directory fails the same way, after the rename: the new text
//     is then in place but may not survive a power cut.
// A write past the process's file-size limit fails like any short write: the save
// ignores SIGXFSZ unless the program has installed a handler for it. SIGPIPE is ignored
// in the same way while the save lasts.
//
// What path leads to decides how it is written, and it is found and its kind checked
// before anything is opened for writing. In a trusted directory (TDirectory::trusted)
// the name is followed through any symbolic links: a regular file is replaced as above
// (a link at path is replaced, its target left as it was); a FIFO or a character device
// is written in place under the same lock, since it has no earlier content to keep; a
// FIFO without a reader fails at once instead of waiting for one, and once open, writes
// wait for a slow reader as they do on any pipe. In any other directory no link is
// followed and only a regular file is replaced. Anything else (a block device, a
// socket, a directory; elsewhere also a link, a FIFO or a character device) is never
// opened for writing and fails, and stays as it was.
void save_lines(const TTextLines& lines, const TDirectory& directory, const std::string& path,
                TWritePolicy policy);

// The same, through the directory that holds path, opened for this save alone.
void save_lines(const TTextLines& lines, const std::string& path, TWritePolicy policy);

// Whether path, reached as its entry in directory (the directory that holds it), names
// an existing entry of any kind. In a trusted directory a symbolic link counts when its
// target exists; elsewhere a symbolic link is not followed, and counts as itself. Read
// permission is not tested.
bool file_exists(const TDirectory& directory, const std::string& path);

// The same, through the directory that holds path, opened for this test alone.
bool file_exists(const std::string& path);

}  // namespace platform
