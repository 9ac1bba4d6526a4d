#pragma once

// The six groups of the side menu, in display order. Each carries its two labels and the
// accent colour that tints its icons and badges. Two-language texts show English only for the
// language code "en"; every other code (normally "lo") shows Lao.

#include <QList>
#include <QString>

namespace core {

enum class MenuGroup { Sell, Online, Money, Customers, Products, Shop };

// Every group in display order.
const QList<MenuGroup> &menuGroups();

QString menuGroupLabel(MenuGroup group, const QString &lang);

// ARGB, for example 0xFFF57C00.
quint32 menuGroupAccent(MenuGroup group);

// `en` when `lang` is "en", else `lo`.
inline QString pickLang(const QString &lang, const QString &lo, const QString &en)
{
    return lang == u"en" ? en : lo;
}

} // namespace core
