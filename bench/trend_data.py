#!/usr/bin/python3
"""Writes N lines of Oscarel's data-file format, one a second from
14-12-25 00:00:00 on, a slow drift with noise, as a bench meter would log
them: volts,dBV,dBm,dBr,count,range,date-time. With --jsonl, the same
readings as oscarel-log's JSON lines, their time in ISO 8601 with its zone.

    trend_data.py [--jsonl] N FILE
"""
import math
import random
import sys


def days_in_month(year, month):
    if month == 2:
        return 29 if year % 4 == 0 and (year % 100 != 0 or year % 400 == 0) else 28
    return 30 if month in (4, 6, 9, 11) else 31


def main():
    args = sys.argv[1:]
    jsonl = args[0] == "--jsonl"
    if jsonl:
        args = args[1:]
    count = int(args[0])
    random.seed(8920)
    year, month, day = 2025, 12, 14
    hour = minute = second = 0
    date = f"{day}-{month}-{year % 100:02d}"
    lines = []
    with open(args[1], "w", buffering=1 << 20) as out:
        adc = 19753.0
        for i in range(count):
            adc += random.gauss(0, 3) + 40 * math.sin(i / 20000.0) / 20000.0
            counts = int(adc)
            volts = counts / 160000.0
            dbv = 20 * math.log10(volts)
            if jsonl:
                stamp = f"{year:04d}-{month:02d}-{day:02d}T{hour:02d}:{minute:02d}:{second:02d}.000+01:00"
                lines.append(f'{{"time":"{stamp}","volts":{volts:.5f},"dBV":{dbv:.2f},"dBm":{dbv + 2.22:.2f},'
                             f'"dBr":{dbv + 2.22:.2f},"count":{counts},"range":3,"calibrated":false,'
                             f'"impedance":50,"zero_dBm":0}}\n')
            elif hour == 0 and minute == 0 and second == 0:
                stamp = date
                lines.append(f"{volts:.5f},{dbv:+.2f},{dbv + 2.22:+.2f},{dbv + 2.22:+.2f},{counts},3,{stamp}\n")
            else:
                stamp = f"{date} {hour:02d}:{minute:02d}:{second:02d}"
                lines.append(f"{volts:.5f},{dbv:+.2f},{dbv + 2.22:+.2f},{dbv + 2.22:+.2f},{counts},3,{stamp}\n")
            if len(lines) >= 100000:
                out.write("".join(lines))
                lines.clear()
            second += 1
            if second == 60:
                second = 0
                minute += 1
                if minute == 60:
                    minute = 0
                    hour += 1
                    if hour == 24:
                        hour = 0
                        day += 1
                        if day > days_in_month(year, month):
                            day = 1
                            month += 1
                            if month > 12:
                                month = 1
                                year += 1
                        date = f"{day}-{month}-{year % 100:02d}"
        out.write("".join(lines))


if __name__ == "__main__":
    main()
