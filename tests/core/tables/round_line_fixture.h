#pragma once

// A stored line of a table's round, as the counter writes it: one product, its quantity and
// line total, a note and what it is an add-on to.

#include "base/json.h"

#include <nlohmann/json.hpp>

#include <string>

namespace roundtest {

inline base::Json roundLine(const char *id, qint64 qty, double total, const char *addOnTo = "")
{
    using base::Json;
    return {{"product",
                    {{"id", id}, {"name", std::string("N-") + id}, {"priceM", 0.0},
                            {"category", "Food"}, {"image", ""}}},
            {"size", "Normal"}, {"ice", ""}, {"toppings", Json::array()}, {"quantity", qty},
            {"totalPrice", total}, {"note", "ໃຫ້ໄວ"}, {"addOnTo", addOnTo}};
}

} // namespace roundtest
