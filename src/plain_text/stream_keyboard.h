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
    // typed_at_terminal: the descriptor is a terminal in quiet mode, whose
    // keys come as they are typed. Its suspend character (stty's susp,
    // Ctrl+Z) then suspends the program where it can be suspended, and its
    // end-of-file character (eof, Ctrl+D) ends the input at an empty answer,
    // as the terminal's own line editing does; Enter acts as it is typed.
    explicit StreamKeyboard(int fd, KeyWatcher* watcher = nullptr, bool typed_at_terminal = false);
    // The signals read as the policy table has them for the mode
    // (process/signal_policy.cpp): the break key or the end of the input.
    Key read_key() override;
    // While the printer waits: a signal does what it does at a question.
    // Typed at a terminal, the waits watch it too: the bytes typed meanwhile
    // are read and kept, but the break key, and a hang-up ends the input.
    // The bytes of a file or a pipe are left for the questions.
    int keys_descriptor() const override { return typed_at_terminal_ ? fd_ : -1; }
    void look_meanwhile() override;

private:
    bool fill();
    Key handed_out(Key key);
    // The key the signals gave, if any.
    bool signalled(Key& key);
    // Typed at a terminal: reads the bytes waiting, without waiting for them;
    // the break key among them or a hang-up is thrown.
    void read_meanwhile();

    int fd_;
    KeyWatcher* watcher_;
    bool typed_at_terminal_;
    ByteKeyDecoder decoder_;
    unsigned char buffer_[4096];
    long size_ = 0;
    long next_ = 0;
    bool ended_ = false;
};

}  // namespace spiraldo
