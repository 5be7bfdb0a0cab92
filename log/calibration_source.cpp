#include "log/calibration_source.h"

#include "app/core/conversion_error.h"
#include "app/core/number_text.h"
#include "app/core/settings_file.h"

namespace {

// Keeps what the settings lines give; the window's position is not ours.
class Calibration_Target : public Calibration_Settings_Target {
public:
    explicit Calibration_Target(Calibration_Source& source)
        : Calibration_Settings_Target(source.cal_m, source.cal_b, source.cal_range),
          source_(source)
    {
    }
    void Set_Meter_Port(const std::string& path) override { source_.meter_port = path; }
    void Set_Transfer_Port(const std::string&) override {}
    void Set_Top(std::int32_t) override {}
    void Set_Left(std::int32_t) override {}

private:
    Calibration_Source& source_;
};

}  // namespace

Calibration_Source Load_Calibration(const Log_Options& options)
{
    Calibration_Source source;
    const std::string& path = options.settings_path;
    std::string unused_because;
    try {
        Calibration_Target target(source);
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
    } catch (const Conversion_Error& error) {
        source.file_read = true;
        unused_because = path + " does not read as the window reads it: " + error.Message();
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
