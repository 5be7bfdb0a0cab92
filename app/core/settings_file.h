#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// saved_settings.cfg: seven lines, each ended by LF.
struct Settings_Values {
    double cal_m = 0.0;
    double cal_b = 0.0;
    std::int32_t cal_range = 0;
    std::string meter_port;
    std::string transfer_port;
    std::int32_t top = 0;
    std::int32_t left = 0;
};

std::string Encode_Settings(const Settings_Values& values);

// Where loaded values go, one by one as they are read.
class Settings_Target {
public:
    virtual ~Settings_Target() = default;
    virtual void Set_Cal_M(double m) = 0;
    virtual void Set_Cal_B(double b) = 0;
    virtual void Set_Cal_Range(std::int32_t range) = 0;
    virtual void Set_Meter_Port(const std::string& path) = 0;
    virtual void Set_Transfer_Port(const std::string& path) = 0;
    virtual void Set_Top(std::int32_t top) = 0;
    virtual void Set_Left(std::int32_t left) = 0;
};

// A target that keeps the three calibration lines in the variables given.
class Calibration_Settings_Target : public Settings_Target {
public:
    Calibration_Settings_Target(double& m, double& b, std::int32_t& range) : m_(m), b_(b), range_(range) {}
    void Set_Cal_M(double m) override { m_ = m; }
    void Set_Cal_B(double b) override { b_ = b; }
    void Set_Cal_Range(std::int32_t range) override { range_ = range; }

private:
    double& m_;
    double& b_;
    std::int32_t& range_;
};

// Applies the seven lines in order; lines end at LF, CR or CR LF and missing
// lines read as empty. A line that does not convert throws Conversion_Error
// with the lines before it already applied.
void Apply_Settings(std::string_view contents, Settings_Target& target);

// Throws Io_Error when the file cannot be read.
std::string Read_Settings_File(const std::string& path);

// Replaces the file as a whole: the new contents go to a temporary file in the
// same directory, are flushed to disk and renamed over it, so a failed save
// leaves the previous file intact. A new file gets rw for everyone less the
// umask; an existing one keeps its permissions; a read-only file is left alone.
// Throws Io_Error on failure.
void Write_Settings_File(const std::string& path, const std::string& contents);
