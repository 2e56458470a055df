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
#include <optional>
#include <vector>

namespace glyphsmith {

namespace detail {

template <class Result>
std::optional<std::vector<Result>> RunOnWorkers(Host& host, std::size_t count,
                                                const std::function<Result(std::size_t)>& work, bool stoppable,
                                                const std::function<void(std::size_t)>& done)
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
    for (std::size_t k = 0; k < count; ++k) {
        while (futures[k].wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            host.ProcessEvents();
            if (stoppable && host.StopRequested()) {
                pool.clear(); // the jobs not begun; those running are waited for
                pool.waitForDone();
                return std::nullopt;
            }
        }
        if (done)
            done(k + 1);
    }
    if (stoppable && host.StopRequested())
        return std::nullopt; // the jobs may have ended on the stop
    std::vector<Result> results;
    results.reserve(count);
    for (auto& future : futures)
        results.push_back(future.get());
    return results;
}

} // namespace detail

// `work(k)` for every k below `count`, on as many threads as the machine runs at once; the
// results in the order of k. The calling thread waits in `host.ProcessEvents()`. `work` may
// touch only what is its own or never changes meanwhile: never the session or the host. The
// first failure of a job is raised once every job has ended.
template <class Result>
std::vector<Result> RunOnWorkers(Host& host, std::size_t count, const std::function<Result(std::size_t)>& work)
{
    return *detail::RunOnWorkers<Result>(host, count, work, false, {});
}

// RunOnWorkers that a stop asked of the host ends: the jobs not begun are dropped, those
// running waited for, and nothing is given. `done(n)` is told once the first n results are in.
template <class Result>
std::optional<std::vector<Result>> RunOnWorkersUntilStopped(Host& host, std::size_t count,
                                                            const std::function<Result(std::size_t)>& work,
                                                            const std::function<void(std::size_t done)>& done = {})
{
    return detail::RunOnWorkers<Result>(host, count, work, true, done);
}

} // namespace glyphsmith
