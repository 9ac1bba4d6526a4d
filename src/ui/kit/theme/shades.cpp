/*
 * Builds role names and style sheet rules from one table of colours. The role functions index the
 * table by shade, while shadeRules walks all of it; both take the name from the same row, so a
 * widget's role matches its selector.
 */
#include "ui/kit/theme/shades.h"

namespace ui::kit {

namespace {

struct ShadeColours
{
    const char *name;
    const char *lightBack, *lightText, *darkBack, *darkText;
};

// Rows must stand in the order of the Shade enum, whose value is the index: Shade::Blue is 2, the
// third row.
const ShadeColours kShades[] = {
        {"Green", "#E8F5E9", "#1B5E20", "#17281A", "#8FD69A"},
        {"Amber", "#FFF8E1", "#8D6E00", "#2B2410", "#EBC94E"},
        {"Blue", "#E3F2FD", "#0D47A1", "#16232E", "#85B7EB"},
        {"Red", "#FFEBEE", "#B71C1C", "#2E1718", "#F09595"},
        {"Grey", "#F5F5F5", "#757575", "#302E2B", "#A9A39A"},
        {"Orange", "#FFF3E0", "#E65100", "#2C2318", "#FFA24D"},
};

} // namespace

QString pillRole(Shade shade)
{
    return QStringLiteral("pill") + QLatin1String(kShades[int(shade)].name);
}

QString bannerRole(Shade shade)
{
    return QStringLiteral("banner") + QLatin1String(kShades[int(shade)].name);
}

QString shadeRules(bool dark)
{
    QString s;
    for (const ShadeColours &c : kShades) {
        const QString back = QLatin1String(dark ? c.darkBack : c.lightBack);
        const QString text = QLatin1String(dark ? c.darkText : c.lightText);
        // %1 is used in all three selectors: the Green row yields pillGreen and bannerGreen, the
        // strings pillRole and bannerRole return.
        s += QStringLiteral("QLabel[uiRole=\"pill%1\"] { background: %2; color: %3; border-radius: 10px;"
                            " padding: 2px 8px; font-size: 12.5px; font-weight: 600; }\n"
                            "QFrame[uiRole=\"banner%1\"] { background: %2; }\n"
                            "QFrame[uiRole=\"banner%1\"] QLabel { color: %3; }\n")
                     .arg(QLatin1String(c.name), back, text);
    }
    return s;
}

} // namespace ui::kit
