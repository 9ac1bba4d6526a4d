#include "core/rent/rent_payment.h"

namespace core {

QString RentPayment::receiptNo() const
{
    return (u'R' + id.right(6)).toUpper();
}

} // namespace core
