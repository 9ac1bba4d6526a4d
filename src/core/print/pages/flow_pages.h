#pragma once

// A flowing document of A4-style pages built from layout blocks (core/render/page_layout.h):
// blocks kept whole, and tables whose rows go on over as many pages as they need with their
// header row again at the top of each. Every page gets the same margins, a header and a footer
// that are told their page's number and the page count. Everything is laid out before
// anything is painted: the pages come out as pictures (what tests read) and as a
// PageDocument (what is saved or printed). The thread that has the application object.

#include "core/print/pages/page_document.h"
#include "core/render/page_layout.h"
#include "core/render/picture.h"

#include <functional>
#include <vector>

namespace core {

class FlowPages
{
public:
    // A header or footer of page `page` (from 1) of `count`; its height must not depend on them.
    using PageBlock = std::function<page::BlockP(int page, int count)>;

    FlowPages(QSizeF pageSize, double margin);

    void setHeader(PageBlock header) { _header = std::move(header); }
    void setFooter(PageBlock footer) { _footer = std::move(footer); }
    // A block kept whole; it starts a new page when it does not fit on this one's rest.
    void add(page::BlockP block);
    // A table: `header` on top, then each row kept whole, the header repeated on each page the
    // rows go on to.
    void addTable(page::BlockP header, std::vector<page::BlockP> rows);

    // The width blocks are laid out in.
    double contentWidth() const;
    std::vector<Picture> layout() const;

private:
    struct Item
    {
        page::BlockP block;
        page::BlockP tableHeader; // set for a table's rows
    };

    QSizeF _size;
    double _margin;
    PageBlock _header, _footer;
    std::vector<Item> _items;
};

// One page per picture, each as large as its picture (in points).
PageDocument pageDocumentOf(const std::vector<Picture> &pages);

} // namespace core
