#include "trend/background_read.h"

#include <atomic>
#include <exception>
#include <thread>

struct Background_Read::Shared {
    std::atomic<bool> done{false};
    Read_Files result;  // written by the reading thread before `done`, read by the window after it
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
    }).detach();
}

bool Background_Read::Done() const
{
    return shared_->done.load(std::memory_order_acquire);
}

Read_Files Background_Read::Take()
{
    return std::move(shared_->result);
}
