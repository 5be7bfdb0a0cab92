#!/usr/bin/python3
"""A VISA client asking one query over and over, each after the last answer.

  visa_rate.py RESOURCE QUERY COUNT   COUNT queries, then the queries a second
  visa_rate.py RESOURCE QUERY 0       until killed, printing nothing
"""
import sys
import time

import pyvisa

resource, query, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
meter = pyvisa.ResourceManager("@py").open_resource(resource, read_termination="\n", write_termination="\n",
                                                     timeout=8000)
meter.query(query)
if count == 0:
    while True:
        meter.query(query)
start = time.monotonic()
for _ in range(count):
    meter.query(query)
print(f"{count / (time.monotonic() - start):.1f}")
meter.close()
