/*
 * Reads blocks of up to 4096 bytes and feeds them singly to the decoder until a key is complete.
 * The signal handler only records a number, which read_key turns into a key ahead of any buffered
 * input.
 */
#include "system/stream_keyboard.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace spiraldo {

namespace {

volatile std::sig_atomic_t signal_seen = 0;

void note_signal(int number) { signal_seen = number; }

void install(int number) {
    struct sigaction previous;
    // A signal that was already ignored, as under nohup, stays ignored.
    if (sigaction(number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a blocked read returns at once
    sigaction(number, &action, nullptr);
}

}  // namespace

void StreamKeyboard::take_over_signals() {
    for (int number : {SIGINT, SIGTERM, SIGHUP}) install(number);
}

bool StreamKeyboard::fill() {
    if (ended_) return false;
    for (;;) {
        // The signal is left set for read_key to consume, and ended_ stays false so that reading
        // can go on after SIGINT.
        if (signal_seen != 0) return false;
        const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
        if (got > 0) {
            size_ = got;
            next_ = 0;
            return true;
        }
        if (got < 0 && errno == EINTR) continue;
        ended_ = true;
        return false;
    }
}

Key StreamKeyboard::read_key() {
    Key key;
    if (const int number = signal_seen; number != 0) {
        signal_seen = 0;
        ended_ = number != SIGINT;
        return Key::of(number == SIGINT ? Key::Kind::brk : Key::Kind::end_of_input);
    }
    if (decoder_.take_pending(key)) return key;
    for (;;) {
        if (next_ == size_ && !fill()) {
            // Starting over lets the first test above consume the signal.
            if (signal_seen != 0) return read_key();
            if (decoder_.finish(key)) return key;
            return Key::of(Key::Kind::end_of_input);
        }
        if (decoder_.feed(buffer_[next_++], key)) return key;
    }
}

}  // namespace spiraldo
