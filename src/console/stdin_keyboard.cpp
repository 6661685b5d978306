/*
 * Turns the bytes of a file descriptor into keys: read_key feeds them singly to a decoder, and
 * fill reloads the spent buffer.
 */
#include "console/stdin_keyboard.h"

#include <cerrno>
#include <unistd.h>

namespace spiraldo {

bool StreamKeyboard::fill() {
    if (ended_) return false;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
        if (got > 0) {
            size_ = got;
            next_ = 0;
            return true;
        }
        if (got < 0 && errno == EINTR) continue;
        // End of file and errors other than an interrupted read are final: later calls don't read
        // again.
        ended_ = true;
        return false;
    }
}

Key StreamKeyboard::read_key() {
    Key key;
    if (decoder_.take_pending(key)) return key;
    for (;;) {
        if (next_ == size_ && !fill()) {
            if (decoder_.finish(key)) return key;
            return Key::of(Key::Kind::end_of_input);
        }
        if (decoder_.feed(buffer_[next_++], key)) return key;
    }
}

}  // namespace spiraldo
