/*
 * Turns a request's body text into a JSON object within the request limits, then reads single
 * fields from it, checking type and size. requestObject() comes first; the field readers work on
 * its result and share bodyField(), so an explicit null counts as absent and yields the reader's
 * fallback. A value that is present but unfit throws the error fieldRefused() builds, naming the
 * key.
 */
#include "server/request_body.h"

#include "base/json_parse.h"
#include "server/api_error.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace server {

base::JsonLimits requestLimits()
{
    base::JsonLimits l = base::JsonLimits::message();
    l.maxDepth = kRequestMaxDepth;
    l.maxValues = kRequestMaxValues;
    l.maxKeysPerObject = kRequestMaxKeysPerObject;
    return l;
}

base::Json requestObject(const std::string &body)
{
    // A blank body counts as an empty object, so its fields all read as absent.
    if (body.find_first_not_of(" \t\r\n") == std::string::npos)
        return base::Json::object();
    base::JsonRefusal why = base::JsonRefusal::None;
    auto v = base::tryParseBoundedJson(body, requestLimits(), &why);
    if (!v || !v->is_object()) {
        // None covers text that parsed but is no object, such as [1].
        if (why == base::JsonRefusal::None || why == base::JsonRefusal::Malformed)
            throw ApiError::badRequest("Failed to load the submitted data due to invalid formatting.");
        throw ApiError::badRequest(std::string("Failed to load the submitted data: ") + base::jsonRefusalText(why)
                                   + ".");
    }
    return std::move(*v);
}

ApiError fieldRefused(const std::string &key)
{
    return ApiError::invalidField(key, "validation_invalid_value", "Invalid value.", "ຂໍ້ມູນບໍ່ຖືກຕ້ອງ: " + key);
}

// The pointer reaches into `body`, so it holds only while `body` lives unchanged.
const base::Json *bodyField(const base::Json &body, const char *key)
{
    if (!body.is_object())
        return nullptr;
    const auto it = body.find(key);
    return it == body.end() || it->is_null() ? nullptr : &*it;
}

std::string bodyText(const base::Json &body, const char *key, std::size_t maxBytes)
{
    const base::Json *v = bodyField(body, key);
    if (!v)
        return {};
    // The limit counts UTF-8 bytes, not characters: a Lao letter takes three.
    if (!v->is_string() || v->get_ref<const std::string &>().size() > maxBytes)
        throw fieldRefused(key);
    return v->get<std::string>();
}

base::Json bodyObject(const base::Json &body, const char *key)
{
    const base::Json *v = bodyField(body, key);
    if (!v)
        return base::Json::object();
    if (!v->is_object())
        throw fieldRefused(key);
    return *v;
}

base::Json bodyArray(const base::Json &body, const char *key, std::size_t maxItems)
{
    const base::Json *v = bodyField(body, key);
    if (!v)
        return base::Json::array();
    if (!v->is_array() || v->size() > maxItems)
        throw fieldRefused(key);
    return *v;
}

std::optional<qint64> bodyWhole(const base::Json &body, const char *key, qint64 lo, qint64 hi)
{
    const base::Json *v = bodyField(body, key);
    if (!v)
        return std::nullopt;
    qint64 n = 0;
    // Tested first because is_number_integer() is also true for unsigned values; comparing before
    // the cast keeps a huge value from turning negative.
    if (v->is_number_unsigned()) {
        if (v->get<quint64>() > quint64(kWholeLimit))
            throw fieldRefused(key);
        n = qint64(v->get<quint64>());
    } else if (v->is_number_integer()) {
        n = v->get<qint64>();
    } else if (v->is_number_float()) {
        const double d = v->get<double>();
        // 3.0 passes as 3, while 3.5 is refused. The range check must precede the cast, which is
        // undefined for a double outside qint64.
        if (!std::isfinite(d) || std::trunc(d) != d || std::abs(d) > double(kWholeLimit))
            throw fieldRefused(key);
        n = qint64(d);
    } else {
        throw fieldRefused(key);
    }
    if (n < lo || n > hi)
        throw fieldRefused(key);
    return n;
}

bool bodyFlag(const base::Json &body, const char *key, bool def)
{
    const base::Json *v = bodyField(body, key);
    if (!v)
        return def;
    // Strict: 1 or "true" is refused, not converted.
    if (!v->is_boolean())
        throw fieldRefused(key);
    return v->get<bool>();
}

} // namespace server
