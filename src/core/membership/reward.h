#pragma once

// A prize of the lucky wheel, kept in the shop document's field "rewards". Value type.

#include "base/json.h"

#include <QRgb>
#include <QString>

namespace core {

struct Reward
{
    QString id;
    QString name;
    QRgb color = 0; // 32-bit ARGB, written back as the same integer
    qint64 weight = 1; // relative chance on the wheel

    Reward() = default;
    Reward(QString id, QString name, QRgb color, qint64 weight)
        : id(std::move(id))
        , name(std::move(name))
        , color(color)
        , weight(weight)
    { }

    // DecodeError without id, name or an integer color.
    static Reward fromJson(const base::Json &map);
    base::Json toJson() const;
};

} // namespace core
