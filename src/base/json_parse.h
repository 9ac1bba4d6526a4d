#pragma once

// JSON from outside the program (server replies, request bodies, files) read with limits,
// so hostile text can neither overflow the stack nor cost time or memory out of proportion
// to its size:
//  - nesting deeper than `maxDepth` is refused before anything recursive sees it;
//  - an object with more than `maxKeysPerObject` keys is refused;
//  - more than `maxValues` values in all (0: any number) is refused;
//  - text longer than `maxBytes` (0: any length) is refused unread.
// The reader builds the value in one linear pass (a repeated key keeps its last value, as
// the plain parser does), where the plain parser's key-order-keeping objects search every
// key already read for each new one.

#include "base/json.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace base {

struct JsonLimits
{
    int maxDepth = 64;
    std::size_t maxKeysPerObject = 100000;
    std::size_t maxValues = 0;
    std::size_t maxBytes = 0;

    // What one message between the program and a server may hold: a request body, a reply.
    static JsonLimits message();
};

enum class JsonRefusal { None, Malformed, TooDeep, TooManyKeys, TooManyValues, TooLarge };

// nullopt when the text is not JSON or breaks a limit; `why` says which. A top-level object
// is made with room for `topRoom` more keys, so a caller that adds them copies nothing.
std::optional<Json> tryParseBoundedJson(std::string_view text, const JsonLimits &limits = {},
                                        JsonRefusal *why = nullptr, std::size_t topRoom = 0);
// Throws DecodeError with a message saying what was wrong.
Json parseBoundedJson(std::string_view text, const JsonLimits &limits = {});

// A plain English description of a refusal, for logs and error replies.
const char *jsonRefusalText(JsonRefusal why);

} // namespace base
