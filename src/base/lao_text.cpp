#include "base/lao_text.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>

namespace base {

bool hasLao(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x0E80 && c.unicode() <= 0x0EFF)
            return true;
    return false;
}

QString withLaoBreaks(const QString &text)
{
    if (!hasLao(text))
        return text;
    // Making the breaker loads ICU's dictionary data: done once per thread, not per text (a
    // receipt lays out a hundred texts).
    thread_local std::unique_ptr<icu::BreakIterator> breaker = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
                icu::BreakIterator::createLineInstance(icu::Locale("lo"), status));
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    if (!breaker)
        return text;
    icu::BreakIterator *it = breaker.get();
    const icu::UnicodeString u(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    it->setText(u);
    QString out;
    out.reserve(text.size() + text.size() / 4);
    int32_t prev = it->first();
    for (int32_t pos = it->next(); pos != icu::BreakIterator::DONE; pos = it->next()) {
        const QString piece = text.mid(prev, pos - prev);
        out += piece;
        // No extra break where there already is white space or at the very end.
        if (pos < int32_t(text.size()) && !piece.isEmpty() && !piece.back().isSpace()
            && hasLao(piece.right(1) + text.mid(pos, 1)))
            out += QChar(0x200B);
        prev = pos;
    }
    return out;
}

} // namespace base
