#pragma once

// Work shared out to worker threads while the window's thread waits, repainting the window.

#include "Host.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace glyphsmith {

// `work(k)` for every k below `count`, on as many threads as the machine runs at once; the
// results in the order of k. The calling thread waits in `host.ProcessEvents()`. `work` may
// touch only what is its own or never changes meanwhile: never the session or the host. The
// first failure of a job is raised once every job has ended.
template <class Result>
std::vector<Result> RunOnWorkers(Host& host, std::size_t count, const std::function<Result(std::size_t)>& work)
{
    std::vector<std::future<Result>> futures;
    futures.reserve(count);
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    for (std::size_t k = 0; k < count; ++k) {
        auto promise = std::make_shared<std::promise<Result>>();
        futures.push_back(promise->get_future());
        pool.start([promise, &work, k] {
            try {
                promise->set_value(work(k));
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
    }
    for (auto& future : futures)
        while (future.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            host.ProcessEvents();
    std::vector<Result> results;
    results.reserve(count);
    for (auto& future : futures)
        results.push_back(future.get());
    return results;
}

} // namespace glyphsmith
