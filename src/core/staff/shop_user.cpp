/*
 * Writes the account as a JSON map that keeps its keys even without values: the password is empty,
 * a missing branch null.
 */
#include "core/staff/shop_user.h"

namespace core {

base::Json ShopUser::toJson() const
{
    base::Json out = base::Json::object();
    out["username"] = base::toStd(username);
    out["password"] = "";
    out["name"] = base::toStd(name);
    out["role"] = base::toStd(role);
    out["shopId"] = base::toStd(shopId);
    out["branchId"] = branchId ? base::Json(base::toStd(*branchId)) : base::Json();
    return out;
}

} // namespace core
