#pragma once

#include "base/json.h"
#include "base/json_parse.h"

#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <string>

namespace server {

class ApiError;

// Body limits of the routes, in bytes: sign-in, sign-up and password reset carry a few
// fields; a record carries a document (pictures inline); an audit batch a hundred entries.
inline constexpr std::size_t kAccountBodyLimit = 16 * 1024;
inline constexpr std::size_t kRecordBodyLimit = 4 * 1024 * 1024;
inline constexpr std::size_t kAuditBodyLimit = 1024 * 1024;

// What one request body may hold: nesting and values with a margin inside the limits a
// client reads one reply with (base::JsonLimits::message()), since a stored record comes back
// two levels deeper inside a list reply, beside other records of its page, with keys of the
// server's own.
inline constexpr int kRequestMaxDepth = 56;
inline constexpr std::size_t kRequestMaxValues = 250000;
// A record in a reply also carries the server's own keys (id, created, updated, ...).
inline constexpr std::size_t kRequestMaxKeysPerObject = 990;
base::JsonLimits requestLimits();

// A request's JSON object body; an empty body reads as {}. Read under requestLimits()
// (base/json_parse.h: nesting, keys per object, values), so nothing recursive ever sees a
// hostile body. Throws ApiError 400 for anything that is not such a JSON object.
base::Json requestObject(const std::string &body);

// Checked reads of a body's fields. A missing field, or null, reads as absent; one of another
// kind, or past its bounds, is refused with ApiError 400 naming the field
// (`data.<key>.code` "validation_invalid_value"), never read as something else: a const JSON
// object must never be indexed by a key it lacks, nor a value taken as a kind it is not.
// Texts are counted in bytes of UTF-8.
inline constexpr std::size_t kShortTextLimit = 200;   // names, codes, phones, branches
inline constexpr std::size_t kLongTextLimit = 2000;   // addresses, notes, reasons
// Whole numbers of a body: within what a double and every client's reader hold exactly.
inline constexpr qint64 kWholeLimit = 1LL << 53;

ApiError fieldRefused(const std::string &key);
// The field, or null when it is missing or null.
const base::Json *bodyField(const base::Json &body, const char *key);
// A text; empty when absent.
std::string bodyText(const base::Json &body, const char *key, std::size_t maxBytes = kShortTextLimit);
// A map; an empty one when absent.
base::Json bodyObject(const base::Json &body, const char *key);
// A list; an empty one when absent. At most `maxItems` entries.
base::Json bodyArray(const base::Json &body, const char *key, std::size_t maxItems);
// A whole number (an integer, or a real without a fraction) within [lo, hi]; none when absent.
std::optional<qint64> bodyWhole(const base::Json &body, const char *key, qint64 lo = -kWholeLimit,
                                qint64 hi = kWholeLimit);
// A true or false; `def` when absent.
bool bodyFlag(const base::Json &body, const char *key, bool def = false);

} // namespace server
