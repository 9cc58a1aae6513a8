// A descriptor closed on a detached thread.

#include "background_close.h"

#include <thread>

#include <unistd.h>

namespace tolvik {

void closeInBackground(int fd) {
    if (fd < 0) return;
    std::thread([fd] { ::close(fd); }).detach();
}

void syncAndCloseInBackground(int fd) {
    if (fd < 0) return;
    std::thread([fd] {
        ::fsync(fd);
        ::close(fd);
    }).detach();
}

}  // namespace tolvik
