#pragma once

// The label roll of this device, kept in ten `label_` preferences: labels per row, the label's
// size, the gaps, the backing margin and a sideways offset, all in millimetres, and the label
// printer's system name. The roll is drawn at 8 dots per mm, one bitmap dot per printer dot.
// `mode` and `flip` are only kept: the label printer always gets PDF pages through the system's
// printing. Mutable value (the settings screen edits it in place and saves it).

#include <QString>

namespace base {
class Prefs;
}

namespace core {

inline constexpr double kLabelDotsPerMm = 8;

struct LabelPaper
{
    int cols = 3; // labels per row, 1 to 4
    double w = 32;
    double h = 25; // also the height of one page
    double colGap = 2;
    double rowGap = 2; // told to the printer driver by the user; not drawn
    double side = 1; // backing left and right of the row
    double offsetX = 0; // every label moved right (negative: left)
    QString printerName; // empty: none chosen
    QString mode = QStringLiteral("tspl");
    bool flip = false;

    // Missing values take their defaults; `cols` is held to 1..4.
    static LabelPaper load(const base::Prefs &prefs);
    void save(base::Prefs &prefs) const;

    // 2 × side + cols × w + (cols − 1) × colGap.
    double rollWidth() const;
    // "3 ດວງ · 32×25 mm (ມ້ວນ 102 mm)".
    QString sizeText() const;

    // A length without decimals when whole, else with one ("32", "32.5", "32.6" for 32.56).
    static QString mm(double length);
};

} // namespace core
