// Writing numbered pages to a temporary file and renaming it into place.

#include "format/page_file.h"

#include "format/constants.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mkmdb::format {

namespace {

// Reads errno, so it describes whichever system call last set it.
tolvik::Error systemError(const std::string& what, const std::string& path)
{
    return tolvik::Error{0, QString::fromStdString(what + " " + path + ": " + std::strerror(errno))};
}

}  // namespace

PageFile::PageFile(std::string destination) : destination_(std::move(destination)) {}

// fd_ is at least 0 only between a successful open() and commit(). commit() clears it first, so a
// file that has been renamed into place is never unlinked here.
PageFile::~PageFile()
{
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temporary_.c_str());
    }
}

tolvik::Result<void> PageFile::open()
{
    // mkstemp replaces the trailing X's in place and needs a writable, NUL-terminated buffer. For
    // "out.mdb" it creates "out.mdb.partial-" followed by six characters, in the same directory so
    // that the later rename stays within one file system.
    std::vector<char> name(destination_.begin(), destination_.end());
    const std::string suffix = ".partial-XXXXXX";
    name.insert(name.end(), suffix.begin(), suffix.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0)
        return systemError("cannot create a file beside", destination_);
    temporary_ = name.data();
    ::fchmod(fd_, 0644);
    return {};
}

tolvik::Result<void> PageFile::write(uint32_t page, const uint8_t* bytes)
{
    // Page n starts at byte n × 4096, so pages written out of order leave gaps that read back as
    // zeros until filled. pwrite leaves the descriptor's file offset untouched.
    const off_t at = off_t(page) * kPageSize;
    size_t done = 0;
    // pwrite may write fewer bytes than asked. The loop resumes at the remainder, and an EINTR
    // repeats the same call.
    while (done < kPageSize) {
        const ssize_t n = ::pwrite(fd_, bytes + done, kPageSize - done, at + off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return systemError("cannot write", temporary_);
        }
        done += size_t(n);
    }
    return {};
}

tolvik::Result<void> PageFile::commit()
{
    // close can report a write error that was deferred, so its result decides whether the rename
    // happens. fd_ is cleared on both paths so the destructor never closes it a second time.
    if (::close(fd_) != 0) {
        fd_ = -1;
        ::unlink(temporary_.c_str());
        return systemError("cannot write", temporary_);
    }
    fd_ = -1;
    // rename replaces an existing destination in a single step.
    if (std::rename(temporary_.c_str(), destination_.c_str()) != 0) {
        const auto error = systemError("cannot create", destination_);
        ::unlink(temporary_.c_str());
        return error;
    }
    return {};
}

}  // namespace mkmdb::format
