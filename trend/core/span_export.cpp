/*
 * Copies the lines of a data file that parse and lie in a time span to another file. The source is
 * read in blocks that a Line_Splitter cuts into lines; a callback parses each one, and writes and
 * counts it if it is in the span. A failure throws, and lines written before it may stay in the
 * target, so a caller that needs all or nothing passes a scratch file.
 */
#include "trend/core/span_export.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "output/core/data_line.h"
#include "trend/core/file_error.h"
#include "trend/core/line_splitter.h"

namespace {

class Output_File {
public:
    explicit Output_File(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb"))
    {
        if (file_ == nullptr)
            Throw_File_Error("Cannot write", path_, errno);
    }
    ~Output_File()
    {
        if (file_ != nullptr)
            std::fclose(file_);
    }
    Output_File(const Output_File&) = delete;
    Output_File& operator=(const Output_File&) = delete;

    void Write_Line(std::string_view line)
    {
        if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fputc('\n', file_) == EOF)
            Throw_File_Error("Cannot write", path_, errno);
    }

    // The stream is buffered, so a full disk may show only here, and the destructor would drop
    // that error. file_ is cleared first because fclose ends the stream even when it fails, and
    // the destructor must not close it again.
    void Close()
    {
        FILE* file = file_;
        file_ = nullptr;
        if (std::fclose(file) != 0)
            Throw_File_Error("Cannot write", path_, errno);
    }

private:
    std::string path_;
    FILE* file_;
};

}  // namespace

std::size_t Export_Span(const std::string& source_path, std::int64_t t0_ms, std::int64_t t1_ms,
                        const std::string& target_path)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> source(std::fopen(source_path.c_str(), "rb"), &std::fclose);
    if (source == nullptr)
        Throw_File_Error("Cannot open", source_path, errno);
    // Opening the target for writing empties it: were it the source, the
    // data file itself would be lost.
    struct stat source_stat {
    }, target_stat{};
    // Device and inode identify the file itself, so a link or another spelling of the path is
    // caught too. A target that does not exist yet fails stat and passes.
    if (::fstat(::fileno(source.get()), &source_stat) == 0 && ::stat(target_path.c_str(), &target_stat) == 0 &&
        source_stat.st_dev == target_stat.st_dev && source_stat.st_ino == target_stat.st_ino)
        throw std::runtime_error("Cannot write \"" + target_path + "\": it is the file being exported");
    Output_File target(target_path);
    // Every line the parser accepts is exactly the text Format_Data_Line
    // would give, so the line is copied as it stands.
    std::size_t written = 0;
    Line_Splitter splitter;
    auto on_line = [&](std::string_view text) {
        const auto line = Parse_Data_Line(text);
        if (line && line->time_ms >= t0_ms && line->time_ms <= t1_ms) {
            target.Write_Line(text);
            ++written;
        }
        return line.has_value();
    };
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), source.get());
        if (got > 0)
            splitter.Feed(std::string_view(buffer.data(), got), on_line);
        // A short block means the end of the file or a read error; ferror tells which.
        if (got < buffer.size()) {
            if (std::ferror(source.get()) != 0)
                Throw_File_Error("Cannot read", source_path, EIO);
            break;
        }
    }
    target.Close();
    return written;
}
