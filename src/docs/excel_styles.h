#pragma once

// The colours and cell looks every workbook of the shop shares.

#include "core/sheet/workbook_writer.h"

#include <QString>

namespace docs {

// ARGB.
struct ExcelPalette
{
    static inline const QString red = QStringLiteral("FFC62828");
    static inline const QString green = QStringLiteral("FF2E7D32");
    static inline const QString orange = QStringLiteral("FFF57C00");
    static inline const QString white = QStringLiteral("FFFFFFFF");
    static inline const QString lightOrange = QStringLiteral("FFFFE9D6");
    static inline const QString zebra = QStringLiteral("FFF7F7F7");
    static inline const QString black = QStringLiteral("FF000000");
};

// Built-in number formats of the format.
inline constexpr int kGeneralFormat = 0;
inline constexpr int kThousandsFormat = 3; // "#,##0"

// A look with a solid fill ("" for none), a font colour ("" for the default) and weight.
inline core::CellStyle excelLook(const QString &fill, const QString &font = {}, bool bold = false)
{
    core::CellStyle s;
    s.fillArgb = fill;
    s.fontArgb = font;
    s.bold = bold;
    return s;
}

// `s` showing money: "#,##0", right-aligned unless `right` is false.
inline core::CellStyle asThousands(core::CellStyle s, bool right = true)
{
    s.numFormat = kThousandsFormat;
    if (right)
        s.align = core::CellStyle::Align::Right;
    return s;
}

// `s` showing a count: "General", right-aligned.
inline core::CellStyle asCount(core::CellStyle s)
{
    s.numFormat = kGeneralFormat;
    s.align = core::CellStyle::Align::Right;
    return s;
}

inline core::CellStyle asBold(core::CellStyle s)
{
    s.bold = true;
    return s;
}

} // namespace docs
