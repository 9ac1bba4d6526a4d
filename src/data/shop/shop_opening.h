#pragma once

// The records of a shop signed up on this device: the owner's profile (users/<uid>: name,
// e-mail and phone as typed, role "Admin", shopId = uid, createdAt as the server's time) and
// the shop (shops/<uid>: name + " Shop", ownerId, createdAt), written in one batch through the
// document facade, so the backend stores both or neither. Event loop only.

#include <QCoro/QCoroTask>

#include <QString>

namespace core {
class FirebaseFirestore;
} // namespace core

namespace data {

struct ShopOwner
{
    QString uid; // the account just made; the shop's id too
    QString name;
    QString email;
    QString phone;
};

// Fails with the backend's error when the batch is refused; nothing of it is stored then.
// `docs` must outlive the task.
QCoro::Task<> openShopRecords(core::FirebaseFirestore &docs, ShopOwner owner);

} // namespace data
