#pragma once

// The pack units of a product as the units editor shows them: four texts per row, and the
// list the rows stand for. Stateless; any thread.

#include "core/catalogue/form/form_rows.h"

#include <QList>
#include <QString>

namespace core {

struct UnitRowTexts
{
    QString name;
    QString pieces = QStringLiteral("1");
    QString barcode;
    QString price;
};

// The unit's texts: pieces grouped by thousands; the price empty when 0, else grouped, whole
// or with exactly two decimals.
UnitRowTexts unitRowTexts(const FormUnit &unit);

// The units of the rows whose trimmed name is not empty, in row order. A price that is no
// number is 0; pieces that are no whole number are 1.
QList<FormUnit> unitsFromRows(const QList<UnitRowTexts> &rows);

} // namespace core
