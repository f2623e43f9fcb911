#pragma once

#include "platform/db/Recordset.h"

namespace members {

// A member's, an insured's or a provider's name and address from the current row of its
// table's columns of the same names (FirstName ... ZipCode).
template <class Record> void readNameAddress(const db::Recordset& rs, Record& r)
{
    r.firstName = rs.text("FirstName");
    r.lastName = rs.text("LastName");
    r.middleName = rs.text("MiddleName");
    r.addressLine1 = rs.text("AddressLine1");
    r.addressLine2 = rs.text("AddressLine2");
    r.city = rs.text("City");
    r.state = rs.text("State");
    r.zipCode = rs.text("ZipCode");
}

} // namespace members
