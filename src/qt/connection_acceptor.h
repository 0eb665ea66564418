// Taking one waiting connection off a listening socket, with the reason when
// none was taken. The toolkit's own accepting cannot tell running out of file
// descriptors from having nothing to accept (it then retries at once, forever),
// so the server accepts through this instead.
#pragma once

#include <QtGlobal>

namespace dialer {

enum class AcceptOutcome {
  Accepted,        // descriptor holds the new connection
  NoneWaiting,     // the backlog is empty
  Dropped,         // that connection was lost before it could be taken; try the next
  OutOfResources,  // no descriptor or memory for it now: rest and try later
};

struct AcceptResult {
  AcceptOutcome outcome;
  qintptr descriptor = -1;
};

// Never blocks: the listening socket is non-blocking.
AcceptResult AcceptConnection(qintptr listeningDescriptor);

// Closes an accepted connection nothing else has taken over.
void CloseConnection(qintptr descriptor);

}  // namespace dialer
