#pragma once

// What a counter adds to orders it did not write, the collection "orders_meta" (one document
// per order id): the queue number a counter gave an order that arrived without one, so every
// device calls it by the same number. Borrows the repository, which must outlive it;
// event-loop thread.

#include <QString>

namespace data {

class PosRepository;

class OrderMetaBook
{
public:
    explicit OrderMetaBook(PosRepository &repo)
        : _repo(&repo)
    {
    }

    // Merges `queueNumber` into the order's meta document.
    void setQueueNumber(const QString &orderId, qint64 number) const;

private:
    PosRepository *_repo;
};

} // namespace data
