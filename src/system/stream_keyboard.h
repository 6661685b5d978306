#pragma once
// Keys from a file descriptor that is not a terminal: every byte is a key,
// the newline is Enter.

#include "console/keyboard.h"

namespace spiraldo {

class StreamKeyboard : public Keyboard {
public:
    explicit StreamKeyboard(int fd) : fd_(fd) {}
    Key read_key() override;

    // SIGINT then reads as the break key, SIGTERM and SIGHUP as the end of
    // the input, so that the program still ends in order with status 0.
    static void take_over_signals();

private:
    bool fill();

    int fd_;
    ByteKeyDecoder decoder_;
    unsigned char buffer_[4096];
    long size_ = 0;
    long next_ = 0;
    bool ended_ = false;
};

}  // namespace spiraldo
