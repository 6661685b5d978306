#pragma once
// Keys from the page: the page queues what is typed (a character, or one of
// the named keys: Enter, Backspace, Delete, the arrows, Home, End, the break
// key), and the wait for the next one gives way to the browser's event loop.

#include "console/keyboard.h"

namespace spiraldo {

class WebKeyboard : public Keyboard {
public:
    Key read_key() override;
    // The keys typed while the program worked are in the page's queue.
    bool key_ready() override;
    void discard_typeahead() override;
};

// The key of a code from the page: a character code taken as the terminal
// takes a typed character, or page::named_key_base plus a Key::Kind.
Key key_of_page_code(int code);

}  // namespace spiraldo
