#pragma once
// Runs tasks on a few threads.
#include <functional>

// Runs task(i) for every i in [0, count) on up to `jobs` threads (on this one when
// jobs is 1), taking the indices in order. The first exception a task lets out
// stops the handing out; it is raised here again once every thread has ended.
void RunParallel(size_t count, unsigned jobs, const std::function<void(size_t)>& task);

// The cores this process may run on.
unsigned AvailableCores();
