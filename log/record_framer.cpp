#include "log/record_framer.h"

void Record_Framer::Append(std::string_view bytes)
{
    lines_.Feed(record_start_.Take(bytes), [this](std::string_view line, std::string_view line_end, Cut) {
        if (line.empty())
            return;
        std::string record(line);
        record += line_end;
        ready_.push_back(std::move(record));
    });
}

bool Record_Framer::Next(std::string& record)
{
    if (ready_.empty())
        return false;
    record.swap(ready_.front());
    ready_.pop_front();
    return true;
}

void Record_Framer::Clear()
{
    lines_.Reset();
    ready_.clear();
    record_start_.Restart();
}
