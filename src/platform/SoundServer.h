#pragma once
// Whether the system's sound server answers, asked where no one waits: a thread of its own
// connects to it, and gives up after 2 s. Qt's sound output asks the server in the window's
// thread and waits for its answer without end: a server that takes the connection and never
// answers held the window at a run's start. So the program hands Qt no sound until the server
// answered here.

#include <functional>

// Calls answered(whether the server answered) in the window's thread, after this call returns:
// within 2 s and a few milliseconds. Asks that are made while the server is asked share its
// answer.
void AskSoundServer(std::function<void(bool answers)> answered);
