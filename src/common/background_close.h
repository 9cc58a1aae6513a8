#pragma once

// Closing a descriptor whose file is about to be freed, without waiting for the freeing.

namespace tolvik {

// Closes `fd` on a thread of its own. The last close of a file that has lost its name frees
// its blocks, which takes tens of milliseconds for a hundred megabytes: a replaced output
// file or a spent spool is let go this way so that the run ends at once. Nothing may use
// `fd` afterwards.
void closeInBackground(int fd);

// Writes the file's data through to the disk, then closes `fd`, on a thread of its own: for a
// file whose last bytes need not be on the disk before the caller goes on. A failure of either
// is not reported. Nothing may use `fd` afterwards.
void syncAndCloseInBackground(int fd);

}  // namespace tolvik
