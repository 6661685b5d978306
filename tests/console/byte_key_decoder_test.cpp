#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dialogue/byte_keys.h"
#include "console/keyboard.h"

namespace spiraldo {
namespace {

using testing::ByteKeysCase;

// The keys of a whole input, in the order a keyboard hands them out: a key
// completed by a byte, then the one that byte left pending, and at the end
// of the input whatever is still held.
std::string decoded(std::string_view bytes) {
    ByteKeyDecoder decoder;
    std::string names;
    Key key;
    for (char byte : bytes) {
        if (decoder.feed(static_cast<unsigned char>(byte), key)) testing::add_key_name(names, key);
        if (decoder.take_pending(key)) testing::add_key_name(names, key);
    }
    if (decoder.finish(key)) testing::add_key_name(names, key);
    // Nothing is left over once the input has ended.
    if (decoder.take_pending(key) || decoder.finish(key)) testing::add_key_name(names, key);
    return names;
}

class ByteKeyDecoding : public ::testing::TestWithParam<ByteKeysCase> {};

TEST_P(ByteKeyDecoding, GivesTheKeysOfTheBytes) { EXPECT_EQ(decoded(GetParam().bytes), GetParam().keys); }

INSTANTIATE_TEST_SUITE_P(Bytes, ByteKeyDecoding, ::testing::ValuesIn(testing::byte_keys_cases));

}  // namespace
}  // namespace spiraldo
