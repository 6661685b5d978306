// The keys of a standard input that is not a terminal, read from a real pipe.

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "dialogue/byte_keys.h"
#include "plain_text/stream_keyboard.h"

namespace spiraldo {
namespace {

using testing::ByteKeysCase;

// The bytes go into a pipe whose writing end is then closed; the keys are
// read until the end of the input, and once more after it. A keyboard that
// never reached the end stops after more keys than there are bytes.
std::string keys_through_a_pipe(const std::string& bytes) {
    int ends[2];
    if (::pipe(ends) != 0) return "(no pipe)";
    std::string names;
    if (::write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
        ::close(ends[1]);
        StreamKeyboard keyboard(ends[0]);
        for (std::size_t read = 0; read <= bytes.size() + 2; ++read) {
            const Key key = keyboard.read_key();
            testing::add_key_name(names, key);
            if (key.kind == Key::Kind::end_of_input) break;
        }
        testing::add_key_name(names, keyboard.read_key());
    } else {
        ::close(ends[1]);
    }
    ::close(ends[0]);
    return names;
}

std::string ended(const std::string& keys) { return keys + (keys.empty() ? "" : " ") + "End End"; }

class StreamKeys : public ::testing::TestWithParam<ByteKeysCase> {};

TEST_P(StreamKeys, AreTheKeysOfTheBytesThenTheEndForGood) {
    EXPECT_EQ(keys_through_a_pipe(std::string(GetParam().bytes)), ended(GetParam().keys));
}

INSTANTIATE_TEST_SUITE_P(Bytes, StreamKeys, ::testing::ValuesIn(testing::byte_keys_cases));

// The keyboard reads 4096 bytes at a time: a carriage return that ends one
// read is decided by the first byte of the next.
TEST(StreamKeys, ACarriageReturnAtTheEndOfOneReadWaitsForTheNext) {
    const std::string filler(4095, 'x');
    std::string filler_keys;
    for (char c : filler) testing::add_key_name(filler_keys, Key::character(c));
    EXPECT_EQ(keys_through_a_pipe(filler + "\r\n3\n"), ended(filler_keys + " Enter 3 Enter"));
    EXPECT_EQ(keys_through_a_pipe(filler + "\r3\n"), ended(filler_keys + " Enter 3 Enter"));
    EXPECT_EQ(keys_through_a_pipe(filler + "\r\r"), ended(filler_keys + " Enter Enter"));
}

}  // namespace
}  // namespace spiraldo
