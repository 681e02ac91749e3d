#pragma once
// SIGTERM, SIGINT and SIGHUP (the terminal that started the program closed) as a request to
// end the program: the signal handler only writes a byte into a pipe, and the handler given
// here runs in the GUI thread when the event loop reads it. A signal that comes while the one
// before is still unread (the GUI thread is busy) ends the program at once, by its default
// action.

#include <functional>

// Installs the handler for the three signals (an empty one restores their default action). The
// handler gets the number of requests so far, counting this one.
void OnEndSignal(std::function<void(int requests)> handler);
