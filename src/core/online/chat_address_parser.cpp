/*
 * Turns free chat text into a recipient's details by looking for Lao and Latin keywords, known
 * place names and a phone pattern. parseChatAddress drives the rest: labelled values come from
 * chatWordAfter, while unlabelled places and names come from searches of the tables and word
 * lists. The order of its steps matters, because the province narrows the districts searched, the
 * village and branch are kept out of that search, and a district can then supply a province still
 * missing. The word lists, tables and patterns are constants built on first use; nothing else is
 * kept between calls.
 */
#include "core/online/chat_address_parser.h"

#include <QRegularExpression>

namespace core {

namespace {

// Every white space character: QRegularExpression's \s alone is ASCII only.
#define CHAT_WS "\\s\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}"

// Used in two ways: chatStartsWithStopWord tests the start of a token, while chatWordAfter cuts a
// captured value at the word wherever it occurs. A word added here therefore also shortens values
// that merely contain it.
const QStringList &chatStopWords()
{
    static const QStringList words{
        QStringLiteral("ບ້ານ"), QStringLiteral("ບ."), QStringLiteral("ເມືອງ"), QStringLiteral("ມ."),
        QStringLiteral("ແຂວງ"), QStringLiteral("ຂ."), QStringLiteral("ສາຂາ"), QStringLiteral("ນະຄອນຫຼວງ"),
        QStringLiteral("ອານຸສິດ"), QStringLiteral("ຮຸ່ງອາລຸນ"), QStringLiteral("ມີໄຊ"), QStringLiteral("ເບີ"),
        QStringLiteral("ໂທ"), QStringLiteral("COD"), QStringLiteral("cod"), QStringLiteral("ປາຍທາງ"),
        QStringLiteral("ຊື່"), QStringLiteral("ຂົນສົ່ງ"), QStringLiteral("ສົ່ງ"), QStringLiteral("ໂອນ")};
    return words;
}

// Titles that introduce a name. parseChatAddress takes the first entry that fits a token, so order
// counts if one title ever becomes the start of another.
const QStringList &chatHonorifics()
{
    static const QStringList words{QStringLiteral("ນາງ"), QStringLiteral("ທ້າວ"), QStringLiteral("ເອື້ອຍ"),
                                   QStringLiteral("ອ້າຍ"), QStringLiteral("ນ້ອງ"), QStringLiteral("ທ."),
                                   QStringLiteral("ນ."), QStringLiteral("ປ້າ"), QStringLiteral("ລຸງ"),
                                   QStringLiteral("ແມ່"), QStringLiteral("ພໍ່")};
    return words;
}

// A prefix test rather than equality, because labels are often typed run on with their value:
// "ບ້ານໂພນໄຊ" counts through "ບ້ານ".
bool chatStartsWithStopWord(const QString &token)
{
    for (const QString &w : chatStopWords())
        if (token.startsWith(w))
            return true;
    return false;
}

// ASCII digits only; a Lao digit does not count, and empty text gives false.
bool chatBeginsWithDigit(const QString &s)
{
    return !s.isEmpty() && s[0] >= QLatin1Char('0') && s[0] <= QLatin1Char('9');
}

} // namespace

// The order is relied on twice: laoDistricts() pairs its rows with these names by index, and
// parseChatAddress takes first() as the capital.
const QStringList &laoProvinces()
{
    static const QStringList list{
        QStringLiteral("ນະຄອນຫຼວງວຽງຈັນ"), QStringLiteral("ຜົ້ງສາລີ"), QStringLiteral("ຫຼວງນ້ຳທາ"),
        QStringLiteral("ອຸດົມໄຊ"), QStringLiteral("ບໍ່ແກ້ວ"), QStringLiteral("ຫຼວງພະບາງ"), QStringLiteral("ຫົວພັນ"),
        QStringLiteral("ໄຊຍະບູລີ"), QStringLiteral("ຊຽງຂວາງ"), QStringLiteral("ວຽງຈັນ"), QStringLiteral("ບໍລິຄຳໄຊ"),
        QStringLiteral("ຄຳມ່ວນ"), QStringLiteral("ສະຫວັນນະເຂດ"), QStringLiteral("ສາລະວັນ"), QStringLiteral("ເຊກອງ"),
        QStringLiteral("ຈຳປາສັກ"), QStringLiteral("ອັດຕະປື"), QStringLiteral("ໄຊສົມບູນ")};
    return list;
}

// Built once from rows of names joined by "|". Row i belongs to laoProvinces()[i], so a change to
// the provinces needs the same change in the rows and in both counts of 18.
const std::vector<std::pair<QString, QStringList>> &laoDistricts()
{
    static const std::vector<std::pair<QString, QStringList>> table = [] {
        const char *const rows[18] = {
            "ຈັນທະບູລີ|ສີໂຄດຕະບອງ|ໄຊເສດຖາ|ສີສັດຕະນາກ|ນາຊາຍທອງ|ໄຊທານີ|ຫາດຊາຍຟອງ|ສັງທອງ|ປາກງື່ມ",
            "ຜົ້ງສາລີ|ໃໝ່|ຂວາ|ສຳພັນ|ບຸນເໜືອ|ຍອດອູ|ບຸນໃຕ້",
            "ນ້ຳທາ|ສິງ|ລອງ|ວຽງພູຄາ|ນາແລ",
            "ໄຊ|ຫຼາ|ນາໝໍ້|ງາ|ແບ່ງ|ຮຸນ|ປາກແບ່ງ",
            "ຫ້ວຍຊາຍ|ຕົ້ນເຜິ້ງ|ເມິງ|ຜາອຸດົມ|ປາກທາ",
            "ຫຼວງພະບາງ|ຊຽງເງິນ|ນານ|ປາກອູ|ນ້ຳບາກ|ງອຍ|ປາກແຊງ|ໂພນໄຊ|ຈອມເພັດ|ວຽງຄຳ|ພູຄູນ|ໂພນທອງ",
            "ຊຳເໜືອ|ຊຽງຄໍ້|ຮ້ຽມ|ວຽງໄຊ|ຫົວເມືອງ|ຊຳໃຕ້|ສົບເບົາ|ແອດ|ກວັນ|ຊ່ອນ",
            "ໄຊຍະບູລີ|ຄອບ|ຫົງສາ|ເງິນ|ຊຽງຮ່ອນ|ພຽງ|ປາກລາຍ|ແກ່ນທ້າວ|ບໍ່ແຕນ|ທົ່ງມີໄຊ|ໄຊສະຖານ",
            "ແປກ|ຄຳ|ໜອງແຮດ|ຄູນ|ໝອກໃໝ່|ພູກູດ|ຜາໄຊ",
            "ໂພນໂຮງ|ທຸລະຄົມ|ແກ້ວອຸດົມ|ກາສີ|ວັງວຽງ|ເຟືອງ|ຊະນະຄາມ|ແມດ|ວຽງຄຳ|ຫີນເຫີບ|ໝື່ນ",
            "ປາກຊັນ|ທ່າພະບາດ|ປາກກະດິງ|ບໍລິຄັນ|ຄຳເກີດ|ວຽງທອງ|ໄຊຈຳພອນ",
            "ທ່າແຂກ|ມະຫາໄຊ|ໜອງບົກ|ຫີນບູນ|ຍົມມະລາດ|ບົວລະພາ|ນາກາຍ|ເຊບັ້ງໄຟ|ໄຊບົວທອງ|ຄູນຄຳ",
            "ໄກສອນ ພົມວິຫານ|ອຸທຸມພອນ|ອາດສະພັງທອງ|ພີນ|ເຊໂປນ|ນອງ|ທ່າປາງທອງ|ສອງຄອນ|ຈຳພອນ|ຊົນບູລີ|ໄຊບູລີ|ວິລະບູລີ|ອາດສະພອນ|ໄຊພູທອງ|ພະລານໄຊ",
            "ສາລະວັນ|ຕະໂອ້ຍ|ຕຸ້ມລານ|ລະຄອນເພັງ|ວາປີ|ຄົງເຊໂດນ|ເລົ່າງາມ|ສະມ້ວຍ",
            "ລະມາມ|ກະເລິມ|ດາກຈຶງ|ທ່າແຕງ",
            "ປາກເຊ|ຊະນະສົມບູນ|ບາຈຽງຈະເລີນສຸກ|ປາກຊ່ອງ|ປະທຸມພອນ|ໂພນທອງ|ຈຳປາສັກ|ສຸຂຸມາ|ມູນລະປະໂມກ|ໂຂງ",
            "ໄຊເຊດຖາ|ສາມັກຄີໄຊ|ສະໜາມໄຊ|ສານໄຊ|ພູວົງ",
            "ອະນຸວົງ|ລ້ອງແຈ້ງ|ລ້ອງຊານ|ຮົ່ມ|ທ່າໂທມ",
        };
        std::vector<std::pair<QString, QStringList>> out;
        for (int i = 0; i < 18; ++i)
            out.emplace_back(laoProvinces()[i], QString::fromUtf8(rows[i]).split(QLatin1Char('|')));
        return out;
    }();
    return table;
}

// Counts the provinces that list the name instead of stopping at the first. "ວຽງຄຳ" stands under
// both ຫຼວງພະບາງ and ວຽງຈັນ, so the count is 2 and the result is none.
std::optional<QString> provinceOfDistrict(const QString &district)
{
    std::optional<QString> found;
    int count = 0;
    for (const auto &[province, districts] : laoDistricts())
        if (districts.contains(district)) {
            found = province;
            ++count;
        }
    return count == 1 ? found : std::nullopt;
}

// Works in two passes: a loose pattern finds stretches that may be a number, then two strict ones
// check the bare digits. "+856 20 5555 1234" becomes 8562055551234, loses 856, gains a leading 0
// to give 02055551234, and is returned as "020 5555 1234". A stretch that fails both checks is
// passed over and the search goes on.
std::optional<QString> chatPhoneOf(const QString &text)
{
    static const QRegularExpression match(
            QStringLiteral("(?:\\+?856[" CHAT_WS "\\-]*)?\\(?0?\\)?[" CHAT_WS "\\-]*[23]0[0-9" CHAT_WS "\\-]{7,12}"));
    static const QRegularExpression mobile(QStringLiteral("^020[2-9][0-9]{7}$"));
    static const QRegularExpression fixed(QStringLiteral("^030[0-9]{7}$"));
    auto it = match.globalMatch(text);
    while (it.hasNext()) {
        QString digits;
        for (const QChar c : it.next().captured(0))
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits += c;
        // A local number captured here starts with 0, 2 or 3, so a leading 856 can only be the
        // country code.
        if (digits.startsWith(QLatin1String("856")))
            digits = digits.mid(3);
        // The zero is dropped after a country code and sometimes without one; both strict patterns
        // expect it.
        if (!digits.startsWith(QLatin1Char('0')))
            digits.prepend(QLatin1Char('0'));
        if (mobile.match(digits).hasMatch())
            return digits.left(3) + QLatin1Char(' ') + digits.mid(3, 4) + QLatin1Char(' ') + digits.mid(7);
        if (fixed.match(digits).hasMatch())
            return digits.left(3) + QLatin1Char(' ') + digits.mid(3, 3) + QLatin1Char(' ') + digits.mid(6);
    }
    return std::nullopt;
}

// Tells whether a token cannot be the name: it starts with a stop word, or with a digit, "+" or
// "(" as a phone number may.
bool chatIsStop(const QString &token)
{
    if (chatStartsWithStopWord(token))
        return true;
    return chatBeginsWithDigit(token) || token.startsWith(QLatin1Char('+')) || token.startsWith(QLatin1Char('('));
}

// Tries the keywords in the order given, and each place a keyword occurs, until one leaves a
// usable word. In "ບ້ານໂພນໄຊເມືອງໄຊເສດຖາ" the keyword "ບ້ານ" leaves "ໂພນໄຊເມືອງໄຊເສດຖາ", which the
// stop word "ເມືອງ" cuts to "ໂພນໄຊ". Empty text when nothing fits.
QString chatWordAfter(const QString &text, const QStringList &keywords)
{
    static const QRegularExpression lead(QStringLiteral("^[" CHAT_WS ":：\\-]+"));
    static const QRegularExpression word(QStringLiteral("^[^" CHAT_WS ",，\\n/]+"));
    static const QRegularExpression stops(QStringLiteral("[.。]+$"));
    for (const QString &keyword : keywords) {
        for (qsizetype at = text.indexOf(keyword); at >= 0; at = text.indexOf(keyword, at + 1)) {
            QString rest = text.mid(at + keyword.size());
            // The separators skipped include line breaks, so a label at the end of a line takes
            // the first word of the next one.
            rest.remove(lead);
            const QRegularExpressionMatch m = word.match(rest);
            QString w = m.hasMatch() ? m.captured(0) : QString();
            // Goes through the whole list without stopping at a hit, since a later entry may occur
            // earlier in what is left of the word.
            for (const QString &stop : chatStopWords()) {
                const qsizetype cut = w.indexOf(stop);
                if (cut >= 0)
                    w.truncate(cut);
            }
            w.remove(stops);
            // A value that was cut to nothing or starts with a digit is no answer; the next
            // occurrence is tried.
            if (!w.isEmpty() && !chatBeginsWithDigit(w))
                return w;
        }
    }
    return {};
}

ParsedAddress parseChatAddress(const QString &input)
{
    static const QRegularExpression crTab(QStringLiteral("[\\r\\t]"));
    static const QRegularExpression tokenSplit(QStringLiteral("[" CHAT_WS ",，\\n]+"));
    static const QRegularExpression digitOrPlus(QStringLiteral("[0-9+]"));
    ParsedAddress r;
    QString text = input;
    text.replace(crTab, QStringLiteral(" "));
    text = text.trimmed();
    if (text.isEmpty())
        return r;
    // Lower case serves the Latin keywords; Lao has no case, so its words are looked up in the
    // text itself.
    const QString lower = text.toLower();

    r.phone = chatPhoneOf(text).value_or(QString());

    // The first courier that matches wins. "hal" must be followed by a space or end the text, so
    // that "half" does not match; the trim above makes the end test reliable.
    if (text.contains(QStringLiteral("ອານຸສິດ")) || lower.contains(QLatin1String("anousith"))
            || text.contains(QStringLiteral("ອນສ")))
        r.courier = QStringLiteral("anousith");
    else if (text.contains(QStringLiteral("ຮຸ່ງອາລຸນ")) || lower.contains(QLatin1String("hal "))
            || lower.endsWith(QLatin1String("hal")) || text.contains(QStringLiteral("ຮຸ່ງ")))
        r.courier = QStringLiteral("hal");
    else if (text.contains(QStringLiteral("ມີໄຊ")) || lower.contains(QLatin1String("mixay")))
        r.courier = QStringLiteral("mixay");

    r.branch = chatWordAfter(text, {QStringLiteral("ສາຂາ")});
    // A branch is marked as guessed even though it stood behind its label.
    if (!r.branch.isEmpty())
        r.guessed.insert(QStringLiteral("branch"));

    // Cash on delivery is tested first, so a text that mentions both it and a transfer gives true.
    // With neither, `cod` stays unset, which is not the same as false.
    if (lower.contains(QLatin1String("cod")) || text.contains(QStringLiteral("ປາຍທາງ"))
            || text.contains(QStringLiteral("ເກັບເງິນ")))
        r.cod = true;
    else if (text.contains(QStringLiteral("ໂອນ")))
        r.cod = false;

    // Kept without its label because the district search below has to blank out the bare word. The
    // address gets "ບ້ານ" whichever label was typed: "ບ. ໂພນໄຊ" gives "ບ້ານໂພນໄຊ".
    const QString village = chatWordAfter(text, {QStringLiteral("ບ້ານ"), QStringLiteral("ບ.")});
    if (!village.isEmpty())
        r.address = QStringLiteral("ບ້ານ") + village;

    const QString provinceWord = chatWordAfter(text, {QStringLiteral("ແຂວງ"), QStringLiteral("ຂ.")});
    if (text.contains(QStringLiteral("ນະຄອນຫຼວງ")) || text.contains(QStringLiteral("ນວ."))
            || lower.contains(QLatin1String("vientiane capital"))) {
        r.province = laoProvinces().first();
    } else if (!provinceWord.isEmpty()) {
        for (const QString &p : laoProvinces())
            if (p == provinceWord || p.contains(provinceWord) || provinceWord.contains(p)) {
                r.province = p;
                break;
            }
    } else {
        for (const QString &p : laoProvinces()) {
            // The bare word "ວຽງຈັນ" is a province's name and also part of the capital's, so
            // without a label it decides nothing here; the district may still settle the province
            // below.
            if (p == QStringLiteral("ວຽງຈັນ") || p == QStringLiteral("ນະຄອນຫຼວງວຽງຈັນ"))
                continue;
            if (text.contains(p)) {
                r.province = p;
                break;
            }
        }
    }

    // With a known province only its own districts compete; otherwise all of them do, and a name
    // shared by two provinces is in the list twice.
    QStringList candidates;
    for (const auto &[province, districts] : laoDistricts())
        if (r.province.isEmpty() || province == r.province)
            candidates += districts;
    const QString districtWord = chatWordAfter(text, {QStringLiteral("ເມືອງ"), QStringLiteral("ມ.")});
    if (!districtWord.isEmpty()) {
        QString exact;
        QStringList prefixed;
        for (const QString &c : candidates) {
            if (exact.isEmpty() && c == districtWord)
                exact = c;
            // Accepts a shortened name when it fits one entry: "ສີໂຄດ" leads to "ສີໂຄດຕະບອງ". The
            // size counts UTF-16 units, so Lao vowel signs and tone marks count towards the three.
            if (districtWord.size() >= 3 && c.startsWith(districtWord))
                prefixed << c;
        }
        if (!exact.isEmpty()) {
            r.district = exact;
        } else if (prefixed.size() == 1) {
            r.district = prefixed.first();
        } else {
            // No match, or several: the typed word is kept as it is, so `district` may hold a name
            // that is not in the table.
            r.district = districtWord;
            r.guessed.insert(QStringLiteral("district"));
        }
    } else {
        // The village and branch are blanked out in a copy, because they may share a district's
        // name: the village in "ບ້ານ ໂພນໄຊ" would otherwise be read as the district ໂພນໄຊ.
        QString copy = text;
        if (!village.isEmpty())
            copy.replace(village, QStringLiteral(" "));
        if (!r.branch.isEmpty())
            copy.replace(r.branch, QStringLiteral(" "));
        // The longest name found wins, as one may contain another: "ຊຽງເງິນ" must beat "ເງິນ".
        // Names under three units are left out, since "ໄຊ" or "ຄຳ" turn up inside many other
        // words.
        QString best;
        for (const QString &c : candidates)
            if (c.size() >= 3 && c.size() > best.size() && copy.contains(c))
                best = c;
        if (!best.isEmpty()) {
            r.district = best;
            r.guessed.insert(QStringLiteral("district"));
        }
    }

    if (r.province.isEmpty() && !r.district.isEmpty()) {
        // Gives nothing for a district that two provinces share or that is not in the table; the
        // province then stays empty.
        if (const std::optional<QString> p = provinceOfDistrict(r.district)) {
            r.province = *p;
            r.guessed.insert(QStringLiteral("province"));
        }
    }

    // The longer label goes first because "ຊື່" is its beginning and would take "ຜູ້ຮັບ" for the
    // name.
    r.name = chatWordAfter(text, {QStringLiteral("ຊື່ຜູ້ຮັບ"), QStringLiteral("ຊື່")});
    if (!r.name.isEmpty())
        return r;
    const QStringList tokens = text.split(tokenSplit, Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < tokens.size() && r.name.isEmpty(); ++i) {
        const QString &token = tokens[i];
        const QString *h = nullptr;
        // The title may be a token of its own or be joined to the name, then with at least two
        // more units behind it. "ນາງ ແກ້ວ" and "ນາງແກ້ວ" both end up as "ນາງ ແກ້ວ".
        for (const QString &hon : chatHonorifics())
            if (token == hon || (token.startsWith(hon) && token.size() >= hon.size() + 2)) {
                // The pointer outlives the loop; it stays valid because it points into the static
                // list.
                h = &hon;
                break;
            }
        if (!h)
            continue;
        if (token == *h) {
            // A title followed by a label or a number names nobody, so the search moves on to
            // later tokens.
            if (i + 1 < tokens.size() && !chatIsStop(tokens[i + 1]))
                r.name = token + QLatin1Char(' ') + tokens[i + 1];
        } else {
            r.name = *h + QLatin1Char(' ') + token.mid(h->size()).trimmed();
        }
    }
    // Last resort: the message's first token, unless it looks like a label or has a digit or "+"
    // anywhere in it. Of the ways to find a name, this one alone is marked as guessed.
    if (r.name.isEmpty() && !tokens.isEmpty() && !chatIsStop(tokens.first()) && !tokens.first().contains(digitOrPlus)) {
        r.name = tokens.first();
        r.guessed.insert(QStringLiteral("name"));
    }
    return r;
}

#undef CHAT_WS

} // namespace core
