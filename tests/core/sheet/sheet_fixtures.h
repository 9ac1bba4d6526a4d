/*
 * Builds a one-sheet .xlsx in memory from raw XML pieces, so that a test can give the reader exact
 * markup. The caller fills a struct with the parts it cares about, and a function wraps them in
 * the workbook, its relationships and the sheet, then zips them. A second helper writes a styles
 * part that can be put in the struct.
 */
#pragma once

// Small workbooks written part by part, for reading cases the writer never produces.

#include "core/sheet/zip_archive.h"

#include <QByteArray>
#include <QString>

namespace sheet_test {

// The pieces are pasted into the XML as they are, with no escaping, so the caller has to supply
// well-formed markup. An & in the sheet name, for example, must be written as an entity.
struct RawBook
{
    QByteArray sheetData = "<sheetData/>"; // the <sheetData> element of the one sheet
    QByteArray sharedStrings;              // whole part, or none
    QByteArray styles;                     // whole part, or none
    QByteArray workbookPr;                 // e.g. <workbookPr date1904="1"/>
    QByteArray sheetName = "Data";
};

inline QByteArray rawXlsx(const RawBook &b)
{
    core::ZipWriter zip;
    // A name ending in a slash is a folder entry without data, so the reader has to cope with one
    // among the real parts.
    zip.add(QStringLiteral("xl/"), {});
    zip.add(QStringLiteral("xl/workbook.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                + b.workbookPr + "<sheets><sheet name=\"" + b.sheetName
                + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // The Id must match the r:id of the sheet in the workbook part, and the target is relative to
    // xl/. The sheet's file is called data.xml, so it is found through this relationship and not
    // by a usual name such as sheet1.xml.
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "relationships/worksheet\" Target=\"worksheets/data.xml\"/>";
    // The same condition guards the part itself further down, so a relationship is never written
    // without its target.
    if (!b.sharedStrings.isEmpty())
        rels += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/sharedStrings\" Target=\"strings.xml\"/>";
    if (!b.styles.isEmpty())
        rels += "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/styles\" Target=\"styles.xml\"/>";
    rels += "</Relationships>";
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
    zip.add(QStringLiteral("xl/worksheets/data.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                + b.sheetData + "</worksheet>");
    if (!b.sharedStrings.isEmpty())
        zip.add(QStringLiteral("xl/strings.xml"), b.sharedStrings);
    if (!b.styles.isEmpty())
        zip.add(QStringLiteral("xl/styles.xml"), b.styles);
    return zip.finish();
}

// A style part whose cell formats 0.. use the given number format ids, with custom formats.
inline QByteArray stylesWith(const QList<int> &xfNumFmts, const QByteArray &numFmts = {})
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                     "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    if (!numFmts.isEmpty())
        xml += "<numFmts>" + numFmts + "</numFmts>";
    // One font is enough, because each cell format below refers to font 0.
    xml += "<fonts count=\"1\"><font><sz val=\"11\"/></font></fonts><cellXfs>";
    // The position in the list is the index a cell gives in its s attribute: with {0, 14}, a cell
    // with s="1" gets number format 14.
    for (int id : xfNumFmts)
        xml += "<xf numFmtId=\"" + QByteArray::number(id) + "\" fontId=\"0\" fillId=\"0\"/>";
    xml += "</cellXfs></styleSheet>";
    return xml;
}

} // namespace sheet_test
