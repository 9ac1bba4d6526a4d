#pragma once

namespace local_core {

// The pages of a pull: records per page, and pages per stream and call. Big pages keep a
// first pull of a year of sales to a few dozen round trips and commits (the server answers
// up to 1,000 records a page); a page stays small enough to be written without holding up
// the screen for long. Documents are paged by bytes as well: a shop's products can carry
// their pictures inline, and 500 of those would be a reply of tens of megabytes, so the next
// page asks for about pageBytes, judged from the size of the documents that just came. The
// documents read from their beginning (a fresh device) are asked first for firstPageSize: a
// page of 500 products costs the server, the reply's decoding and the store tens of
// milliseconds before anything shows; a small one reaches the counter at once while the full
// pages follow.
struct PullPaging
{
    int pageSize = 500;
    int maxPages = 20;
    long long pageBytes = 2LL * 1024 * 1024;
    int firstPageSize = 50;
};

} // namespace local_core
