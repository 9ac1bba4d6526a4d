#pragma once

// The collections the server keeps, and the per-collection facts the record routes enforce.
// Records are schema-less JSON beyond these: the server stores the fields a client sends.

#include <span>
#include <string_view>

namespace server {

struct CollectionSpec
{
    const char *name;
    const char *id;          // the record API's `collectionId`
    const char *shopField;   // the field naming the record's shop (the access boundary)
    const char *uniqueField; // unique within a shop, or nullptr
    bool auth;               // user accounts: written through AccountService only
    bool appendOnly;         // records cannot be changed or deleted once written
    // A text field that sorts the collection's records into sets of their own (a shop
    // document's own collection), kept beside the record in a column indexed with the shop, so
    // a list or a count of one set reads that set alone; or nullptr.
    const char *subsetField;
};

// Every collection the record routes serve.
std::span<const CollectionSpec> allCollections();
// nullptr for a name the server does not keep.
const CollectionSpec *findCollection(std::string_view name);
const CollectionSpec &usersCollection();
const CollectionSpec &auditCollection();

} // namespace server
