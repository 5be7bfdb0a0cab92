/*
 * Builds the live page as one string: style, the readings as they stand at now, the identity list
 * and the script. Live_Page derives the texts, the meter's state, the reading's age and its
 * staleness from one summary and one now, so they agree with each other. The script then finds the
 * same elements by their ids and rewrites them from the /events stream, so an id, a class or an
 * option value changed in the markup has to change in the script and the style as well.
 */
#include "remote/core/live_page.h"

#include "app/core/number_text.h"
#include "remote/core/lxi_identification.h"
#include "remote/core/meter_state.h"

namespace {

// The colours are variables on the root, so the dark scheme redefines just those five. Classes tie
// the rules to the state: the meter's state is a class on its element, and stale on the readouts
// section dims the numbers. A readout of 12 signs at 12vw takes 12 x 0.6 x 12 = 86.4% of the
// screen's width; with two columns the size halves to 6vw, 43.2% each.
constexpr const char* Style = R"(
:root { color-scheme: light dark; --ink: #111; --paper: #f4f4f0; --dim: #666; --lit: #0a7d2c; --warn: #b00020; }
@media (prefers-color-scheme: dark) { :root { --ink: #eee; --paper: #111; --dim: #999; --lit: #4cd964; --warn: #ff6b6b; } }
* { box-sizing: border-box; }
body { margin: 0; padding: 1rem; font-family: "DejaVu Sans", system-ui, sans-serif; background: var(--paper); color: var(--ink); }
header h1 { margin: 0; font-size: clamp(1.2rem, 4vw, 2.4rem); }
header p { margin: .2rem 0 0; color: var(--dim); }
.readouts { display: grid; grid-template-columns: 1fr; gap: .3rem 2rem; margin: 1rem 0; }
/* The longest readout, "0.00007716 V", is 12 signs of 0.6 em: one column
   of them fits a phone's width, two a wide screen's. */
.readout { font-family: "DejaVu Sans Mono", ui-monospace, monospace; font-weight: bold; white-space: nowrap;
  font-size: min(12vw, 8rem); line-height: 1.1; font-variant-numeric: tabular-nums; }
@media (min-width: 60rem) { .readouts { grid-template-columns: 1fr 1fr; } .readout { font-size: min(6vw, 12rem); } }
.readouts.stale .readout { color: var(--dim); }
.state { font-size: clamp(1rem, 3.5vw, 1.8rem); margin: .3rem 0; }
#meter.connected { color: var(--lit); }
#meter.gone, #meter.silent, #meter.not-connected, #stale, #link { color: var(--warn); font-weight: bold; }
.details { font-size: clamp(.9rem, 2.8vw, 1.3rem); margin: .3rem 0; }
.trend { margin-top: 1rem; }
.trend canvas { width: 100%; height: clamp(8rem, 25vh, 20rem); border: 1px solid var(--dim); display: block; margin-top: .3rem; }
.identity { margin-top: 1rem; color: var(--dim); font-size: .95rem; overflow-wrap: anywhere; }
.identity dt { font-weight: bold; } .identity dd { margin: 0 0 .3rem 1rem; }
)";

// Each reading event replaces the shown values and joins the trend, which drops points older than
// 600 s; a meter event changes only the state. The age is the one sent with the reading plus the
// time since it arrived, so it grows between events without comparing two machines' clocks, and
// past 3 s the page turns stale. draw puts now at the right edge: with a first point 30 s old the
// span is 30 s and that point sits at the left. A flat trend is widened by 1 each way, which keeps
// y from dividing by zero.
constexpr const char* Script = R"(
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);
  const Trend_Seconds = 600, Stale_Seconds = 3;
  const quantities = ["volts", "dBV", "dBm", "dBr"];
  let latest = null, receivedAt = 0, meter = $("meter").textContent, linked = true;
  const trend = [];
  const choice = $("quantity");
  try { const kept = localStorage.getItem("oscarel.trend"); if (quantities.includes(kept)) choice.value = kept; } catch (e) {}
  choice.addEventListener("change", () => { try { localStorage.setItem("oscarel.trend", choice.value); } catch (e) {} draw(); });

  function ageSeconds() { return latest ? latest.age + (Date.now() - receivedAt) / 1000 : null; }
  function showState() {
    const age = ageSeconds();
    const stale = age !== null && age > Stale_Seconds;
    $("meter").textContent = meter;
    $("meter").className = meter.replace(" ", "-");
    $("stale").hidden = !stale;
    $("readouts").classList.toggle("stale", stale);
    $("age").textContent = age === null ? "no reading yet" : age < 60 ? age.toFixed(1) + " s" : Math.floor(age / 60) + " min";
    $("link").hidden = linked;
  }
  function show(reading) {
    latest = reading; receivedAt = Date.now();
    $("volts").textContent = reading.readouts.volts;
    $("dBV").textContent = reading.readouts.dBV;
    $("dBm").textContent = reading.readouts.dBm;
    $("dBr").textContent = reading.readouts.dBr;
    $("count").textContent = reading.count;
    $("range").textContent = reading.range;
    $("calibration").textContent = reading.calibrated ? "calibrated" : "uncalibrated";
    $("impedance").textContent = reading.impedance;
    $("zero").textContent = reading.zero_dBm === null ? "-" : reading.zero_dBm;
    meter = reading.meter;
    trend.push({ at: receivedAt, volts: reading.volts, dBV: reading.dBV, dBm: reading.dBm, dBr: reading.dBr });
    while (trend.length && trend[0].at < receivedAt - Trend_Seconds * 1000) trend.shift();
    showState();
  }
  function draw() {
    const canvas = $("trend"), scale = window.devicePixelRatio || 1;
    canvas.width = Math.max(1, Math.round(canvas.clientWidth * scale));
    canvas.height = Math.max(1, Math.round(canvas.clientHeight * scale));
    const g = canvas.getContext("2d");
    g.clearRect(0, 0, canvas.width, canvas.height);
    const key = choice.value, now = Date.now();
    const points = trend.filter((p) => p[key] !== null && Number.isFinite(p[key]));
    const ink = getComputedStyle(document.body).color;
    g.fillStyle = ink; g.strokeStyle = ink; g.lineWidth = 2 * scale;
    g.font = (12 * scale) + "px sans-serif";
    if (!points.length) { g.fillText("no readings yet", 8 * scale, 20 * scale); return; }
    let low = Math.min(...points.map((p) => p[key])), high = Math.max(...points.map((p) => p[key]));
    if (high - low < 1e-12) { low -= 1; high += 1; }
    const pad = 20 * scale, w = canvas.width, h = canvas.height;
    // The time since the page's first reading, up to the 10 minutes kept.
    const span = Math.min(Trend_Seconds * 1000, Math.max(1000, now - points[0].at));
    const x = (t) => w - (now - t) / span * w;
    const y = (v) => h - pad - (v - low) / (high - low) * (h - 2 * pad);
    g.beginPath();
    points.forEach((p, i) => (i ? g.lineTo(x(p.at), y(p[key])) : g.moveTo(x(p.at), y(p[key]))));
    g.stroke();
    g.fillText(high.toPrecision(5) + " " + (key === "volts" ? "V" : key), 4 * scale, 14 * scale);
    g.fillText(low.toPrecision(5) + " " + (key === "volts" ? "V" : key), 4 * scale, h - 4 * scale);
    const seconds = Math.round(span / 1000);
    const last = "the last " + (seconds < 120 ? seconds + " s" : Math.round(seconds / 60) + " min");
    g.fillText(last, w - g.measureText(last).width - 4 * scale, h - 4 * scale);
  }
  let source = null;
  function follow() {
    source = new EventSource("/events");
    source.addEventListener("open", () => { linked = true; showState(); });
    source.addEventListener("reading", (e) => show(JSON.parse(e.data)));
    source.addEventListener("meter", (e) => { meter = JSON.parse(e.data).meter; showState(); });
    source.addEventListener("error", () => {
      linked = false; showState();
      // A stream refused for good is asked for again, as the browser does
      // by itself for one that was cut.
      if (source.readyState === EventSource.CLOSED) setTimeout(follow, 2000);
    });
  }
  setInterval(showState, 200);
  setInterval(draw, 1000);
  window.addEventListener("resize", draw);
  follow();
})();
)";

