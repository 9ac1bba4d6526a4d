#pragma once

// A list filter sent by a client, e.g. `shop="s1" && (updated>"2025-…" || (updated="2025-…" && id>"x"))`.
// The text is parsed into a tree and the tree is evaluated against each candidate record in
// C++; a filter never becomes SQL text, so no filter can reach past what the store hands it.
// Grammar:
//   expr    := and ("||" and)*
//   and     := primary ("&&" primary)*
//   primary := "(" expr ")" | operand op operand
//   operand := field | 'text' | "text" | number | true | false | null
//   op      := = != > >= < <= ~
// Texts take backslash escapes (\" \' \\; any other escaped character stands for itself).
// A field is a name of letters, digits and "_", with "." to reach into a map value.
// Comparisons follow value_compare.h. Immutable and thread-safe once parsed. Bounds: 4096
// bytes of text, 64 levels of parentheses, 512 bytes per `~` pattern and 8 `~` terms.

#include "base/json.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class FilterError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Filter
{
public:
    struct Node;

    // The filter that matches every record.
    Filter();
    ~Filter();
    Filter(const Filter &);
    Filter &operator=(const Filter &);

    // Throws FilterError for malformed text; empty or blank text gives the match-all filter.
    static Filter parse(std::string_view text);

    bool matchesAll() const { return !_root; }
    // `record` is the record as the API shows it (id, created, updated and its fields).
    bool matches(const base::Json &record) const;

    // The greatest text b such that every record this filter matches has `field` >= b (text
    // order), when the filter implies one; lets the store start a cursor scan from the
    // index instead of from the first record. A hint only: matches() still decides.
    std::optional<std::string> lowerBound(std::string_view field) const;
    // The text t such that every record this filter matches holds `field` as exactly the
    // text t, when the filter's top-level conjunction compares `field` by "=" with a text
    // that no other kind of value equals (not empty, not a number, not true or false): lets
    // the store look the field up in an index instead of reading every record. A hint only.
    std::optional<std::string> equalText(std::string_view field) const;
    // True when every field the filter reads is one of `fields` (a name without "."), so a
    // record can be judged from those alone.
    bool readsOnly(const std::vector<std::string_view> &fields) const;

private:
    explicit Filter(std::shared_ptr<const Node> root);
    std::shared_ptr<const Node> _root;
};

} // namespace server
