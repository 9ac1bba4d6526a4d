#pragma once

// Groups digits by thousands while the user types in a line edit ("1234" shows as "1,234"),
// keeping the cursor after the same digit it was after. Backspace just after a separator
// deletes the digit before it, so the key never seems dead. Money fields allow one decimal
// point, whole-number fields none; signs, letters and any other character are dropped.
//
// As a QValidator it sees only the new text and cursor, so it remembers the text it last
// returned as the "old value" of the next edit: give each line edit its own formatter.
// UI thread.

#include <QString>
#include <QValidator>

namespace core {

// A text with its selection, as an editor holds it; a negative extent means no selection.
struct TextEditValue
{
    QString text;
    int selectionBase = -1;
    int selectionExtent = -1;
};

class ThousandsFormatter : public QValidator
{
    Q_OBJECT

public:
    enum class Decimals { Whole, Allowed };

    explicit ThousandsFormatter(Decimals decimals, QObject *parent = nullptr);

    bool allowDecimal() const { return _decimals == Decimals::Allowed; }

    // The value to show after an edit from `oldValue` to `newValue`, with a collapsed cursor.
    TextEditValue formatEditUpdate(
            const TextEditValue &oldValue, const TextEditValue &newValue) const;

    State validate(QString &input, int &pos) const override;

private:
    Decimals _decimals;
    mutable QString _shown; // the text the line edit shows, as returned last
};

} // namespace core
