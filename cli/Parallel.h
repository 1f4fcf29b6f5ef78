#pragma once
// Work on a few threads.
#include <functional>

// Runs work() on `threads` threads, this one among them, and waits for all. The
// first exception one lets out is raised here again once every thread has ended.
void RunOnThreads(unsigned threads, const std::function<void()>& work);
