#pragma once

// The pictures of the process, made on first use and kept until it ends (work a closed page
// started may still finish on them): the one cache of network pictures, and the loader of the
// pictures the shop's documents name (products), which fetches web addresses through that
// cache. Event-loop thread.

namespace data {
class ImageLoader;
class NetImageCache;
} // namespace data

namespace app {

data::NetImageCache &netImages();
data::ImageLoader &shopImages();

} // namespace app
