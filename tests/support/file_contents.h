#pragma once

// Whole files as bytes, for tests that set up or look at the files the
// program reads and writes.
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

// Nothing when the file cannot be opened.
inline std::optional<std::string> Read_File(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// The bytes of the file, or none when it cannot be opened.
inline std::string File_Bytes(const std::filesystem::path& path)
{
    return Read_File(path).value_or("");
}

// A test whose set-up cannot be written stops there.
inline void Write_File(const std::filesystem::path& path, const std::string& contents)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}
