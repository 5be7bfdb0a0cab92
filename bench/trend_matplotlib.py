#!/usr/bin/python3
"""The yardstick for bench/trend_performance: a data file read and plotted
with matplotlib (Agg), every point drawn (no path simplification), times
taken by the data file's own rules (day-month-two-digit-year, a date alone
at midnight). Prints the time to the first picture, then the time of
redrawing the whole span and a hundredth of it.

    trend_matplotlib.py FILE PNG
"""
import datetime
import sys
import time

start = time.monotonic()
import matplotlib

matplotlib.use("Agg")
matplotlib.rcParams["path.simplify"] = False
matplotlib.rcParams["agg.path.chunksize"] = 100000
import matplotlib.pyplot as plt


def read(path):
    times = []
    values = []
    with open(path) as source:
        for line in source:
            fields = line.rstrip("\n").split(",")
            if len(fields) != 7:
                continue
            date, _, clock = fields[6].partition(" ")
            day, month, year = date.split("-")
            hour, minute, second = clock.split(":") if clock else ("0", "0", "0")
            try:
                times.append(datetime.datetime(2000 + int(year), int(month), int(day),
                                               int(hour), int(minute), int(second)))
                values.append(float(fields[0]))
            except ValueError:
                continue
    return times, values


times, values = read(sys.argv[1])
figure, axes = plt.subplots(figsize=(9.6, 6.0), dpi=100)
axes.plot(times, values, linewidth=1)
figure.savefig(sys.argv[2])
print(f"matplotlib first picture {1000 * (time.monotonic() - start):.0f} ms, {len(values)} points", file=sys.stderr)

for share in (1, 100):
    span = (times[-1] - times[0]) / share
    middle = times[0] + (times[-1] - times[0]) / 2
    axes.set_xlim(middle - span / 2, middle + span / 2)
    drawn = time.monotonic()
    figure.canvas.draw()
    print(f"matplotlib redraw zoom 1/{share} {1000 * (time.monotonic() - drawn):.1f} ms", file=sys.stderr)
