#include "trend/background_read.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

struct Background_Read::Shared {
    std::atomic<bool> done{false};
    Read_Files result;  // written by the reading thread before `done`, read by the window after it
    std::mutex mutex;   // held while `done_call` runs or is dropped
    std::function<void()> done_call;
};

Background_Read::Background_Read(const File_Paths& paths, Quantity quantity, std::size_t first_colour)
    : shared_(std::make_shared<Shared>())
{
    std::thread([shared = shared_, paths, quantity, first_colour] {
        try {
            shared->result = Read_Traces(paths, quantity, first_colour);
        } catch (const std::exception& error) {
            shared->result = Read_Files();
            shared->result.errors.emplace_back(error.what());
        }
        shared->done.store(true, std::memory_order_release);
        const std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->done_call)
            shared->done_call();
    }).detach();
}

Background_Read::~Background_Read()
{
    // From here on the reading thread calls nothing of its owner's.
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->done_call = nullptr;
}

void Background_Read::When_Done(std::function<void()> done)
{
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    if (Done())
        done();
    else
        shared_->done_call = std::move(done);
}

bool Background_Read::Done() const
{
    return shared_->done.load(std::memory_order_acquire);
}

Read_Files Background_Read::Take()
{
    return std::move(shared_->result);
}
