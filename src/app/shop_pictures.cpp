/*
 * Both accessors return references to heap objects that are never deleted; the first shopImages()
 * call creates the cache too.
 */
#include "app/shop_pictures.h"

#include "data/images/image_loader.h"
#include "data/images/net_image_cache.h"

namespace app {

data::NetImageCache &netImages()
{
    static auto *images = new data::NetImageCache;
    return *images;
}

data::ImageLoader &shopImages()
{
    static auto *loader = new data::ImageLoader(&netImages());
    return *loader;
}

} // namespace app
