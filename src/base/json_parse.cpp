/*
 * Feeds the text to nlohmann's SAX parser, which calls a builder for each piece it reads. Plain
 * values go through value(), containers through open() and close(), and both finish in put(),
 * which stores a completed value in the innermost open container or, with none open, as the root.
 * A handler that returns false ends the parse at once, and the builder keeps the reason.
 * tryParseBoundedJson turns the outcome into an optional and a reason; parseBoundedJson turns that
 * into an exception.
 */
#include "base/json_parse.h"

#include <nlohmann/json.hpp>

#include <string>
#include <unordered_map>
#include <vector>

namespace base {

namespace {

// Objects up to this many keys look repeated keys up by scanning; larger ones keep an index.
constexpr std::size_t kScanKeys = 16;

class BoundedBuilder
{
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // The limits are held by reference, so they must outlive the builder.
    BoundedBuilder(const JsonLimits &limits, std::size_t topRoom)
        : _limits(limits)
        , _topRoom(topRoom)
    {}

    bool null() { return value(Json(nullptr)); }
    bool boolean(bool v) { return value(Json(v)); }
    bool number_integer(number_integer_t v) { return value(Json(v)); }
    bool number_unsigned(number_unsigned_t v) { return value(Json(v)); }
    bool number_float(number_float_t v, const string_t &) { return value(Json(v)); }
    // The parser lets a handler move from the string it passes, so long texts are not copied here
    // or in key().
    bool string(string_t &v) { return value(Json(std::move(v))); }
    bool binary(binary_t &) { return refuse(JsonRefusal::Malformed); }

    bool start_object(std::size_t) { return open(true); }
    bool key(string_t &k)
    {
        // The key waits in its own object's frame while a nested value is read, because deeper
        // keys go to deeper frames.
        _frames[_depth - 1].key = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &)
    {
        return refuse(JsonRefusal::Malformed);
    }

    // Moves the root out, so it is meant for one call after a successful parse.
    Json take() { return std::move(_root); }
    JsonRefusal refusal() const { return _why; }

private:
    // One open container. An object's members are gathered here and moved into the object
    // when it closes, in one allocation of its final size: the key-order-keeping map is a
    // vector of pairs with constant keys, which it copies whole, values and all, each time
    // it grows. Frames are kept for the next container at their depth, storage and all.
    struct Frame
    {
        bool object = false;
        Json array; // an array's values
        std::vector<std::pair<std::string, Json>> members; // an object's, in the order first read
        std::string key;
        std::unordered_map<std::string, std::size_t> index; // objects past kScanKeys keys
    };

    bool refuse(JsonRefusal why)
    {
        // The first reason wins; a later refusal cannot replace it.
        if (_why == JsonRefusal::None)
            _why = why;
        return false;
    }

    bool count()
    {
        // Containers count as well as plain values, keys do not: [1,2] makes three values.
        ++_values;
        return _limits.maxValues == 0 || _values <= _limits.maxValues;
    }

    bool value(Json v)
    {
        if (!count())
            return refuse(JsonRefusal::TooManyValues);
        return put(std::move(v));
    }

    bool open(bool object)
    {
        if (!count())
            return refuse(JsonRefusal::TooManyValues);
        // _depth is the number of containers already open, so with maxDepth 2 the text [[1]]
        // passes and a third opening bracket is refused.
        if (int(_depth) >= _limits.maxDepth)
            return refuse(JsonRefusal::TooDeep);
        // Growing the vector may move the frames, so the reference is taken only afterwards.
        if (_depth == _frames.size())
            _frames.emplace_back();
        Frame &f = _frames[_depth++];
        f.object = object;
        if (!object)
            f.array = Json::array();
        return true;
    }

    bool close()
    {
        // The frame is popped first, so put() below sees the parent as the innermost container.
        Frame &f = _frames[--_depth];
        if (!f.object)
            return put(std::move(f.array));
        Json done = Json::object();
        auto &map = done.get_ref<Json::object_t &>();
        // _depth is already lowered, so zero here means the outermost object, the one that gets
        // the extra room.
        map.reserve(f.members.size() + (_depth == 0 ? _topRoom : 0));
        // Appending directly skips the map's own search for an equal key; put() has already made
        // the keys unique.
        for (auto &[key, v] : f.members)
            map.emplace_back(std::move(key), std::move(v));
        // Emptied for the next object at this depth, which would otherwise start with these keys.
        f.members.clear();
        f.index.clear();
        return put(std::move(done));
    }

