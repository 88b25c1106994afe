#pragma once

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

// One computation at a time, on a thread of its own, from the latest inputs:
// inputs given while one runs are started when it ends (the older result is
// still taken, so a held stepper sees the figures move); a result older than
// the one taken is dropped, whether it came from the thread or was known at
// once (settle). Teardown asks the one under way to stop and waits for it.
// The results reach take on the thread that owns the job.
template <typename Inputs, typename Result>
class LatestJob {
public:
    // keepGoing turns false once the job is torn down; a long computation may
    // ask it and stop early (its result is then never taken).
    using Compute = std::function<Result(const Inputs &, const std::function<bool()> &keepGoing)>;
    using Take = std::function<void(Result)>;

    LatestJob(Compute compute, Take take) : compute_(std::move(compute)), take_(std::move(take)) {
        pool_.setMaxThreadCount(1);
        QObject::connect(&watcher_, &QFutureWatcherBase::finished, &watcher_, [this] { finished(); });
    }
    ~LatestJob() {
        watcher_.disconnect();
        watcher_.cancel();
        pool_.waitForDone();
    }
    LatestJob(const LatestJob &) = delete;
    LatestJob &operator=(const LatestJob &) = delete;

    // New inputs, computed on the thread.
    void request(Inputs inputs) {
        ++generation_;
        latest_ = std::move(inputs);
        if (!running_) start();
    }
    // A result known without the thread (no work, or little): taken at once as the newest.
    void settle(Result result) {
        latest_.reset();
        deliver(++generation_, std::move(result));
    }
    // Blocks until the latest inputs' result has been taken.
    void waitForResult() {
        while (!isCurrent() && latest_) {
            if (!running_) start();
            watcher_.waitForFinished();
            finished();
        }
    }

    bool isCurrent() const { return resultGeneration_ == generation_; }
    bool isRunning() const { return running_; }
    // How many results have been asked for, at once or on the thread.
    std::uint64_t generation() const { return generation_; }

private:
    void start() {
        running_ = true;
        runningGeneration_ = generation_;
        watcher_.setFuture(QtConcurrent::run(&pool_, [compute = compute_, inputs = *latest_](QPromise<Result> &promise) {
            promise.addResult(compute(inputs, [&promise] { return !promise.isCanceled(); }));
        }));
    }
    void finished() {
        if (!running_) return;
        running_ = false;
        const QFuture<Result> future = watcher_.future();
        if (future.resultCount() > 0) deliver(runningGeneration_, future.result());
        if (!isCurrent() && latest_) start();
    }
    void deliver(std::uint64_t generation, Result result) {
        if (generation <= resultGeneration_) return;
        resultGeneration_ = generation;
        take_(std::move(result));
    }

    Compute compute_;
    Take take_;
    std::optional<Inputs> latest_;
    std::uint64_t generation_ = 0;
    std::uint64_t resultGeneration_ = 0;
    std::uint64_t runningGeneration_ = 0;
    bool running_ = false;
    QThreadPool pool_;
    QFutureWatcher<Result> watcher_;
};
