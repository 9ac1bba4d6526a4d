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

    explicit BoundedBuilder(const JsonLimits &limits) : _limits(limits) {}

    bool null() { return value(Json(nullptr)); }
    bool boolean(bool v) { return value(Json(v)); }
    bool number_integer(number_integer_t v) { return value(Json(v)); }
    bool number_unsigned(number_unsigned_t v) { return value(Json(v)); }
    bool number_float(number_float_t v, const string_t &) { return value(Json(v)); }
    bool string(string_t &v) { return value(Json(std::move(v))); }
    bool binary(binary_t &) { return refuse(JsonRefusal::Malformed); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool key(string_t &k)
    {
        _stack.back().key = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &)
    {
        return refuse(JsonRefusal::Malformed);
    }

    Json take() { return std::move(_root); }
    JsonRefusal refusal() const { return _why; }

private:
    struct Frame
    {
        Json value;
        std::string key;
        std::unordered_map<std::string, std::size_t> index; // objects past kScanKeys keys
    };

    bool refuse(JsonRefusal why)
    {
        if (_why == JsonRefusal::None)
            _why = why;
        return false;
    }

    bool count()
    {
        ++_values;
        return _limits.maxValues == 0 || _values <= _limits.maxValues;
    }

    bool value(Json v)
    {
        if (!count())
            return refuse(JsonRefusal::TooManyValues);
        return put(std::move(v));
    }

    bool open(Json container)
    {
        if (!count())
            return refuse(JsonRefusal::TooManyValues);
        if (int(_stack.size()) >= _limits.maxDepth)
            return refuse(JsonRefusal::TooDeep);
        _stack.push_back(Frame{std::move(container), {}, {}});
        return true;
    }

    bool close()
    {
        Json done = std::move(_stack.back().value);
        _stack.pop_back();
        return put(std::move(done));
    }

    bool put(Json v)
    {
        if (_stack.empty()) {
            _root = std::move(v);
            return true;
        }
        Frame &f = _stack.back();
        if (f.value.is_array()) {
            f.value.get_ref<Json::array_t &>().push_back(std::move(v));
            return true;
        }
        // The key-order-keeping map is a vector of pairs underneath: index it as one.
        auto &map = f.value.get_ref<Json::object_t &>();
        auto *object = &map;
        auto entry = [&](std::size_t i) -> auto & { return *(map.begin() + std::ptrdiff_t(i)); };
        std::size_t at = object->size();
        if (object->size() <= kScanKeys) {
            for (std::size_t i = 0; i < object->size(); ++i)
                if (entry(i).first == f.key) {
                    at = i;
                    break;
                }
        } else {
            if (f.index.empty())
                for (std::size_t i = 0; i < object->size(); ++i)
                    f.index.emplace(entry(i).first, i);
            auto [it, added] = f.index.try_emplace(f.key, object->size());
            at = it->second;
        }
        if (at < object->size()) {
            entry(at).second = std::move(v); // a repeated key keeps its last value
            return true;
        }
        if (object->size() >= _limits.maxKeysPerObject)
            return refuse(JsonRefusal::TooManyKeys);
        object->emplace_back(std::move(f.key), std::move(v));
        return true;
    }

    const JsonLimits &_limits;
    std::vector<Frame> _stack;
    Json _root;
    std::size_t _values = 0;
    JsonRefusal _why = JsonRefusal::None;
};

} // namespace

JsonLimits JsonLimits::message()
{
    JsonLimits l;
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
    return "not valid JSON";
}

std::optional<Json> tryParseBoundedJson(std::string_view text, const JsonLimits &limits, JsonRefusal *why)
{
    if (why)
        *why = JsonRefusal::None;
    if (limits.maxBytes > 0 && text.size() > limits.maxBytes) {
        if (why)
            *why = JsonRefusal::TooLarge;
        return std::nullopt;
    }
    BoundedBuilder builder(limits);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const nlohmann::json::exception &) {
        ok = false;
    }
    if (!ok) {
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
        if (why == JsonRefusal::Malformed)
            throw DecodeError(QStringLiteral("JSON ບໍ່ຖືກຕ້ອງ"), detail);
        throw DecodeError(QStringLiteral("ຂໍ້ມູນ JSON ໃຫຍ່ ຫຼື ຊ້ອນກັນເກີນຂອບເຂດ"), detail);
    }
    return std::move(*v);
}

} // namespace base
