#pragma once

#include <cstdint>
#include <string>

// Everything more than one window uses. The main window holds it; the
// calibration and output windows read and write it directly.
struct Meter_State {
    std::int32_t ADC_Value = 0;
    std::int32_t Range_Value = 0;
    std::string Rx_Data;  // the last chunk as received, or its newest whole record
    double Cal_M = 0.0;
    double Cal_B = 0.0;
    std::int32_t Cal_Range = 0;
    bool Calibrated = false;
    std::int32_t Low_ADC = 0;
    std::int32_t High_ADC = 0;
    double Low_Reading = 0.0;
    double High_Reading = 0.0;
    double Volts = 0.0;
    double Zero_dBm = 0.0;
    std::string Data_File_Name;
    std::string Transfer_Port;
    bool Output_Enabled = false;
};
