/*
 * Splits queued blocks into pages and paints them into pictures. Layout works in two passes,
 * because headers and footers are told the page count: the first gives each block a page and a
 * vertical offset, the second creates the pages and paints. Table rows carry their header with
 * them, which lets the first pass repeat it after a page break.
 */
#include "core/print/pages/flow_pages.h"

#include <QPainter>

namespace core {

FlowPages::FlowPages(QSizeF pageSize, double margin) : _size(pageSize), _margin(margin) {}

void FlowPages::add(page::BlockP block)
{
    _items.push_back({std::move(block), nullptr});
}

void FlowPages::addTable(page::BlockP header, std::vector<page::BlockP> rows)
{
    // The header alone when there are no rows; else it travels with the rows.
    if (rows.empty()) {
        add(std::move(header));
        return;
    }
    for (page::BlockP &row : rows)
        _items.push_back({std::move(row), header});
}

double FlowPages::contentWidth() const
{
    return _size.width() - 2 * _margin;
}

std::vector<Picture> FlowPages::layout() const
{
    const double width = contentWidth();
    const double headerH = _header ? _header(1, 1)->heightFor(width) : 0;
    const double footerH = _footer ? _footer(1, 1)->heightFor(width) : 0;
    // Offsets in the first pass are measured within this room, below the page header; the margin
    // and header height are added only when painting.
    const double room = _size.height() - 2 * _margin - headerH - footerH;

    struct Placed
    {
        int page;
        double y;
        page::BlockP block;
    };
    std::vector<Placed> placed;
    int pageIndex = 0;
    double y = 0;
    const page::Block *lastTableHeader = nullptr; // the table whose header this page shows
    for (const Item &item : _items) {
        const double h = item.block->heightFor(width);
        if (item.tableHeader) {
            const double th = item.tableHeader->heightFor(width);
            // Rows of one table share one header object, so comparing pointers tells whether the
            // table has changed.
            const bool needsHeader = lastTableHeader != item.tableHeader.get();
            const double need = h + (needsHeader ? th : 0);
            // The y > 0 test keeps a row taller than the room from leaving an empty page before
            // it. Example: with room 100, header 10 and rows of 40, two rows reach 90 and the
            // third would reach 130, so it opens page 2 with the header at 0 and itself at 10.
            if (y > 0 && y + need > room) {
                ++pageIndex;
                y = 0;
            }
            if (y == 0 || needsHeader) {
                placed.push_back({pageIndex, y, item.tableHeader});
                y += th;
            }
            lastTableHeader = item.tableHeader.get();
        } else {
            // A plain block ends the table, so rows after it show their header again even on the
            // same page.
            lastTableHeader = nullptr;
            if (y > 0 && y + h > room) {
                ++pageIndex;
                y = 0;
            }
        }
        placed.push_back({pageIndex, y, item.block});
        y += h;
    }
    // With no blocks queued this is still 1, so one page with its header and footer comes out.
    const int count = pageIndex + 1;
    std::vector<Picture> pages(size_t(count), Picture{_size});
    for (int i = 0; i < count; ++i) {
        Picture &p = pages[size_t(i)];
        p.setClipToSize(true);
        p.addRect(QRectF(QPointF(), _size), 0xFFFFFFFF);
        if (_header)
            page::layoutInto(p, _header(i + 1, count), width, QPointF(_margin, _margin));
        if (_footer)
            page::layoutInto(p, _footer(i + 1, count), width, QPointF(_margin, _size.height() - _margin - footerH));
    }
    for (const Placed &b : placed)
        page::layoutInto(pages[size_t(b.page)], b.block, width, QPointF(_margin, _margin + headerH + b.y));
    return pages;
}

PageDocument pageDocumentOf(const std::vector<Picture> &pages)
{
    PageDocument doc;
    for (const Picture &p : pages) {
        doc.addPage(p.size());
        doc.draw([p](QPainter &painter) { p.paint(painter); });
    }
    return doc;
}

} // namespace core
