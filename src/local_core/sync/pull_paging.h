#pragma once

namespace local_core {

// The pages of a pull: records per page, and pages per stream and call. Big pages keep a
// first pull of a year of sales to a few dozen round trips and commits (the server answers
// up to 1,000 records a page); a page stays small enough to be written without holding up
// the screen for long.
struct PullPaging
{
    int pageSize = 500;
    int maxPages = 20;
};

} // namespace local_core