// An empty field shows as a dash instead of a blank entry. The result is already escaped and must
// not be escaped again.
std::string Text_Or_Dash(const std::string& text)
{
    return text.empty() ? "-" : Markup_Escaped(text);
}

}  // namespace

std::string Live_Page(const Publisher_Summary& summary, const Instrument_Identity& identity,
                      const std::vector<std::string>& resources, std::chrono::steady_clock::time_point now)
{
    // A sequence of 0 stands for no reading yet. The inputs then mean nothing, so every use of
    // them below hangs on read.
    const bool read = summary.latest.sequence != 0;
    const Readout_Inputs& inputs = summary.latest.inputs;
    Readout_Texts texts{"-", "-", "-", "-"};
    if (read)
        texts = Compute_Readouts(inputs).captions;
    const Meter_State state = Meter_State_Of(summary, now);
    const std::string state_text = Meter_State_Text(state);
    // Before the first reading there is no age; the 0 put in its place is not shown, as the markup
    // tests read first.
    const double age = Reading_Age_Seconds(summary, now).value_or(0.0);
    // Without a reading nothing is stale: the page says "no reading yet" instead.
    const bool stale = read && !Is_Fresh(summary, now);
    const std::string& title = identity.name;

    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    // The title can hold markup characters and is escaped, while Style goes in raw: a browser does
    // not decode entities inside a style element, so escaped quotes would break its font names.
    page += "<title>" + Markup_Escaped(title) + " - Oscarel</title>\n<style>" + Style + "</style>\n</head>\n<body>\n";
    page += "<header><h1 id=\"name\">" + Markup_Escaped(title) + "</h1>\n<p>" +
        Markup_Escaped(identity.manufacturer + " " + identity.model) + " RF voltmeter on " +
        Markup_Escaped(Machine_Name()) + "</p></header>\n";
    // The stale class is set here as well as by the script, so old readouts are dim from the first
    // display.
    page += std::string("<main>\n<section id=\"readouts\" class=\"readouts") + (stale ? " stale" : "") + "\">\n";
    page += "<output class=\"readout\" id=\"volts\">" + Markup_Escaped(texts.volts) + "</output>\n";
    page += "<output class=\"readout\" id=\"dBV\">" + Markup_Escaped(texts.dbv) + "</output>\n";
    page += "<output class=\"readout\" id=\"dBm\">" + Markup_Escaped(texts.dbm) + "</output>\n";
    page += "<output class=\"readout\" id=\"dBr\">" + Markup_Escaped(texts.dbr) + "</output>\n</section>\n";
    // "not connected" has to become the one class "not-connected". Left with its space it would be
    // two classes, and the second, "connected", would match the rule that colours a working meter.
    std::string state_class = state_text;
    for (char& c : state_class) {
        if (c == ' ')
            c = '-';
    }
    // state_text needs no escaping, being one of Meter_State_Text's fixed words. An age below 0 is
    // shown as 0. The link warning is served hidden, since only the running script can tell that
    // the stream broke.
    page += "<p class=\"state\">Meter: <span id=\"meter\" class=\"" + state_class + "\">" + state_text +
        "</span> &middot; reading's age: <span id=\"age\">" +
        (read ? Format_Fixed(age > 0 ? age : 0.0, 1) + " s" : std::string("no reading yet")) + "</span> " +
        "<span id=\"stale\"" + (stale ? "" : " hidden") + ">stale</span> " +
        "<span id=\"link\" hidden>no connection to the program</span></p>\n";
    page += "<p class=\"details\">Record: count <span id=\"count\">" +
        (read ? Format_Integer(inputs.adc_value) : std::string("-")) + "</span>, range <span id=\"range\">" +
        (read ? Format_Integer(inputs.range_value) : std::string("-")) + "</span></p>\n";
    // Three outcomes, not two: without a reading the calibration is a dash, so an unset flag is
    // not shown as "uncalibrated".
    page += "<p class=\"details\">Calibration: <span id=\"calibration\">" +
        std::string(read && inputs.calibrated ? "calibrated"
                        : read                ? "uncalibrated"
                                              : "-") +
        "</span> &middot; dBm into <span id=\"impedance\">" +
        (read ? Format_Integer(inputs.impedance) : std::string("-")) +
        "</span> &Omega; &middot; 0 dBr is <span id=\"zero\">" +
        (read ? Format_General_Number(inputs.zero_dbm) : std::string("-")) + "</span> dBm</p>\n";
    // Each option value doubles as the key the script uses to pick a number out of a trend point,
    // so it must match the script's quantities list letter for letter. The canvas stays empty
    // without the script.
    page += "<section class=\"trend\"><label>The last 10 minutes of "
            "<select id=\"quantity\"><option value=\"volts\">volts</option><option value=\"dBV\">dBV</option>"
            "<option value=\"dBm\">dBm</option><option value=\"dBr\">dBr</option></select></label>"
            "<canvas id=\"trend\"></canvas></section>\n";
    // The script touches none of this list, so it stays as served until the page is loaded again.
    page += "<section class=\"identity\"><dl>\n";
    page += "<dt>Manufacturer</dt><dd id=\"manufacturer\">" + Text_Or_Dash(identity.manufacturer) + "</dd>\n";
    page += "<dt>Model</dt><dd id=\"model\">" + Text_Or_Dash(identity.model) + "</dd>\n";
    page += "<dt>Serial number</dt><dd id=\"serial\">" + Text_Or_Dash(identity.serial) + "</dd>\n";
    page += "<dt>Firmware</dt><dd id=\"firmware\">" + Text_Or_Dash(identity.firmware) + "</dd>\n";
    page += "<dt>Host</dt><dd id=\"host\">" + Text_Or_Dash(Machine_Name()) + "</dd>\n";
    page += "<dt>VISA resources</dt><dd id=\"resources\">";
    if (resources.empty())
        page += "none (no SCPI service runs)";
    for (const std::string& resource : resources)
        page += "<code>" + Markup_Escaped(resource) + "</code><br>";
    page += "</dd>\n<dt>Machine-readable</dt><dd><a href=\"/lxi/identification\">/lxi/identification</a>, "
            "<a href=\"/reading.json\">/reading.json</a>, <a href=\"/events\">/events</a>, "
            "<a href=\"/metrics\">/metrics</a></dd>\n</dl></section>\n</main>\n";
    // The script comes after the markup because it looks up the meter and quantity elements as
    // soon as it runs. It goes in raw, as entities are not decoded inside a script element either.
    page += std::string("<script>") + Script + "</script>\n</body>\n</html>\n";
    return page;
}
