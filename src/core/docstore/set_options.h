#pragma once

// Options of DocumentReference::set. With merge, the fields the data does not name keep
// their stored values.

namespace core {

struct SetOptions
{
    bool merge = false;

    static SetOptions merged() { return SetOptions{true}; }
};

} // namespace core
