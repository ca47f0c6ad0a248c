/*
 * Two task runners. MainContextQueue posts to the GLib main context captured by Start: immediate
 * tasks gather in a pending queue drained by one idle source at a time, and delayed ones wait in a
 * timeout source before joining that queue. TaskThread owns a worker thread that runs ready tasks
 * in order and moves delayed ones into the ready queue once due. In the shown code Post returns
 * false for a null task, and the queue refuses posts until Start and after Stop.
 */
#include "platform/cef/common/task_queue.h"

namespace cef_tasks {

namespace {

// A delayed task for a main context: a timeout that hands the task to the
// queue when it fires, so it runs in order with what is posted then.
struct DelayedPost {
    MainContextQueue* queue;
    CefRefPtr<CefTask> task;
};

}  // namespace

void MainContextQueue::Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Takes a reference on the calling thread's default main context, so Start must run on the
    // thread that will run the tasks; RunsOnCurrentThread compares against that thread.
    context_ = g_main_context_ref_thread_default();
    owner_ = std::this_thread::get_id();
    running_ = true;
}

void MainContextQueue::Stop() {
    // Pending tasks are dropped without running; dropped goes out of scope after the lock's scope
    // ends, so the tasks are released without mutex_ held.
    std::deque<CefRefPtr<CefTask>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        dropped.swap(pending_);
        if (context_) {
            g_main_context_unref(context_);
            context_ = nullptr;
        }
    }
}

bool MainContextQueue::RunsOnCurrentThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_ && owner_ == std::this_thread::get_id();
}

bool MainContextQueue::Post(CefRefPtr<CefTask> task, int64_t delay_ms) {
    if (!task) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) {
        return false;
    }
    if (delay_ms > 0) {
        // After Stop the timeout's own Post finds running_ false and drops the task; the destroy
        // callback frees the DelayedPost either way.
        GSource* source = g_timeout_source_new(static_cast<guint>(delay_ms));
        auto* post = new DelayedPost{this, task};
        g_source_set_callback(
            source,
            [](gpointer data) -> gboolean {
                auto* p = static_cast<DelayedPost*>(data);
                p->queue->Post(p->task, 0);
                return G_SOURCE_REMOVE;
            },
            post, [](gpointer data) { delete static_cast<DelayedPost*>(data); });
        g_source_attach(source, context_);
        // After attaching, the context holds its own reference, so dropping this one keeps the
        // source alive until it runs.
        g_source_unref(source);
        return true;
    }
    pending_.push_back(std::move(task));
    // At most one idle source is attached per batch: three posts before the loop runs attach one
    // source, and RunPending runs all three in order.
    if (!scheduled_) {
        scheduled_ = true;
        GSource* source = g_idle_source_new();
        // Raised from idle priority to default, so the batch is not held back while other
        // default-priority sources keep firing.
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        g_source_set_callback(source, &MainContextQueue::Dispatch, this, nullptr);
        g_source_attach(source, context_);
        g_source_unref(source);
    }
    return true;
}

gboolean MainContextQueue::Dispatch(gpointer self) {
    static_cast<MainContextQueue*>(self)->RunPending();
    return G_SOURCE_REMOVE;
}

void MainContextQueue::RunPending() {
    std::deque<CefRefPtr<CefTask>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Clearing scheduled_ and taking the queue under the lock means a task that posts lands in
        // a fresh batch with its own idle source; the tasks run with the lock released.
        scheduled_ = false;
        batch.swap(pending_);
    }
    for (auto& task : batch) {
        task->Execute();
    }
}

void TaskThread::Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_) {
        return;
    }
    // Start on a running thread does nothing.
    running_ = true;
    stopping_ = false;
    thread_ = std::thread(&TaskThread::Run, this);
}

void TaskThread::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_) {
            return;
        }
        // The worker sees stopping_ at its next loop check, after any task in progress ends, and
        // leaves ready and delayed tasks unrun; they are cleared after the join.
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    ready_.clear();
    delayed_.clear();
}

bool TaskThread::RunsOnCurrentThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_ && thread_.get_id() == std::this_thread::get_id();
}

bool TaskThread::Post(CefRefPtr<CefTask> task, int64_t delay_ms) {
    if (!task) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Checking stopping_ as well refuses posts while Stop is in progress, before running_
        // drops.
        if (!running_ || stopping_) {
            return false;
        }
        if (delay_ms > 0) {
            // Keyed by due time on the steady clock, which changes to the wall clock do not move.
            delayed_.emplace(std::chrono::steady_clock::now() + std::chrono::milliseconds(delay_ms),
                             std::move(task));
        } else {
            ready_.push_back(std::move(task));
        }
    }
    // Notified after the lock is released, so the woken worker does not immediately block on
    // mutex_; the worker is the one waiting on wake_.
    wake_.notify_one();
    return true;
}

void TaskThread::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        auto now = std::chrono::steady_clock::now();
        // Due tasks go to the back of ready_, so they run after tasks that were already ready.
        while (!delayed_.empty() && delayed_.begin()->first <= now) {
            ready_.push_back(std::move(delayed_.begin()->second));
            delayed_.erase(delayed_.begin());
        }
        if (!ready_.empty()) {
            CefRefPtr<CefTask> task = std::move(ready_.front());
            ready_.pop_front();
            // The task runs without the lock so it can post to this thread, and its reference is
            // dropped before relocking so that its release also happens unlocked.
            lock.unlock();
            task->Execute();
            task = nullptr;
            lock.lock();
            continue;
        }
        // With nothing delayed it sleeps until a post or Stop notifies; otherwise until the
        // earliest due time, then loops to move it. A spurious wakeup just reruns the loop.
        if (delayed_.empty()) {
            wake_.wait(lock);
        } else {
            wake_.wait_until(lock, delayed_.begin()->first);
        }
    }
}

}  // namespace cef_tasks
