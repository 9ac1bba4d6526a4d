#pragma once

// Document numbers from the shop's server: POST "/api/docs/numbers" {prefix, count, atLeast}
// answered {prefix, from, to}, a block no other device of the shop is ever given. The server's
// address and the session's token are read afresh for every request; without either, or
// without an answer within the time limit, there is no block (the document store then numbers
// from its own blocks or the shop's counter). Never throws. Event loop only.

#include "data/documents/doc_store.h"
#include "data/runtime/server_access.h"

namespace data {

// A source over `server` with a network manager of its own, shared by the source's copies.
DocNumberSource docNumbersFromServer(ServerAccess server, int timeoutMs = 8000);

// The block in a reply of the server, none when it is not a reply of the asked prefix.
std::optional<DocNumberBlock> docNumberBlockOf(const base::Json &reply, const QString &prefix, int count);

} // namespace data
