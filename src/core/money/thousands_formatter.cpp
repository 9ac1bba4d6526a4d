/*
 * Rewrites the text of a line edit after each change: it drops what is not allowed, groups the
 * digits again and puts the cursor back by counting kept characters. `validate` feeds
 * `formatEditUpdate` with the text it returned last, and that memory is how a deleted separator is
 * recognised.
 */
#include "core/money/thousands_formatter.h"

#include "core/common/num_input.h"

#include <algorithm>

namespace core {

ThousandsFormatter::ThousandsFormatter(Decimals decimals, QObject *parent)
    : QValidator(parent)
    , _decimals(decimals)
{ }

TextEditValue ThousandsFormatter::formatEditUpdate(
        const TextEditValue &oldValue, const TextEditValue &newValue) const
{
    QString text = newValue.text;
    int cursor = newValue.selectionExtent < 0
            ? int(text.size())
            : std::clamp(newValue.selectionExtent, 0, int(text.size()));

    // Backspace over a separator: take the digit before it too.
    const QString &old = oldValue.text;
    // One character shorter, with a comma of the old text now at the cursor. Deleting the comma of
    // "1,234" gives "1234" with cursor 1; the "1" goes too, leaving "234" with cursor 0. Otherwise
    // grouping would just put the comma back.
    if (text.size() == old.size() - 1 && cursor > 0 && cursor < old.size() && old[cursor] == u','
            && QStringView(old).left(cursor) == QStringView(text).left(cursor)) {
        text.remove(cursor - 1, 1);
        --cursor;
    }

    QString clean;
    int keptBeforeCursor = 0;
    bool pointKept = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        bool keep = false;
        if (c >= u'0' && c <= u'9') {
            // Only the first point is kept: "1.2.3" becomes "1.23".
            keep = true;
        } else if (c == u'.' && allowDecimal() && !pointKept) {
            keep = true;
            pointKept = true;
        }
        if (!keep)
            continue;
        clean += c;
        if (i < cursor)
            ++keptBeforeCursor;
    }

    // Only the part before the point is grouped; the point and what follows stay as typed.
    const qsizetype point = clean.indexOf(u'.');
    const QString grouped =
            point < 0 ? groupDigits(clean) : groupDigits(clean.left(point)) + clean.mid(point);

    // Commas are passed but not counted: "12345" with cursor 3 becomes "12,345" with cursor 4,
    // still after the "3".
    int pos = 0;
    for (int seen = 0; pos < grouped.size() && seen < keptBeforeCursor; ++pos)
        if (grouped[pos] != u',')
            ++seen;
    return {grouped, pos, pos};
}

QValidator::State ThousandsFormatter::validate(QString &input, int &pos) const
{
    const TextEditValue result = formatEditUpdate({_shown, -1, -1}, {input, pos, pos});
    input = result.text;
    pos = result.selectionExtent;
    _shown = result.text;
    // Always acceptable, because `input` and `pos` have already been rewritten in place.
    return Acceptable;
}

} // namespace core

#include "moc_thousands_formatter.cpp"
