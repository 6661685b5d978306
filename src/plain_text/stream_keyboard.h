#pragma once
// Keys from a file descriptor that is not a terminal: every byte is a key,
// the newline is Enter.

#include "console/keyboard.h"
#include "console/printer.h"

namespace spiraldo {

// The output of plain text mode, as the keys see it.
class KeyWatcher {
public:
    virtual ~KeyWatcher() = default;
    // The keys read so far are used up: the program is about to wait for more.
    virtual void before_wait() {}
    // Enter is handed out; the screen's cursor still stands where it was typed.
    virtual void enter_read() {}
    // Nobody sees the screen any more: the keys end here.
    virtual bool gone() const { return false; }
};

class StreamKeyboard : public Keyboard, public WaitWatch {
public:
    explicit StreamKeyboard(int fd, KeyWatcher* watcher = nullptr) : fd_(fd), watcher_(watcher) {}
    Key read_key() override;
    // While the printer waits: a signal taken over does what it does at a
    // question (SIGINT the break key, SIGTERM and SIGHUP the end of the
    // input). The bytes of the input are left for the questions.
    void look_meanwhile() override;

    // SIGINT then reads as the break key, SIGTERM and SIGHUP as the end of
    // the input, so that the program still ends in order with status 0.
    // A write that such a signal interrupts goes on where it was; a second
    // signal, while the program has not got to its end, ends it at once as
    // that signal does (status 128 + its number), as on a terminal.
    // Every other signal whose default is to end the process, and one of
    // those when it ends the program at once, first kills the print command
    // under way, then takes its default course.
    static void take_over_signals();

private:
    bool fill();
    Key handed_out(Key key);

    int fd_;
    KeyWatcher* watcher_;
    ByteKeyDecoder decoder_;
    unsigned char buffer_[4096];
    long size_ = 0;
    long next_ = 0;
    bool ended_ = false;
};

}  // namespace spiraldo
