#pragma once

// What the live-selling home is opened with: the shop's repository (its products) and the
// storefront client of its opener (the online orders screen). Both borrowed; they outlive the
// page.

namespace data {
class PosRepository;
class StorefrontApi;
} // namespace data

namespace ui {

struct LiveHomeArgs
{
    data::PosRepository *repo = nullptr;
    data::StorefrontApi *api = nullptr;
};

} // namespace ui
