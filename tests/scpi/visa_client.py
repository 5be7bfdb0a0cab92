#!/usr/bin/python3
"""A test sequencer's side of the meter: PyVISA with its pure-Python backend.

  visa_client.py RESOURCE lf|crlf [long|default]

Opens RESOURCE (TCPIP0::127.0.0.1::5025::SOCKET, TCPIP0::127.0.0.1::INSTR)
with a timeout of 8 s (long, the default) or PyVISA's own (default), prints
"ready", then takes one line
at a time on standard input: "write TEXT" writes TEXT and prints "written";
"read" reads one answer line and prints it; "clear" sends a device clear
and prints "cleared"; any other line is a query, whose answer is printed
("timeout" when none comes). Each output line is flushed at once, so a test
can wait for it.
"""
import sys

import pyvisa

resource, termination = sys.argv[1], {"lf": "\n", "crlf": "\r\n"}[sys.argv[2]]
timeout = {"long": {"timeout": 8000}, "default": {}}[sys.argv[3] if len(sys.argv) > 3 else "long"]
manager = pyvisa.ResourceManager("@py")
meter = manager.open_resource(resource, read_termination="\n", write_termination=termination, **timeout)
print("ready", flush=True)
for line in sys.stdin:
    line = line.rstrip("\n")
    if line.startswith("write "):
        meter.write(line[len("write "):])
        print("written", flush=True)
        continue
    if line == "clear":
        meter.clear()
        print("cleared", flush=True)
        continue
    try:
        print(meter.read() if line == "read" else meter.query(line), flush=True)
    except pyvisa.errors.VisaIOError:
        print("timeout", flush=True)
meter.close()
