#pragma once

// Links that call a customer's phone. A phone is outside input (typed by a buyer or a
// cashier), so the link is made from its ASCII digits alone (and one leading "+"), never from
// the text as typed.

#include <QString>
#include <QUrl>

namespace core {

// "tel:" + the digits of `phone`; an empty URL when it holds no digit.
QUrl telUrl(const QString &phone);

} // namespace core
