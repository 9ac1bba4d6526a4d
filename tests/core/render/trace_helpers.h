#pragma once

// Reading drawn pictures in tests: texts by their content, and what stands right of a label on
// the same row.

#include "core/render/picture.h"

#include <QStringList>

namespace rendertest {

inline const core::DrawItem *findText(const core::Picture &p, const QString &text)
{
    for (const core::DrawItem &i : p.items())
        if (i.kind == core::DrawItem::Kind::Text && i.text.text() == text)
            return &i;
    return nullptr;
}

inline QStringList texts(const core::Picture &p)
{
    QStringList out;
    for (const core::DrawItem &i : p.items())
        if (i.kind == core::DrawItem::Kind::Text)
            out << i.text.text();
    return out;
}

inline QString rightOf(const core::Picture &p, const QString &label)
{
    const core::DrawItem *l = findText(p, label);
    if (!l)
        return "<no " + label + ">";
    for (const core::DrawItem &i : p.items())
        if (i.kind == core::DrawItem::Kind::Text && &i != l && i.rect.top() == l->rect.top()
            && i.rect.left() > l->rect.left())
            return i.text.text();
    return "<nothing right of " + label + ">";
}

} // namespace rendertest
