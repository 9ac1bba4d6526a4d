#pragma once

// The result of a count: how many documents the query returns. Value type.

namespace core {

class AggregateQuerySnapshot
{
public:
    AggregateQuerySnapshot() = default;
    explicit AggregateQuerySnapshot(int count)
        : _count(count)
    { }
    int count() const { return _count; }

private:
    int _count = 0;
};

} // namespace core
