#pragma once

// Cuts the TCP connection of a request that is being handled, so no reply reaches the
// client (fault injection: "the write happened but the reply was lost"). The HTTP library
// does not hand its sockets to handlers, so the socket is found by the connection's two
// port numbers. POSIX only; elsewhere it reports false and the caller answers normally.

namespace server {

bool dropConnection(int localPort, int remotePort);

} // namespace server
