#!/usr/bin/python3
"""A test sequencer's side of the meter: PyVISA with its pure-Python backend.

  visa_client.py PORT lf|crlf

Opens TCPIP0::127.0.0.1::PORT::SOCKET, prints "ready", then takes one line
at a time on standard input: "write TEXT" writes TEXT and prints "written";
"read" reads one answer line and prints it; any other line is a query,
whose answer is printed ("timeout" when none comes). Each output line is flushed at once, so a test can wait for it.
"""
import sys

import pyvisa

port, termination = sys.argv[1], {"lf": "\n", "crlf": "\r\n"}[sys.argv[2]]
manager = pyvisa.ResourceManager("@py")
meter = manager.open_resource(f"TCPIP0::127.0.0.1::{port}::SOCKET", read_termination="\n",
                              write_termination=termination, timeout=8000)
print("ready", flush=True)
for line in sys.stdin:
    line = line.rstrip("\n")
    if line.startswith("write "):
        meter.write(line[len("write "):])
        print("written", flush=True)
        continue
    try:
        print(meter.read() if line == "read" else meter.query(line), flush=True)
    except pyvisa.errors.VisaIOError:
        print("timeout", flush=True)
meter.close()
