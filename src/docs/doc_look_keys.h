#pragma once

// The vocabulary of a document's look: the template, letter-style, accent, table-style, font
// and paper keys in the order the look picker offers them, with their Lao names and colours,
// and the sample document and seller the picker's thumbnails are drawn from.

#include "core/documents/doc_models.h"

#include <QList>
#include <QRgb>
#include <QString>

namespace docs {

struct LookKey
{
    QString key;
    QString name;    // Lao name (fonts: the shown name; papers: the label)
    QRgb color = 0;  // templates and accents only
};

const QList<LookKey> &templateKeys();    // twelve, "classic" … "letter"
const QList<LookKey> &letterStyleKeys(); // five
const QList<LookKey> &accentKeys();      // six, "black" first
const QList<LookKey> &tableStyleKeys();  // five
const QList<LookKey> &fontKeys();        // "phetsarath", "noto"
const QList<LookKey> &paperKeys();       // "a4", "a5", "letter"

// The Lao name of a template key; a key outside the table comes back unchanged.
QString templateLaoName(const QString &key);
// "official" and "letter": their colour is the document's accent.
bool isOfficialGroup(const QString &templateKey);
// The colour a document's look is drawn in: its accent for the official group, else its
// template's colour (ocean's for a key the table does not know).
QRgb currentAccentColor(const core::InvoiceDoc &doc);
// The colour of the template card of `key` while `doc` is being edited.
QRgb templateCardColor(const QString &key, const core::InvoiceDoc &doc);

// The document a template thumbnail shows: template `key` in the font of `doc`, the accent
// ("black" when empty) and letter style of `doc` only where the template uses them; always
// A4 with the filled table.
core::InvoiceDoc sampleLookDoc(const QString &key, const core::InvoiceDoc &doc);
// The seller of every thumbnail, built once.
const core::CompanySettings &sampleLookCompany();

} // namespace docs
