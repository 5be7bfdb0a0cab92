// The four readouts and the dBr zero.
#include <QComboBox>

#include "app/core/number_parse.h"
#include "app/main_form.h"
#include "measure/core/readouts.h"
#include "remote/core/reading_publisher.h"

// Turns the current count and range, with calibration, impedance and dBr zero, into the four label
// texts, and keeps the volts in Volts. Zero_ButtonClick takes its new zero from those kept volts,
// so it refers to the last pass through here, not to a fresh reading.
void TMain_Form::Update_Readouts()
{
    const Readout_Inputs inputs{.adc_value = ADC_Value,
                                .range_value = Range_Value,
                                .calibrated = Calibrated,
                                .cal_m = Cal_M,
                                .cal_b = Cal_B,
                                .cal_range = Cal_Range,
                                .impedance = Impedance(),
                                .zero_dbm = Zero_dBm};
    const Readouts readouts = Compute_Readouts(inputs);
    if (Publisher)
        Publisher->Publish(inputs);
    Volts = readouts.volts;
    Calc_Value_Label->setText(QString::fromStdString(readouts.captions.volts));
    dBV_Value_Label->setText(QString::fromStdString(readouts.captions.dbv));
    dBm_Value_Label->setText(QString::fromStdString(readouts.captions.dbm));
    dBr_Value_Label->setText(QString::fromStdString(readouts.captions.dbr));
}

void TMain_Form::Zero_ButtonClick()
{
    // The labels are not redrawn here; dBr follows the new zero from the next Update_Readouts on.
    Zero_dBm = Compute_Zero_dBm(Volts, Impedance());
    if (Publisher)
        Publisher->Set_Scaling({Impedance(), Zero_dBm});
}

void TMain_Form::Impedance_Changed()
{
    // Text that is no integer makes Parse_Integer throw before the assignment, so impedance_ keeps
    // its previous value.
    impedance_ = Parse_Integer(Impedance_ComboBox->currentText().toStdString());
}
