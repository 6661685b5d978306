#include "plain_text/stream_keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "process/events.h"
#include "process/signal_policy.h"
#include "process/signals_blocked.h"
#include "process/terminal_modes.h"
#include "state/run_error.h"

namespace spiraldo {

StreamKeyboard::StreamKeyboard(int fd, KeyWatcher* watcher, bool typed_at_terminal)
    : fd_(fd), watcher_(watcher), typed_at_terminal_(typed_at_terminal) {}

bool StreamKeyboard::signalled(Key& key) {
    if (take_event(event::brk)) {
        key = Key::of(Key::Kind::brk);
        return true;
    }
    if ((pending_events() & event::end) != 0) {
        ended_ = true;
        key = Key::of(Key::Kind::end_of_input);
        return true;
    }
    return false;
}

void StreamKeyboard::look_meanwhile() {
    Key key;
    if (signalled(key)) {
        if (key.kind == Key::Kind::brk) throw BreakKeyPressed{};
        throw InputEnded{};
    }
    if (typed_at_terminal_ && !ended_) read_meanwhile();
}

void StreamKeyboard::read_meanwhile() {
    struct pollfd input = {fd_, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0) return;
    if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        ended_ = true;
        throw InputEnded{};
    }
    // The keys not yet handed out go to the front, the new ones after them.
    size_ -= next_;
    std::memmove(buffer_, buffer_ + next_, static_cast<std::size_t>(size_));
    next_ = 0;
    unsigned char beyond[256];
    const bool full = size_ == static_cast<long>(sizeof buffer_);
    unsigned char* into = full ? beyond : buffer_ + size_;
    const std::size_t room = full ? sizeof beyond : sizeof buffer_ - static_cast<std::size_t>(size_);
    const ssize_t got = retry_interrupted([&] { return ::read(fd_, into, room); });
    if (got == 0) {
        ended_ = true;
        throw InputEnded{};
    }
    if (got < 0) return;  // read by someone else meanwhile
    // More than a question can take: only the break key counts of them.
    if (!full) size_ += got;
    for (ssize_t i = 0; i < got; ++i) {
        if (key_of_character(into[i]).kind != Key::Kind::brk) continue;
        // The break discards what was typed ahead.
        size_ = next_ = 0;
        throw BreakKeyPressed{};
    }
}

bool StreamKeyboard::fill() {
    if (ended_) return false;
    if (watcher_ != nullptr) {
        watcher_->before_wait();
        // What it wrote before the wait could not be written: nobody waits for keys.
        if (watcher_->gone()) {
            ended_ = true;
            return false;
        }
    }
    for (;;) {
        struct pollfd input = {fd_, POLLIN, 0};
        // A failed wait lets the read tell what is wrong.
        if (wait_for_events(&input, 1, -1, event::end | event::brk) == Woken::event) return false;
        const ssize_t got = retry_interrupted([&] { return ::read(fd_, buffer_, sizeof buffer_); });
        if (got > 0) {
            size_ = got;
            next_ = 0;
            return true;
        }
        // A terminal in quiet mode may have been read by someone else meanwhile.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        ended_ = true;
        return false;
    }
}

Key StreamKeyboard::handed_out(Key key) {
    if (key.kind == Key::Kind::enter && watcher_ != nullptr) watcher_->enter_read();
    return key;
}

Key StreamKeyboard::read_key() {
    Key key;
    if (signalled(key)) return key;
    if (watcher_ != nullptr && watcher_->gone()) {
        ended_ = true;
        return Key::of(Key::Kind::end_of_input);
    }
    if (decoder_.take_pending(key)) return handed_out(key);
    for (;;) {
        if (next_ == size_) {
            // Typed at a terminal, Enter is Enter as it comes: nothing follows
            // it to wait for.
            if (typed_at_terminal_ && decoder_.finish(key)) return handed_out(key);
            if (!fill()) {
                if (signalled(key)) return key;
                if (decoder_.finish(key)) return handed_out(key);
                return Key::of(Key::Kind::end_of_input);
            }
        }
        const unsigned char byte = buffer_[next_++];
        if (typed_at_terminal_) {
            const bool suspend = static_cast<int>(byte) == found_control_character(VSUSP) && program_can_suspend();
            const bool end_of_file = static_cast<int>(byte) == found_control_character(VEOF);
            // An Enter held before it comes first.
            if ((suspend || end_of_file) && decoder_.finish(key)) {
                --next_;
                return handed_out(key);
            }
            if (suspend) {
                // As the terminal throws away what was typed after a signal
                // from the keyboard.
                next_ = size_;
                suspend_job();
                continue;
            }
            if (end_of_file) return Key::of(Key::Kind::end_of_file);
        }
        if (decoder_.feed(byte, key)) return handed_out(key);
    }
}

}  // namespace spiraldo
