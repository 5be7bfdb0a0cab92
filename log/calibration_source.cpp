#include "log/calibration_source.h"

#include "app/core/conversion_error.h"
#include "app/core/escaped_text.h"
#include "app/core/number_text.h"
#include "app/core/settings_file.h"
#include "app/core/shortened_text.h"

namespace {

// Keeps what the settings lines give; the window's position is not ours.
class Calibration_Target : public Calibration_Settings_Target {
public:
    explicit Calibration_Target(Calibration_Source& source)
        : Calibration_Settings_Target(source.cal_m, source.cal_b, source.cal_range),
          source_(source)
    {
    }
    // Each line applied is counted, so a line that fails can be named.
    void Set_Cal_M(double m) override
    {
        Calibration_Settings_Target::Set_Cal_M(m);
        ++lines_;
    }
    void Set_Cal_B(double b) override
    {
        Calibration_Settings_Target::Set_Cal_B(b);
        ++lines_;
    }
    void Set_Cal_Range(std::int32_t range) override
    {
        Calibration_Settings_Target::Set_Cal_Range(range);
        ++lines_;
    }
    void Set_Meter_Port(const std::string& path) override
    {
        source_.meter_port = path;
        ++lines_;
    }
    void Set_Transfer_Port(const std::string&) override { ++lines_; }
    void Set_Top(std::int32_t) override { ++lines_; }
    void Set_Left(std::int32_t) override { ++lines_; }

    // The lines are applied in order: the one that failed follows those taken.
    int Failed_Line() const { return lines_ + 1; }

private:
    Calibration_Source& source_;
    int lines_ = 0;
};

}  // namespace

Calibration_Source Load_Calibration(const Log_Options& options)
{
    Calibration_Source source;
    const std::string& path = options.settings_path;
    std::string unused_because;
    Calibration_Target target(source);
    try {
        Apply_Settings(Read_Settings_File(path), target);
        source.file_read = true;
        source.calibrated = source.cal_m != 0.0;  // a NaN slope counts as a calibration
        if (!source.calibrated)
            unused_because = path + " holds no calibration (m is 0)";
    } catch (const Io_Error& error) {
        source.cal_m = 0.0;
        source.cal_b = 0.0;
        source.cal_range = 0;
        unused_because = std::string(error.what());
        source.fault = unused_because;
    } catch (const Conversion_Error& error) {
        source.file_read = true;
        // A line of garbage may be long: cut as the window cuts its messages.
        source.fault =
            "line " + std::to_string(target.Failed_Line()) + ": " + Escape_Text(Shorten_For_Display(error.Message()));
        unused_because = path + " does not read as the window reads it, " + source.fault;
    }

    if (options.uncalibrated) {
        source.calibrated = false;
        source.description = "uncalibrated (--uncalibrated)";
    } else if (source.calibrated) {
        source.description = "calibration from " + path + ": m " + Format_General_Number(source.cal_m) + ", b " +
            Format_General_Number(source.cal_b) + ", range " + Format_Integer(source.cal_range);
    } else {
        source.description = "uncalibrated: " + unused_because;
    }
    return source;
}