    bool put(Json v)
    {
        if (_depth == 0) {
            _root = std::move(v);
            return true;
        }
        Frame &f = _frames[_depth - 1];
        if (!f.object) {
            f.array.get_ref<Json::array_t &>().push_back(std::move(v));
            return true;
        }
        auto &members = f.members;
        std::size_t at = members.size();
        // The 17th key is still found by scanning. When the next one arrives there are 17 members,
        // and the index is built from them.
        if (members.size() <= kScanKeys) {
            for (std::size_t i = 0; i < members.size(); ++i)
                if (members[i].first == f.key) {
                    at = i;
                    break;
                }
        } else {
            if (f.index.empty())
                for (std::size_t i = 0; i < members.size(); ++i)
                    f.index.emplace(members[i].first, i);
            // Copies the key into the index, so f.key can still be moved into the members below.
            // For a new key the position is members.size(), the slot it is about to take.
            auto [it, added] = f.index.try_emplace(f.key, members.size());
            at = it->second;
        }
        if (at < members.size()) {
            members[at].second = std::move(v); // a repeated key keeps its last value
            return true;
        }
        // Checked after the lookup, so a full object still accepts a repeated key, which adds no
        // member.
        if (members.size() >= _limits.maxKeysPerObject)
            return refuse(JsonRefusal::TooManyKeys);
        members.emplace_back(std::move(f.key), std::move(v));
        return true;
    }

    const JsonLimits &_limits;
    const std::size_t _topRoom;
    std::vector<Frame> _frames;
    std::size_t _depth = 0;
    Json _root;
    std::size_t _values = 0;
    JsonRefusal _why = JsonRefusal::None;
};

} // namespace

JsonLimits JsonLimits::message()
{
    JsonLimits l;
    // maxBytes is not set here and stays 0, so these limits do not bound the length of the text.
    l.maxDepth = 64;
    l.maxKeysPerObject = 1000;
    l.maxValues = 500000;
    return l;
}

const char *jsonRefusalText(JsonRefusal why)
{
    switch (why) {
    case JsonRefusal::None:
        return "no error";
    case JsonRefusal::Malformed:
        return "not valid JSON";
    case JsonRefusal::TooDeep:
        return "nested too deeply";
    case JsonRefusal::TooManyKeys:
        return "an object has too many keys";
    case JsonRefusal::TooManyValues:
        return "too many values";
    case JsonRefusal::TooLarge:
        return "too large";
    }
    // Reached only by a value outside the enumeration, since each named one returns above.
    return "not valid JSON";
}

std::optional<Json> tryParseBoundedJson(
        std::string_view text, const JsonLimits &limits, JsonRefusal *why, std::size_t topRoom)
{
    // Cleared first, so a caller reusing the variable does not read an earlier call's reason after
    // a success.
    if (why)
        *why = JsonRefusal::None;
    // A text of exactly maxBytes passes.
    if (limits.maxBytes > 0 && text.size() > limits.maxBytes) {
        if (why)
            *why = JsonRefusal::TooLarge;
        return std::nullopt;
    }
    BoundedBuilder builder(limits, topRoom);
    bool ok = false;
    try {
        // Text left over after the first complete value also makes this false, even though the
        // builder then already holds a root.
        ok = Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const nlohmann::json::exception &) {
        ok = false;
    }
    if (!ok) {
        // An exception can end the parse before the builder has recorded a reason; that counts as
        // malformed.
        if (why)
            *why = builder.refusal() == JsonRefusal::None ? JsonRefusal::Malformed : builder.refusal();
        return std::nullopt;
    }
    return builder.take();
}

Json parseBoundedJson(std::string_view text, const JsonLimits &limits)
{
    JsonRefusal why = JsonRefusal::None;
    auto v = tryParseBoundedJson(text, limits, &why);
    if (!v) {
        const QString detail = QString::fromUtf8(jsonRefusalText(why));
        // Broken limits of every kind share the second message; the English detail tells them
        // apart.
        if (why == JsonRefusal::Malformed)
            throw DecodeError(QStringLiteral("JSON ບໍ່ຖືກຕ້ອງ"), detail);
        throw DecodeError(QStringLiteral("ຂໍ້ມູນ JSON ໃຫຍ່ ຫຼື ຊ້ອນກັນເກີນຂອບເຂດ"), detail);
    }
    return std::move(*v);
}

} // namespace base
