/*
 * Lets the program queue output under a mutex while a detached thread pops it and does the
 * blocking writes with the mutex released. Data and descriptor switches travel through the same
 * queue, so a switch takes effect after the lines queued before it. An eventfd signals back when
 * the queue has run dry or a write has failed. The state has shared ownership, so the thread can
 * outlive the object.
 */
#include "log/output_writer.h"

#include <cerrno>
#include <cstdint>
#include <thread>

#include <sys/eventfd.h>
#include <unistd.h>

#include "app/core/write_all.h"

Output_Writer::Output_Writer(int fd) : shared_(std::make_shared<Shared>())
{
    shared_->event_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    shared_->first_fd = fd;
    // Detached and sharing its state: at the end the process need not wait
    // for a write that a stalled reader never lets finish.
    std::thread([shared = shared_, fd] { Work(shared, fd); }).detach();
}

Output_Writer::~Output_Writer()
{
    const std::lock_guard lock(shared_->mutex);
    // The thread leaves its loop when the queue is empty, so lines already taken are still written
    // after this is set.
    shared_->ending = true;
    shared_->wake.notify_one();
}

void Output_Writer::Tell(const Shared& shared)
{
    const std::uint64_t one = 1;
    (void)::write(shared.event_fd, &one, sizeof one);
}

void Output_Writer::Work(const std::shared_ptr<Shared>& shared, int fd)
{
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] { return !shared->items.empty() || shared->ending; });
        if (shared->items.empty())
            break;
        Item item = std::move(shared->items.front());
        shared->items.pop_front();
        // Set before the mutex is released: the popped item is no longer in the queue, and
        // All_Written would otherwise report it as done.
        shared->writing = true;
        lock.unlock();
        bool written = true;
        int error = 0;
        if (item.switch_to >= 0) {
            if (fd != shared->first_fd)
                ::close(fd);
            fd = item.switch_to;
        } else {
            written = Write_All(fd, item.bytes);
            error = errno;
        }
        lock.lock();
        shared->writing = false;
        // Bytes being written count against the bound until here; a switch item carries none.
        shared->held -= item.bytes.size();
        if (!written) {
            shared->failure = error;
            shared->items.clear();
            shared->held = 0;
            Tell(*shared);
            return;
        }
        if (shared->items.empty())
            Tell(*shared);
    }
    if (fd != shared->first_fd)
        ::close(fd);
}

bool Output_Writer::Take(std::string lines)
{
    const std::lock_guard lock(shared_->mutex);
    if (shared_->failure != 0)
        return true;  // the caller learns of the failure from Failure()
    // With 8388600 bytes held, 8 more fit and 9 are refused.
    if (shared_->held + lines.size() > Most_Held)
        return false;
    shared_->held += lines.size();
    shared_->items.push_back({std::move(lines), -1});
    shared_->wake.notify_one();
    return true;
}

void Output_Writer::Switch_To(int fd)
{
    const std::lock_guard lock(shared_->mutex);
    // Not counted in held, so a full queue does not refuse a switch.
    shared_->items.push_back({std::string(), fd});
    shared_->wake.notify_one();
}

int Output_Writer::Event_Handle() const
{
    return shared_->event_fd;
}

void Output_Writer::Acknowledge() const
{
    std::uint64_t count = 0;
    (void)::read(shared_->event_fd, &count, sizeof count);
}

bool Output_Writer::All_Written() const
{
    const std::lock_guard lock(shared_->mutex);
    return shared_->failure != 0 || (shared_->items.empty() && !shared_->writing);
}

int Output_Writer::Failure() const
{
    const std::lock_guard lock(shared_->mutex);
    return shared_->failure;
}
