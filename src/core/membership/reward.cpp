/*
 * Reads a wheel prize from its JSON map and writes it back under the same four keys.
 */
#include "core/membership/reward.h"

#include "core/common/field_reader.h"

namespace core {

Reward Reward::fromJson(const base::Json &map)
{
    const FieldReader r(map);
    if (!r.has("color"))
        FieldReader::fail("color", "integer", nullptr);
    // Only the low 32 bits are a colour: alpha 24-31, red 16-23, green 8-15, blue 0-7.
    const auto color = QRgb(quint64(r.integer("color")) & 0xffffffffu);
    return Reward(r.requiredText("id"), r.requiredText("name"), color, r.integer("weight", 1));
}

base::Json Reward::toJson() const
{
    base::Json out = base::Json::object();
    out["id"] = base::toStd(id);
    out["name"] = base::toStd(name);
    // Unsigned, so a colour that was stored as -689152 is written back as 4294278144, the same 32
    // bits 0xFFF57C00.
    out["color"] = quint32(color);
    out["weight"] = weight;
    return out;
}

} // namespace core
