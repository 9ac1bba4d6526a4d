// The tax screen's rules: the rate as shown and typed, the report's month, and what a save
// stores or refuses.

#include "core/tax/tax_settings_form.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using base::Json;

TEST(TaxSettingsForm, RatesPeriodsAndTheSaveRule)
{
    EXPECT_EQ(core::taxForm::fmtRate(10), u"10"_s);
    EXPECT_EQ(core::taxForm::fmtRate(7.5), u"7.5"_s);
    // A stored rate that is out of range or not a number reads as 10.
    for (const Json &stored : {Json(35), Json("abc")})
        EXPECT_EQ(core::taxForm::fmtRate(core::TaxSettings::fromConfig(Json{{"vatRate", stored}}).vatRate()), u"10"_s);

    // A January date makes the step back cross the year: one month earlier is December 2025, up to
    // its last millisecond.
    const QDateTime january(QDate(2026, 1, 15), QTime(10, 0));
    const core::ReportRange last = core::taxForm::vatPeriod(january, 1);
    EXPECT_EQ(last.start(), QDateTime(QDate(2025, 12, 1), QTime(0, 0)));
    EXPECT_EQ(last.end(), QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 999)));
    EXPECT_EQ(last.label(), u"12/2025"_s);
    EXPECT_EQ(core::taxForm::vatPeriod(january, 0).label(), u"01/2026"_s);

    const core::TaxSettings vat = core::TaxSettings().copyWith({.mode = u"vat"_s});
    // In vat mode an empty, zero or too high rate refuses the save: no settings come back, only
    // the message.
    for (const QString &typed : {u""_s, u"0"_s, u"31"_s}) {
        const core::taxForm::Saved s = core::taxForm::toSave(vat, typed, QString());
        EXPECT_FALSE(s.settings) << typed.toStdString();
        EXPECT_EQ(s.refusal, u"ອັດຕາ VAT ຕ້ອງຢູ່ລະຫວ່າງ 1–30 %"_s);
    }
    // Spaces around the rate are trimmed and a decimal comma is read as a point.
    EXPECT_EQ(core::taxForm::toSave(vat, u" 7,5 "_s, u" 123 "_s).settings->vatRate(), 7.5);
    EXPECT_EQ(core::taxForm::toSave(vat, u"0.5"_s, {}).settings->vatRate(), 0.5) << "below 1 is accepted";

    // In lump mode the typed rate is not held to the range, and text that is no number does not
    // refuse the save.
    const core::TaxSettings lump = core::TaxSettings().copyWith({.mode = u"lump"_s, .vatRate = 12.0});
    EXPECT_EQ(core::taxForm::toSave(lump, u"abc"_s, {}).settings->vatRate(), 12) << "unparsable keeps the stored";
    const core::TaxSettings fifty = *core::taxForm::toSave(lump, u"50"_s, {}).settings;
    EXPECT_EQ(fifty.vatRate(), 50);
    EXPECT_EQ(core::TaxSettings::fromConfig(fifty.toConfig()).vatRate(), 10) << "reads back as 10";
}
